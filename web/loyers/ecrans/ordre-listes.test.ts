// The order of the payments list and the search of the leases list.
import { describe, expect, it } from 'vitest';
import type { Enregistrement } from '../../core/definition';
import type { Encaissement } from '../bail-encaissement';
import { bail, paiement } from '../essai.test-outil';
import type { DonneesLoyers, FicheBail, FicheEncaissement } from './donnees';
import { lignesBaux, lignesEncaissements } from './ordre-listes';

const fiche = <T extends object>(x: T) => x as T & Enregistrement;
const client = (id: string, nom_complet: string) => fiche({ id, nom_complet }) as unknown as Enregistrement;

function donnees(encaissements: Encaissement[]): DonneesLoyers {
  return {
    baux: [fiche(bail()) as FicheBail, fiche(bail({ id: 'B2', locataire: 'L2', etat: 'Résilié' })) as FicheBail],
    encaissements: encaissements.map((e) => fiche(e) as FicheEncaissement),
    documents: [],
    clients: new Map([
      ['L1', client('L1', 'Awa Mabiala')],
      ['L2', client('L2', 'Éric Ngoma')],
      ['P1', client('P1', 'Alphonse Ngoma')],
    ]),
    biens: new Map(),
    dossiers: new Map(),
    operations: [],
    illisibles: 0,
  };
}

describe('listes des baux et des encaissements', () => {
  it('met les encaissements à vérifier et les doublons en tête, puis les autres du plus récent au plus ancien', () => {
    const d = donnees([
      paiement('ancien', '05/12/2026', 1),
      paiement('recent', '05/02/2027', 2),
      paiement('a-verifier', '01/12/2026', 3, { etat: 'À vérifier' }),
      paiement('annule', '10/01/2027', 4, { etat: 'Annulé', motif_annulation: 'erreur' }),
      paiement('original', '03/01/2027', 5, { mode: 'Wave', reference_operateur: 'W1' }),
      paiement('repete', '04/01/2027', 6, { mode: 'Wave', reference_operateur: 'w 1', etat: 'À vérifier' }),
    ]);
    expect(lignesEncaissements(d).map((l) => `${l.encaissement.id} ${l.etat}`)).toEqual([
      'repete Doublon probable',
      'a-verifier À vérifier',
      'recent Validé',
      'annule Annulé',
      'original Validé',
      'ancien Validé',
    ]);
  });

  it('cherche dans le locataire, le bien et le propriétaire, sans accents, et filtre par état', () => {
    const d = donnees([]);
    const cas: [string, '' | 'Actif' | 'Résilié', string[]][] = [
      ['', '', ['B1', 'B2']],
      ['eric', '', ['B2']],
      ['ngoma', '', ['B1', 'B2']],
      ['ngoma', 'Actif', ['B1']],
      ['inconnu', '', []],
    ];
    for (const [recherche, etat, ids] of cas) expect(lignesBaux(d, recherche, etat).map((l) => l.bail.id), `${recherche} ${etat}`).toEqual(ids);
  });
});

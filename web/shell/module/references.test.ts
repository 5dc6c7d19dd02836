// A reference field is shown by its record's label, or "(supprimé)", in every place a record is
// shown: list cells (wide and phone), the record view, the documents and the WhatsApp summary.
import { describe, expect, it } from 'vitest';
import { LIBELLE_SUPPRIME, indexerFiches, type FichesReferencees } from '../../core/references';
import { structureParDefaut } from '../../core/parametres';
import { miseEnPageParDefaut } from '../../documents/mise-en-page';
import { construireRequeteDocument } from '../../documents/requete';
import { recapitulatifWhatsApp } from '../../documents/whatsapp';
import { DEFINITION_ESSAI_REFERENCES as D } from './essai-references.test-outil';
import { texteCellule, texteCelluleTelephone, texteDetail } from './liste';
import type { Enregistrement } from '../../core/definition';

const fiches: FichesReferencees = new Map([
  ['clients_immo', indexerFiches([{ id: 'c1', nom_complet: 'Mme Prisca Moukoko' }])],
  ['portefeuille_biens', indexerFiches([{ id: 'b1', designation: 'Villa Bacongo' }])],
]);
const [locataire, bien] = D.champs;
const bail = (champs: Record<string, unknown>) => ({ id: 'l1', op_uuid: 'o', version_enregistrement: 1, cree_le: '', modifie_le: '', est_exemple: false, est_formation: false, loyer: 250000, etat: 'Actif', ...champs }) as Enregistrement;

describe('affichage des références', () => {
  it.each([
    ['c1', 'Mme Prisca Moukoko', 'Mme Prisca Moukoko'],
    ['parti', LIBELLE_SUPPRIME, LIBELLE_SUPPRIME],
    ['', '', '—'],
    [undefined, '', '—'],
    [{ bizarre: true }, '', '—'],
  ])('%j → cellule « %s », fiche « %s »', (valeur, cellule, detail) => {
    expect(texteCellule(locataire!, valeur, 'FCFA', fiches)).toBe(cellule);
    expect(texteCelluleTelephone(locataire!, valeur, 'FCFA', fiches)).toBe(cellule);
    expect(texteDetail(locataire!, valeur, 'FCFA', fiches)).toBe(detail);
  });

  it('ne montre pas l’identifiant tant que les fiches ne sont pas lues', () => {
    expect(texteCellule(locataire!, 'c1', 'FCFA', undefined)).toBe('');
    expect(texteDetail(locataire!, 'c1', 'FCFA', undefined)).toBe('—');
  });

  it('les documents et le récapitulatif portent les libellés', () => {
    const structure = { ...structureParDefaut(), nomOrganisme: 'Agence Soleil' };
    const demande = { definition: D, structure, titre: 'T', miseEnPage: miseEnPageParDefaut(), references: fiches } as const;
    const fiche = construireRequeteDocument({ ...demande, cibles: [bail({ locataire: 'c1', bien: 'disparu' })], orientation: 'portrait', typeDocument: 'fiche' });
    expect(fiche.lignes.slice(0, 2)).toEqual([['Locataire', 'Mme Prisca Moukoko'], ['Bien loué', LIBELLE_SUPPRIME]]);
    const liste = construireRequeteDocument({ ...demande, cibles: [bail({ locataire: 'c1', bien: 'b1' }), bail({ id: 'l2', locataire: 'parti' })], orientation: 'portrait', typeDocument: 'liste' });
    expect(liste.lignes.map((l) => l.slice(0, 2))).toEqual([['Mme Prisca Moukoko', 'Villa Bacongo'], [LIBELLE_SUPPRIME, '']]);
    expect(recapitulatifWhatsApp(D, bail({ locataire: 'c1', bien: 'b1' }), structure, fiches).split('\n').slice(1, 3)).toEqual([
      '- Locataire : Mme Prisca Moukoko',
      '- Bien loué : Villa Bacongo',
    ]);
    expect(bien!.type).toBe('reference');
  });
});

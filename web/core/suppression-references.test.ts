// Deleting a record an active lease refers to is refused, whole, with the lease named.
import { beforeEach, describe, expect, it } from 'vitest';
import { baseNeuve } from './base-essai';
import { dansTransaction, requete } from './base';
import { enregistrer, supprimer } from './enregistrements';
import { lireEnregistrements } from './lecture';
import { MAGASIN_BAUX, MAGASIN_BIENS, MAGASIN_CLIENTS, MAGASIN_DOSSIERS, MAGASIN_JOURNAL } from './magasins';
import { SuppressionRefusee } from './references';
import { lireTombstones } from './tombstones';

beforeEach(baseNeuve);

const MESSAGE = 'Suppression impossible : cette fiche est utilisée par le bail actif « Mme Prisca Moukoko — Appartement F3 Centre-Ville ».';

async function peupler(etat: string, formation = false): Promise<void> {
  const options = { formation };
  await enregistrer(MAGASIN_CLIENTS, { id: 'locataire', nom_complet: 'Mme Prisca Moukoko' }, 'gerant', options);
  await enregistrer(MAGASIN_CLIENTS, { id: 'proprietaire', nom_complet: 'M. Alain Mabiala' }, 'gerant', options);
  await enregistrer(MAGASIN_CLIENTS, { id: 'autre', nom_complet: 'Personne liée à rien' }, 'gerant', options);
  await enregistrer(MAGASIN_BIENS, { id: 'bien', designation: 'Appartement F3 Centre-Ville' }, 'gerant', options);
  await enregistrer(MAGASIN_DOSSIERS, { id: 'dossier', numero_dossier: 'IMM-LOC-001' }, 'gerant', options);
  await enregistrer(MAGASIN_BAUX, { id: 'bail', locataire: 'locataire', proprietaire: 'proprietaire', bien: 'bien', dossier: 'dossier', etat }, 'gerant', options);
}

const ids = async (table: string) => (await lireEnregistrements(table)).map((f) => f.id).sort();
const nombreEntrees = () => dansTransaction(MAGASIN_JOURNAL, 'readonly', (tx) => requete(tx.objectStore(MAGASIN_JOURNAL).count()));

describe('suppression d’une fiche utilisée par un bail', () => {
  it.each([
    [MAGASIN_CLIENTS, ['autre', 'locataire']],
    [MAGASIN_CLIENTS, ['proprietaire']],
    [MAGASIN_BIENS, ['bien']],
    [MAGASIN_DOSSIERS, ['dossier']],
  ])('un bail actif refuse la suppression de %s %j, rien n’est supprimé', async (table, aSupprimer) => {
    await peupler('Actif');
    const avant = await ids(table);
    const entrees = await nombreEntrees();
    const refus = supprimer(table, aSupprimer, 'gerant');
    await expect(refus).rejects.toThrow(SuppressionRefusee);
    await expect(refus).rejects.toThrow(MESSAGE);
    expect(await ids(table)).toEqual(avant);
    expect(await lireTombstones()).toEqual([]);
    expect(await nombreEntrees()).toBe(entrees);
  });

  it.each(['Résilié', 'Terminé'])('un bail « %s » ne retient pas son locataire', async (etat) => {
    await peupler(etat);
    await supprimer(MAGASIN_CLIENTS, ['locataire', 'autre'], 'gerant');
    expect(await ids(MAGASIN_CLIENTS)).toEqual(['proprietaire']);
    expect((await lireTombstones()).map((t) => t.id).sort()).toEqual(['autre', 'locataire']);
  });

  it('une fiche qu’aucun bail ne cite se supprime, et un bail actif lui-même aussi', async () => {
    await peupler('Actif');
    await supprimer(MAGASIN_CLIENTS, ['autre'], 'gerant');
    await supprimer(MAGASIN_BAUX, ['bail'], 'gerant');
    await supprimer(MAGASIN_CLIENTS, ['locataire'], 'gerant');
    expect(await ids(MAGASIN_CLIENTS)).toEqual(['proprietaire']);
  });

  it('en formation, un bail de formation retient ses fiches de formation, un bail réel non', async () => {
    await peupler('Actif', true);
    await expect(supprimer(MAGASIN_CLIENTS, ['locataire'], 'gerant', true)).rejects.toThrow(MESSAGE);
    expect(await ids(MAGASIN_CLIENTS)).toContain('locataire');
    // A training lease is no business data: a real deletion is not held by it.
    await enregistrer(MAGASIN_CLIENTS, { id: 'reel', nom_complet: 'Client réel' }, 'gerant');
    await enregistrer(MAGASIN_BAUX, { id: 'bail-formation', locataire: 'reel', etat: 'Actif' }, 'gerant', { formation: true });
    await supprimer(MAGASIN_CLIENTS, ['reel'], 'gerant');
    expect(await ids(MAGASIN_CLIENTS)).not.toContain('reel');
  });

  it('nomme le bail par ses références même quand l’une manque', async () => {
    await enregistrer(MAGASIN_BIENS, { id: 'bien', designation: 'Villa Bacongo' }, 'gerant');
    await enregistrer(MAGASIN_BAUX, { id: 'bail', locataire: 'parti', bien: 'bien', etat: 'Actif' }, 'gerant');
    await expect(supprimer(MAGASIN_BIENS, ['bien'], 'gerant')).rejects.toThrow('« (supprimé) — Villa Bacongo »');
  });
});

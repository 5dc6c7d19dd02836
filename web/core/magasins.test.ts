// The registry of stores against the real database code: the schema it builds, the upgrade from
// version 1 that keeps every record, the record lifecycle of the rent stores, and several records
// saved in one transaction. Runs under Node (fake-indexeddb) and in Chromium (real IndexedDB).
import { beforeEach, describe, expect, it } from 'vitest';
import { baseNeuve, baseNeuveEnVersion, rouvrirBase } from './base-essai';
import { dansTransaction, ouvrirBase, requete, VERSION_BASE } from './base';
import { CATALOGUE } from './catalogue';
import { enregistrer, enregistrerPlusieurs, supprimer } from './enregistrements';
import { chargerExemples } from './exemples';
import { journaliser, verifier_journal, type EntreeJournal } from './journal';
import {
  CLES_META,
  MAGASIN_BAUX,
  MAGASIN_COMPTES,
  MAGASIN_DOCUMENTS, MAGASIN_ENCAISSEMENTS,
  MAGASIN_FORMATION,
  MAGASIN_JOURNAL,
  MAGASIN_META,
  MAGASIN_OPERATIONS_PROPRIETAIRES,
  MAGASINS,
  MAGASINS_FICHES,
  MAGASINS_MODULES,
  MAGASINS_PAQUET,
  MAGASINS_PARTAGE,
  MAGASINS_SAUVEGARDE,
  magasinsDeVersion,
} from './magasins';
import { enregistrerStructure, lireStructure, structureParDefaut } from './parametres';
import { lireTombstones } from './tombstones';

const T = CATALOGUE[0]!.table;

beforeEach(baseNeuve);

/** Every record of every store the open database holds, by store name. */
async function contenuEntier(): Promise<Record<string, unknown[]>> {
  const db = await ouvrirBase();
  const noms = [...db.objectStoreNames].sort();
  const listes = await dansTransaction(noms, 'readonly', (tx) => Promise.all(noms.map((n) => requete(tx.objectStore(n).getAll()))));
  return Object.fromEntries(noms.map((n, i) => [n, listes[i]!]));
}

const journal = async () =>
  (await contenuEntier())[MAGASIN_JOURNAL]!.map((e) => e as EntreeJournal)
    .sort((a, b) => (a.horodatage < b.horodatage ? -1 : 1))
    .map((e) => `${e.utilisateur} ${e.action} ${e.cible} ${e.details}`);

describe('registry', () => {
  it('names every store once; only the catalogue modules are menu modules; records travel everywhere, the rest nowhere', () => {
    const noms = MAGASINS.map((m) => m.nom);
    expect(new Set(noms).size).toBe(noms.length);
    expect(MAGASINS_MODULES).toEqual(CATALOGUE.map((d) => d.table));
    expect(MAGASINS_FICHES).toEqual([...MAGASINS_MODULES, MAGASIN_BAUX, MAGASIN_ENCAISSEMENTS, MAGASIN_OPERATIONS_PROPRIETAIRES, MAGASIN_DOCUMENTS]);
    for (const liste of [MAGASINS_SAUVEGARDE, MAGASINS_PAQUET, MAGASINS_PARTAGE]) expect(liste).toEqual(MAGASINS_FICHES);
    expect(VERSION_BASE).toBe(3);
    const depuis3 = new Set([MAGASIN_OPERATIONS_PROPRIETAIRES, MAGASIN_DOCUMENTS]);
    expect(magasinsDeVersion(2).map((m) => m.nom)).toEqual(noms.filter((n) => !depuis3.has(n)));
    expect(magasinsDeVersion(1).map((m) => m.nom)).toEqual(noms.filter((n) => n !== MAGASIN_BAUX && n !== MAGASIN_ENCAISSEMENTS && !depuis3.has(n)));
    // Only the register of issued documents is never deleted.
    expect(MAGASINS.filter((m) => m.indelebile).map((m) => m.nom)).toEqual([MAGASIN_DOCUMENTS]);
    expect(new Set(Object.values(CLES_META)).size).toBe(Object.values(CLES_META).length);
  });
});

describe('opening a version-1 database', () => {
  it('creates the new stores with their indexes and keeps every record of every store', async () => {
    await baseNeuveEnVersion(1);
    // Filled by today's code at version 1: records with their journal entries, a deletion marker,
    // examples, the settings, an account, a training result and named values of meta.
    await enregistrer(T, { id: 'r1', nom_client: 'Awa' }, 'gerant');
    await enregistrer(T, { id: 'r1', nom_client: 'Awa Ndiaye' }, 'gerant');
    await enregistrer(CATALOGUE[4]!.table, { id: 'c1', montant: 25000 }, 'gerant');
    await enregistrer(T, { id: 'f1' }, 'gerant', { formation: true });
    await supprimer(T, ['parti'], 'gerant');
    await chargerExemples('gerant');
    await enregistrerStructure({ ...structureParDefaut(), villeSignature: 'Pointe-Noire' }, 'gerant');
    await journaliser('gerant', 'DEMARRAGE_WIFI_LOCAL', 'wifi', '');
    await dansTransaction([MAGASIN_COMPTES, MAGASIN_FORMATION, MAGASIN_META], 'readwrite', async (tx) => {
      tx.objectStore(MAGASIN_COMPTES).put({ id: 'u1', identifiant: 'awa', role: 'operateur', actif: true });
      tx.objectStore(MAGASIN_FORMATION).put({ id: 'q1', apprenant_id: 'u1', module_id: 'module1', etat: 'reussi' });
      await requete(tx.objectStore(MAGASIN_META).put({ cle: CLES_META.invitations, valeur: [{ code: '123456' }] }));
    });
    const avant = await contenuEntier();
    expect((await ouvrirBase()).version).toBe(1);
    expect(Object.keys(avant)).toEqual(magasinsDeVersion(1).map((m) => m.nom).sort());
    for (const m of magasinsDeVersion(1)) if (m.nom !== MAGASIN_FORMATION) expect(avant[m.nom]!.length, m.nom).toBeGreaterThan(0);

    await rouvrirBase();
    const db = await ouvrirBase();
    expect(db.version).toBe(VERSION_BASE);
    const apres = await contenuEntier();
    expect(Object.keys(apres)).toEqual(MAGASINS.map((m) => m.nom).sort());
    for (const [nom, liste] of Object.entries(avant)) expect(apres[nom], nom).toEqual(liste);
    const tx = db.transaction(MAGASINS.map((m) => m.nom));
    for (const m of MAGASINS) {
      expect([...tx.objectStore(m.nom).indexNames].sort(), m.nom).toEqual([...m.index].sort());
      expect(tx.objectStore(m.nom).keyPath, m.nom).toBe(m.cle);
    }
    expect(apres[MAGASIN_BAUX]).toEqual([]);
    expect(apres[MAGASIN_ENCAISSEMENTS]).toEqual([]);
    expect(apres[MAGASIN_OPERATIONS_PROPRIETAIRES]).toEqual([]);
    expect(await verifier_journal()).toMatchObject({ intact: true });
    expect((await lireStructure()).villeSignature).toBe('Pointe-Noire');
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['parti']);
    // The upgraded database takes the new records with their lifecycle.
    await enregistrer(MAGASIN_BAUX, { id: 'b1', loyer: 250000 }, 'gerant');
    expect((await journal()).at(-1)).toBe(`gerant CREATION ${MAGASIN_BAUX}:b1 version=1`);
  });
});

describe('the rent stores have the record lifecycle', () => {
  it.each([MAGASIN_BAUX, MAGASIN_ENCAISSEMENTS, MAGASIN_OPERATIONS_PROPRIETAIRES])('%s: versions, op_uuid, journal, tombstones, training', async (table) => {
    const v1 = await enregistrer(table, { id: 'a', op_uuid: 'op-1', montant: 1000 }, 'awa');
    expect(v1).toMatchObject({ version_enregistrement: 1, op_uuid: 'op-1', est_formation: false, est_exemple: false });
    expect(await enregistrer(table, { id: 'a', op_uuid: 'op-1', montant: 9 }, 'awa')).toEqual(v1);
    await supprimer(table, ['a'], 'gerant');
    expect(await lireTombstones()).toMatchObject([{ table, id: 'a', deleted_by: 'gerant' }]);
    const v2 = await enregistrer(table, { id: 'a', montant: 2000 }, 'gerant');
    expect(v2.version_enregistrement).toBe(1);
    expect(await lireTombstones()).toEqual([]);
    await enregistrer(table, { id: 'exercice' }, 'eleve', { formation: true });
    await supprimer(table, ['exercice'], 'eleve', true);
    // A payment's entry also carries its amount.
    const montant = (m: number) => (table === MAGASIN_ENCAISSEMENTS ? `; montant=${m}` : '');
    expect(await journal()).toEqual([
      `awa CREATION ${table}:a version=1${montant(1000)}`,
      `gerant SUPPRESSION_GROUPEE ${table} nb=1`,
      `gerant CREATION ${table}:a version=1${montant(2000)}`,
    ]);
  });
});

describe('several records in one transaction', () => {
  it('writes records of several stores with one chained journal entry each', async () => {
    await enregistrer(T, { id: 'op1', libelle: 'avant' }, 'gerant');
    const ecrits = await enregistrerPlusieurs(
      [
        { table: T, enregistrement: { id: 'op1', libelle: 'reversement' } },
        { table: CATALOGUE[4]!.table, enregistrement: { id: 'caisse1', montant: 475000 } },
        { table: MAGASIN_ENCAISSEMENTS, enregistrement: { id: 'e1', montant: 55000 } },
      ],
      'gerant',
    );
    expect(ecrits.map((e) => [e.id, e.version_enregistrement])).toEqual([['op1', 2], ['caisse1', 1], ['e1', 1]]);
    expect(await journal()).toEqual([
      `gerant CREATION ${T}:op1 version=1`,
      `gerant MODIFICATION ${T}:op1 version=2`,
      `gerant CREATION ${CATALOGUE[4]!.table}:caisse1 version=1`,
      `gerant CREATION ${MAGASIN_ENCAISSEMENTS}:e1 version=1; montant=55000`,
    ]);
    expect(await verifier_journal()).toEqual({ intact: true, total: 4 });
    // Repeated as a whole (the same operation ids), it changes nothing.
    await enregistrerPlusieurs(ecrits.map((e, i) => ({ table: [T, CATALOGUE[4]!.table, MAGASIN_ENCAISSEMENTS][i]!, enregistrement: e })), 'gerant');
    expect(await journal()).toHaveLength(4);
  });

  it('writes nothing when the third record fails: neither the first two nor any journal entry', async () => {
    await supprimer(MAGASIN_BAUX, ['b1'], 'gerant');
    const avant = await contenuEntier();
    await expect(
      enregistrerPlusieurs(
        [
          { table: MAGASIN_BAUX, enregistrement: { id: 'b1', loyer: 250000 } },
          { table: MAGASIN_ENCAISSEMENTS, enregistrement: { id: 'e1', bail: 'b1', montant: 250000 } },
          // A function cannot be stored: the third write fails inside the transaction.
          { table: T, enregistrement: { id: 'x', rappel: () => undefined } },
        ],
        'gerant',
      ),
    ).rejects.toThrow();
    expect(await contenuEntier()).toEqual(avant);
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['b1']);
  });
});

import { beforeEach, describe, expect, it } from 'vitest';
import { baseNeuve } from './base-essai';
import { verifier_journal, type EntreeJournal } from './journal';
import { dansTransaction, indexDuModule, NOM_BASE, ouvrirBase, requete } from './base';
import { CATALOGUE, definitionParId } from './catalogue';
import type { Enregistrement } from './definition';
import { enregistrer, supprimer } from './enregistrements';
import { chargerExemples, effacerExemples } from './exemples';
import { lireEnregistrements } from './lecture';
import { remplacerDonneesSauvegarde } from './restauration-donnees';
import { appliquerTombstones, fusionnerTombstones, lireTombstones, type Tombstone } from './tombstones';

const T = 'transactions_immo';
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

beforeEach(baseNeuve);

function tout<T>(magasin: string): Promise<T[]> {
  return dansTransaction(magasin, 'readonly', (tx) => requete(tx.objectStore(magasin).getAll() as IDBRequest<T[]>));
}
const journal = async () =>
  (await tout<EntreeJournal>('journal')).sort((a, b) => (a.horodatage < b.horodatage ? -1 : 1)).map((e) => `${e.action} ${e.cible} ${e.details}`);
const marqueur = (table: string, id: string, deleted_at = '2026-11-28T09:00:00.000Z'): Tombstone => ({ table, id, deleted_at, deleted_by: 'x' });
const ecrireMeta = (valeur: unknown) =>
  dansTransaction('meta', 'readwrite', (tx) => requete(tx.objectStore('meta').put({ cle: 'tombstones_sync', valeur })));

describe('schema', () => {
  it('creates every store and index under the fixed name, version 3', async () => {
    const db = await ouvrirBase();
    expect([db.name, db.version]).toEqual([NOM_BASE, 3]);
    expect(NOM_BASE).toBe('korvel_com_korvel_agence_immobiliere');
    expect([...db.objectStoreNames].sort()).toEqual(
      ['baux', 'caisse_immo', 'clients_immo', 'comptes', 'documents_emis', 'encaissements', 'formation', 'journal', 'mandats_baremes', 'meta', 'operations_proprietaires', 'parametres', 'portefeuille_biens', 'transactions_immo'],
    );
    const tx = db.transaction([...db.objectStoreNames]);
    const index = (m: string) => [...tx.objectStore(m).indexNames].sort();
    expect(index('comptes')).toEqual(['actif', 'identifiant', 'role']);
    expect(index('journal')).toEqual(['action', 'cible', 'horodatage']);
    expect(index('formation')).toEqual(['apprenant_id', 'etat', 'module_id']);
    expect(index('baux')).toEqual(['bien', 'cree_le', 'est_exemple', 'est_formation', 'etat', 'locataire', 'proprietaire']);
    expect(index('encaissements')).toEqual(['bail', 'cree_le', 'date_paiement', 'est_exemple', 'est_formation', 'etat']);
    expect(index('operations_proprietaires')).toEqual(['bail', 'cree_le', 'date', 'est_exemple', 'est_formation', 'etat', 'proprietaire', 'sorte']);
    expect(index('documents_emis')).toEqual(['*encaissements', 'bail', 'cree_le', 'est_exemple', 'est_formation', 'etat', 'numero', 'serie+rang']);
    expect([tx.objectStore('documents_emis').index('serie+rang').keyPath, tx.objectStore('documents_emis').index('*encaissements').multiEntry]).toEqual([['serie', 'rang'], true]);
    expect([tx.objectStore('parametres').keyPath, tx.objectStore('meta').keyPath]).toEqual(['cle', 'cle']);
    expect(index('transactions_immo')).toEqual(
      ['cree_le', 'date_operation', 'est_exemple', 'est_formation', 'nom_client', 'numero_dossier', 'type_transaction'],
    );
    for (const d of CATALOGUE) expect(index(d.table)).toEqual([...indexDuModule(d)].sort());
    expect(indexDuModule(definitionParId('module2'))).toEqual(
      ['cree_le', 'est_exemple', 'est_formation', 'code_mandat', 'intitule_mandat', 'type_mandat', 'prix_unitaire'],
    );
  });
});

describe('saving a record', () => {
  it('creates version 1 with fresh ids and keeps the value types it was given', async () => {
    const r = await enregistrer(T, { numero_dossier: 'D1', quantite: '3', prix_unitaire: 250000, version_enregistrement: 9, cree_le: 'hier' }, 'gerant');
    expect(r.id).toMatch(UUID_V4);
    expect(r.op_uuid).toMatch(UUID_V4);
    expect(r).toMatchObject({ version_enregistrement: 1, quantite: '3', prix_unitaire: 250000, est_exemple: false, est_formation: false });
    expect(r.cree_le).toBe(r.modifie_le);
    expect(r.cree_le).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(await tout(T)).toEqual([r]);
    expect(await journal()).toEqual([`CREATION ${T}:${r.id} version=1`]);
  });

  it('stores a repeated operation once', async () => {
    const premier = await enregistrer(T, { id: 'a', op_uuid: 'op-1', nom_client: 'A' }, 'gerant');
    const repete = await enregistrer(T, { id: 'a', op_uuid: 'op-1', nom_client: 'B' }, 'gerant');
    expect(repete).toEqual(premier);
    expect((await tout<Enregistrement>(T))[0]).toMatchObject({ version_enregistrement: 1, nom_client: 'A' });
    expect(await journal()).toEqual([`CREATION ${T}:a version=1`]);
  });

  it('raises the stored version, not the incoming one, and keeps the creation time', async () => {
    await enregistrer(T, { id: 'a', nom_client: 'A' }, 'gerant');
    const v2 = await enregistrer(T, { id: 'a', nom_client: 'B' }, 'gerant');
    const v3 = await enregistrer(T, { id: 'a', version_enregistrement: 7, quantite: 2 }, 'collab_wifi');
    expect(v3).toMatchObject({ version_enregistrement: 3, nom_client: 'B', quantite: 2, cree_le: v2.cree_le });
    expect(v3.op_uuid).not.toBe(v2.op_uuid);
    expect(await journal()).toEqual([`CREATION ${T}:a version=1`, `MODIFICATION ${T}:a version=2`, `MODIFICATION ${T}:a version=3`]);
  });

  it('leaves no journal entry and no tombstone change in training mode', async () => {
    await supprimer(T, ['a'], 'gerant');
    const r = await enregistrer(T, { id: 'a' }, 'apprenant', { formation: true });
    expect(r.est_formation).toBe(true);
    expect(await lireTombstones()).toHaveLength(1);
    expect(await journal()).toEqual([`SUPPRESSION_GROUPEE ${T} nb=1`]);
  });

  it('removes the tombstone of a record created again with the same id', async () => {
    await supprimer(T, ['a', 'b'], 'gerant');
    await enregistrer(T, { id: 'a' }, 'gerant');
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['b']);
  });

  it.each(['inconnue', 'journal', 'comptes'])('fails clearly on the table %j', async (table) => {
    await expect(enregistrer(table, { id: 'a' }, 'gerant')).rejects.toThrow(`La table « ${table} » n'existe pas.`);
    await expect(supprimer(table, ['a'], 'gerant')).rejects.toThrow(`La table « ${table} » n'existe pas.`);
  });

  it('keeps nothing of a save whose write fails', async () => {
    await expect(enregistrer(T, { id: 'a', piece: () => 1 }, 'gerant')).rejects.toThrow();
    expect(await tout(T)).toEqual([]);
    expect(await tout('journal')).toEqual([]);
  });

  it('gives 1 000 sequential saves a chain that verifies', async () => {
    for (let i = 0; i < 1000; i++) await enregistrer(T, { id: `r${i % 50}`, quantite: i }, 'gerant');
    expect(await verifier_journal()).toEqual({ intact: true, total: 1000 });
    // A thousand transactions take a few seconds on a slow or busy machine.
  }, 60_000);
});

describe('deleting records', () => {
  it('returns 0 for no ids and writes nothing', async () => {
    expect(await supprimer(T, [], 'gerant')).toBe(0);
    expect(await tout('journal')).toEqual([]);
  });

  it('counts missing ids, marks every id and journals once', async () => {
    await enregistrer(T, { id: 'a' }, 'gerant');
    expect(await supprimer(T, ['a', 'absent-1', 'absent-2'], 'gerant')).toBe(3);
    expect(await tout(T)).toEqual([]);
    expect((await lireTombstones()).map((t) => [t.table, t.id, t.deleted_by])).toEqual([
      [T, 'a', 'gerant'], [T, 'absent-1', 'gerant'], [T, 'absent-2', 'gerant'],
    ]);
    expect((await journal()).at(-1)).toBe(`SUPPRESSION_GROUPEE ${T} nb=3`);
  });

  it('keeps a repeated marker in its place with the new values', async () => {
    await supprimer(T, ['a', 'b'], 'gerant');
    await supprimer(T, ['a'], 'autre');
    expect((await lireTombstones()).map((t) => `${t.id}:${t.deleted_by}`)).toEqual(['a:autre', 'b:gerant']);
  });

  it('keeps the last 2000 markers after 2001 deletions', async () => {
    await supprimer(T, Array.from({ length: 2000 }, (_, i) => `r${i}`), 'gerant');
    await supprimer(T, ['r2000'], 'gerant');
    const liste = await lireTombstones();
    expect(liste).toHaveLength(2000);
    expect([liste[0]!.id, liste.at(-1)!.id]).toEqual(['r1', 'r2000']);
  });
});

describe('tombstones', () => {
  it.each([[undefined], ['texte'], [{ a: 1 }], [42]])('read a stored value %j that is not a list as empty', async (valeur) => {
    if (valeur !== undefined) await ecrireMeta(valeur);
    expect(await lireTombstones()).toEqual([]);
    await supprimer(T, ['a'], 'gerant');
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['a']);
  });

  it('merge incoming markers in place of stored ones', async () => {
    await supprimer(T, ['a', 'b'], 'gerant');
    const liste = await fusionnerTombstones([marqueur(T, 'c'), marqueur(T, 'a', '2030-01-01T00:00:00.000Z')]);
    expect(liste.map((t) => `${t.id}:${t.deleted_at.slice(0, 4)}`)).toEqual(['a:2030', `b:${liste[1]!.deleted_at.slice(0, 4)}`, 'c:2026']);
    expect(await lireTombstones()).toEqual(liste);
  });

  it('apply incoming deletions to module stores only, counting records actually deleted', async () => {
    await enregistrer(T, { id: 'a' }, 'gerant');
    await enregistrer('caisse_immo', { id: 'c' }, 'gerant');
    const n = await appliquerTombstones(
      [marqueur(T, 'a'), marqueur(T, 'absent'), marqueur('caisse_immo', 'c'), marqueur('comptes', 'u1'), marqueur(T, '')],
      'gerant',
    );
    expect(n).toBe(2);
    expect([await tout(T), await tout('caisse_immo')]).toEqual([[], []]);
    expect((await lireTombstones()).map((t) => `${t.table}|${t.id}`)).toEqual(
      [`${T}|a`, `${T}|absent`, 'caisse_immo|c', 'comptes|u1', `${T}|`],
    );
    expect((await journal()).at(-1)).toBe('SYNC_TOMBSTONES sync_locale nb=2');
  });

  it('journal nothing when incoming deletions remove nothing', async () => {
    expect(await appliquerTombstones([], 'gerant')).toBe(0);
    expect(await appliquerTombstones([marqueur(T, 'absent')], 'gerant')).toBe(0);
    expect(await tout('journal')).toEqual([]);
    expect(await lireTombstones()).toHaveLength(1);
  });
});

describe('examples', () => {
  it('load the 15 module examples and the rent examples with computed values once, and none the second time', async () => {
    // 15 module records, 3 leases and 6 payments.
    expect(await chargerExemples('gerant')).toBe(24);
    expect(await chargerExemples('gerant')).toBe(0);
    const dossiers = (await tout<Enregistrement>(T)).sort((a, b) => (a.id < b.id ? -1 : 1));
    expect(dossiers.map((e) => [e.id, e.op_uuid, e['montant_total'], e['reste_a_payer']])).toEqual([
      ['ex-module1-1', 'op-ex-module1-1', 750000, 200000],
      ['ex-module1-2', 'op-ex-module1-2', 1800000, 0],
      ['ex-module1-3', 'op-ex-module1-3', 4500000, 0],
    ]);
    expect(dossiers[0]).toMatchObject({ version_enregistrement: 1, est_exemple: true, est_formation: false });
    expect((await tout<Enregistrement>('portefeuille_biens')).map((e) => e['valeur_stock']).sort()).toEqual([18000000, 35000000, 500000].sort());
    expect(await journal()).toEqual(['GENERATION_EXEMPLES tous_modules nb=24', 'GENERATION_EXEMPLES tous_modules nb=0']);
    expect(await lireTombstones()).toEqual([]);
  });

  it('are removed except the one edited through the form, which is not loaded again', async () => {
    await chargerExemples('gerant');
    await enregistrer('mandats_baremes', { id: 'ex-module2-2', statut: 'Clôturé / Loué' }, 'gerant', { exemple: false });
    expect(await effacerExemples('gerant')).toBe(23);
    expect((await tout<Enregistrement>('mandats_baremes')).map((e) => [e.id, e.version_enregistrement])).toEqual([['ex-module2-2', 2]]);
    expect(await lireTombstones()).toEqual([]);
    expect(await chargerExemples('gerant')).toBe(23);
    expect((await tout<Enregistrement>('mandats_baremes')).find((e) => e.id === 'ex-module2-2')!['statut']).toBe('Clôturé / Loué');
    expect((await journal()).filter((l) => l.startsWith('EFFACEMENT'))).toEqual(['EFFACEMENT_EXEMPLES tous_modules nb=23']);
  });
});

describe('backup replacement', () => {
  it('replaces the stores the backup holds and leaves the others as they are', async () => {
    await enregistrer(T, { id: 'ancien' }, 'gerant');
    await enregistrer('caisse_immo', { id: 'caisse-locale' }, 'gerant');
    await supprimer(T, ['x'], 'gerant');
    const lignes = [{ id: 'b1', quantite: '2', version_enregistrement: 4 }, { id: 'b2' }];
    const structure = { nomOrganisme: 'Agence du Plateau', devise: 'FCFA' };
    const r = await remplacerDonneesSauvegarde({ transactions_immo: lignes, mandats_baremes: [], clients_immo: 'pas une liste', structure }, 'gerant');
    expect(r).toEqual({ tables: 2, modules: 2, lignes: 2, ecartees: [], structure });
    expect(await tout(T)).toEqual(lignes);
    expect(await tout<Enregistrement>('caisse_immo')).toEqual([expect.objectContaining({ id: 'caisse-locale' })]);
    expect(await tout('parametres')).toEqual([{ cle: 'structure', valeur: structure }]);
    expect(await lireTombstones()).toHaveLength(1);
    expect((await journal()).at(-1)).toBe('RESTAURATION_SAUVEGARDE base_locale tables=2;lignes=2');
  });

  it.each([[{ transactions_immo: [{ id: 'b1' }, { quantite: 1 }] }], [{ caisse_immo: [null] }]])(
    'refuses a damaged backup %j before clearing anything',
    async (sauvegarde) => {
      await enregistrer(T, { id: 'garde' }, 'gerant');
      await enregistrer('caisse_immo', { id: 'garde' }, 'gerant');
      await expect(remplacerDonneesSauvegarde(sauvegarde, 'gerant')).rejects.toThrow(/Sauvegarde illisible/);
      expect([(await tout(T)).length, (await tout('caisse_immo')).length]).toEqual([1, 1]);
    },
  );

  it('returns no structure when the backup has none', async () => {
    expect(await remplacerDonneesSauvegarde({ caisse_immo: [{ id: 'c1' }], structure: [] }, 'gerant')).toEqual({ tables: 1, modules: 1, lignes: 1, ecartees: [] });
    expect(await tout('parametres')).toEqual([]);
  });
});

describe('reading module records', () => {
  it('keeps a read in memory until a write touches the store', async () => {
    await enregistrer(T, { id: 'a' }, 'gerant');
    const premiere = await lireEnregistrements(T);
    expect(await lireEnregistrements(T)).toBe(premiere);
    await enregistrer('caisse_immo', { id: 'c' }, 'gerant');
    expect(await lireEnregistrements(T)).toBe(premiere);
    await enregistrer(T, { id: 'b' }, 'gerant');
    expect((await lireEnregistrements(T)).map((e) => e.id).sort()).toEqual(['a', 'b']);
    await supprimer(T, ['a'], 'gerant');
    expect((await lireEnregistrements(T)).map((e) => e.id)).toEqual(['b']);
    await chargerExemples('gerant');
    expect(await lireEnregistrements(T)).toHaveLength(4);
  });

  it('forgets a read when another tab announces a write', async () => {
    await enregistrer(T, { id: 'a' }, 'gerant');
    const premiere = await lireEnregistrements(T);
    const autreOnglet = new BroadcastChannel('korvel-ecritures-v1');
    autreOnglet.postMessage({ tables: [T] });
    autreOnglet.close();
    await new Promise((r) => setTimeout(r, 20));
    expect(await lireEnregistrements(T)).not.toBe(premiere);
  });
});

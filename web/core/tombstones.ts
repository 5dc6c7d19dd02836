// Deletion markers kept for synchronisation packages: one per table and id, in order of
// deletion, the last 2000 only.
import { journaliser } from './journal';
import { dansTransaction, requete } from './base';
import { TABLES_MODULES } from './catalogue';
import { signalerEcriture } from './lecture';

export interface Tombstone {
  table: string;
  id: string;
  deleted_at: string;
  deleted_by: string;
}

export const CLE_TOMBSTONES = 'tombstones_sync';
export const MAX_TOMBSTONES = 2000;

function cleDe(t: Pick<Tombstone, 'table' | 'id'>): string {
  return `${t.table}|${t.id}`;
}

function estMarqueur(valeur: unknown): valeur is Tombstone {
  return typeof valeur === 'object' && valeur !== null && !Array.isArray(valeur);
}

/** The stored list; anything that is not a list reads as empty, and entries that are not objects are dropped. */
export function listeTombstones(valeur: unknown): Tombstone[] {
  return Array.isArray(valeur) ? valeur.filter(estMarqueur) : [];
}

/** Adds markers: a marker already present keeps its place and takes the new values; new ones go last. */
export function fusionnerListes(existants: readonly Tombstone[], entrants: readonly Tombstone[]): Tombstone[] {
  const parCle = new Map<string, Tombstone>();
  for (const t of existants) parCle.set(cleDe(t), t);
  for (const t of entrants) parCle.set(cleDe(t), t);
  const liste = [...parCle.values()];
  return liste.length > MAX_TOMBSTONES ? liste.slice(liste.length - MAX_TOMBSTONES) : liste;
}

/** Reads the list inside a transaction that covers `meta`. */
export async function lireDansTransaction(tx: IDBTransaction): Promise<Tombstone[]> {
  const entree = (await requete(tx.objectStore('meta').get(CLE_TOMBSTONES))) as { valeur?: unknown } | undefined;
  return listeTombstones(entree?.valeur);
}

export function ecrireDansTransaction(tx: IDBTransaction, liste: readonly Tombstone[]): Promise<IDBValidKey> {
  return requete(tx.objectStore('meta').put({ cle: CLE_TOMBSTONES, valeur: liste }));
}

export function lireTombstones(): Promise<Tombstone[]> {
  return dansTransaction('meta', 'readonly', lireDansTransaction);
}

/** Merges incoming markers into the stored list and returns the stored list. */
export function fusionnerTombstones(entrants: readonly Tombstone[]): Promise<Tombstone[]> {
  return dansTransaction('meta', 'readwrite', async (tx) => {
    const liste = fusionnerListes(await lireDansTransaction(tx), listeTombstones(entrants));
    await ecrireDansTransaction(tx, liste);
    return liste;
  });
}

/**
 * Applies the deletions of a synchronisation package: deletes the records they name in module
 * stores, keeps their markers, and returns how many records were actually deleted. Markers are
 * applied without comparing times.
 */
export async function appliquerTombstones(entrants: readonly Tombstone[], utilisateur: string): Promise<number> {
  const liste = listeTombstones(entrants);
  if (liste.length === 0) return 0;
  const visees = liste.filter((t) => TABLES_MODULES.has(t.table) && t.id !== undefined && t.id !== null && String(t.id) !== '');
  const tables = [...new Set(visees.map((t) => t.table))];
  let supprimes = 0;
  if (tables.length > 0) {
    try {
      supprimes = await dansTransaction(tables, 'readwrite', async (tx) => {
        let nombre = 0;
        for (const t of visees) {
          const magasin = tx.objectStore(t.table);
          const id = String(t.id);
          if ((await requete(magasin.getKey(id))) === undefined) continue;
          await requete(magasin.delete(id));
          nombre++;
        }
        return nombre;
      });
    } finally {
      signalerEcriture(tables);
    }
  }
  await fusionnerTombstones(liste);
  if (supprimes > 0) await journaliser(utilisateur, 'SYNC_TOMBSTONES', 'sync_locale', `nb=${supprimes}`);
  return supprimes;
}

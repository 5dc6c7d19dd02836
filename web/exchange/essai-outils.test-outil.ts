// Helpers of the exchange tests: a digest of every store of the database, and direct writes.
import { dansTransaction, ouvrirBase, requete } from '../core/base';
import { sha256HexSynchrone } from '../core/crypto';

/** One digest over every record of every store: equal digests, unchanged database. */
export async function empreinteBase(): Promise<string> {
  const db = await ouvrirBase();
  const noms = [...db.objectStoreNames].sort();
  const contenus = await dansTransaction(noms, 'readonly', (tx) => Promise.all(noms.map((n) => requete(tx.objectStore(n).getAll()))));
  return sha256HexSynchrone(JSON.stringify(contenus));
}

export function poser(table: string, lignes: readonly Record<string, unknown>[]): Promise<void> {
  return dansTransaction(table, 'readwrite', async (tx) => {
    for (const l of lignes) tx.objectStore(table).put(l);
    await requete(tx.objectStore(table).count());
  });
}

export function tout<T = Record<string, unknown>>(magasin: string): Promise<T[]> {
  return dansTransaction(magasin, 'readonly', (tx) => requete(tx.objectStore(magasin).getAll() as IDBRequest<T[]>));
}

// Reading and writing the `comptes` table. Accounts are never deleted.
import { dansTransaction, requete } from '../core/base';
import { MAGASIN_COMPTES } from '../core/magasins';
import type { Compte } from './roles';

export { MAGASIN_COMPTES };

/** Every account, in primary-key order. */
export function lireComptes(): Promise<Compte[]> {
  return dansTransaction(MAGASIN_COMPTES, 'readonly', (tx) => requete(tx.objectStore(MAGASIN_COMPTES).getAll() as IDBRequest<Compte[]>));
}

export function ecrireCompte(compte: Compte): Promise<void> {
  return dansTransaction(MAGASIN_COMPTES, 'readwrite', async (tx) => {
    await requete(tx.objectStore(MAGASIN_COMPTES).put(compte));
  });
}

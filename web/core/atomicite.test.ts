// A save or delete keeps its record change, its tombstone change and its journal entry together:
// here the journal write is made to fail by handing out an entry id that is already taken.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { baseNeuve } from './base-essai';
import { dansTransaction, requete } from './base';
import { enregistrer, supprimer } from './enregistrements';
import { chargerExemples, effacerExemples } from './exemples';
import { lireTombstones } from './tombstones';

vi.mock('./crypto', async (original) => ({ ...(await original<typeof import('./crypto')>()), nouvelUuid: () => 'meme-id' }));

const T = 'transactions_immo';
const tout = (magasin: string) => dansTransaction(magasin, 'readonly', (tx) => requete(tx.objectStore(magasin).getAll()));

beforeEach(baseNeuve);

describe('a failed journal write', () => {
  it('undoes the record and the tombstone removal of a save', async () => {
    await supprimer(T, ['a'], 'gerant');
    await expect(enregistrer(T, { id: 'a', op_uuid: 'op-a' }, 'gerant')).rejects.toThrow();
    expect(await tout(T)).toEqual([]);
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['a']);
    expect(await tout('journal')).toHaveLength(1);
  });

  it('undoes the deletion and the new tombstones of a delete', async () => {
    await supprimer(T, ['x'], 'gerant');
    await dansTransaction(T, 'readwrite', (tx) => requete(tx.objectStore(T).put({ id: 'b' })));
    await expect(supprimer(T, ['b'], 'gerant')).rejects.toThrow();
    expect(await tout(T)).toEqual([{ id: 'b' }]);
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['x']);
  });

  it('undoes an example load and an example removal', async () => {
    await chargerExemples('gerant');
    await expect(effacerExemples('gerant')).rejects.toThrow();
    expect(await tout(T)).toHaveLength(3);
    await baseNeuve();
    await supprimer(T, ['x'], 'gerant');
    await expect(chargerExemples('gerant')).rejects.toThrow();
    expect(await tout(T)).toEqual([]);
    expect(await tout('journal')).toHaveLength(1);
  });
});

describe('dansTransaction', () => {
  it('fails, rather than writing outside the transaction, when the work awaits something else', async () => {
    const travail = dansTransaction('meta', 'readwrite', async (tx) => {
      await requete(tx.objectStore('meta').get('tombstones_sync'));
      // Whether a short digest already ends the transaction depends on timing in a real engine;
      // a timer after it always does.
      await crypto.subtle.digest('SHA-256', new Uint8Array(8));
      await new Promise((r) => setTimeout(r, 20));
      await requete(tx.objectStore('meta').put({ cle: 'essai', valeur: 1 }));
    });
    await expect(travail).rejects.toThrow();
    expect(await tout('meta')).toEqual([]);
  });
});

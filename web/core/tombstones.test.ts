// The revision stamp that lets a save skip reading the tombstone list: trusted only when it is
// the one this page wrote or read, never for a list written elsewhere.
import { beforeEach, describe, expect, it } from 'vitest';
import { baseNeuve } from './base-essai';
import { dansTransaction, requete } from './base';
import { enregistrer, supprimer } from './enregistrements';
import { CLE_REVISION_TOMBSTONES, CLE_TOMBSTONES, lireTombstones, type Tombstone } from './tombstones';

const T = 'transactions_immo';

beforeEach(baseNeuve);

const marqueur = (id: string): Tombstone => ({ table: T, id, deleted_at: '2026-11-28T09:00:00.000Z', deleted_by: 'x' });
const lireMeta = (cle: string) => dansTransaction('meta', 'readonly', (tx) => requete(tx.objectStore('meta').get(cle)));
/** Writes as another page or an older version of the application would. */
const ecrireMeta = (cle: string, valeur: unknown) =>
  dansTransaction('meta', 'readwrite', (tx) => requete(tx.objectStore('meta').put({ cle, valeur })));

describe('revision stamp of the tombstone list', () => {
  it('changes with every write of the list and not with a save that removes nothing', async () => {
    await supprimer(T, ['a', 'b'], 'gerant');
    const revision = await lireMeta(CLE_REVISION_TOMBSTONES);
    expect(revision).toMatchObject({ valeur: expect.stringMatching(/^[0-9a-f-]{36}$/) });
    const liste = await lireMeta(CLE_TOMBSTONES);
    await enregistrer(T, { id: 'c' }, 'gerant');
    expect(await lireMeta(CLE_REVISION_TOMBSTONES)).toEqual(revision);
    expect(await lireMeta(CLE_TOMBSTONES)).toEqual(liste);
    await enregistrer(T, { id: 'a' }, 'gerant');
    expect(await lireMeta(CLE_REVISION_TOMBSTONES)).not.toEqual(revision);
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['b']);
  });

  it('reads the list again when another page wrote it with its own stamp', async () => {
    await supprimer(T, ['a'], 'gerant');
    await enregistrer(T, { id: 'x' }, 'gerant');
    await ecrireMeta(CLE_TOMBSTONES, [marqueur('a'), marqueur('b')]);
    await ecrireMeta(CLE_REVISION_TOMBSTONES, 'autre-page');
    await enregistrer(T, { id: 'b' }, 'gerant');
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['a']);
  });

  it('reads a list stored without a stamp at every save', async () => {
    await ecrireMeta(CLE_TOMBSTONES, [marqueur('a'), marqueur('b')]);
    await enregistrer(T, { id: 'x' }, 'gerant');
    await enregistrer(T, { id: 'b' }, 'gerant');
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['a']);
    await enregistrer(T, { id: 'a' }, 'gerant');
    expect(await lireTombstones()).toEqual([]);
  });

  it('keeps nothing of a stamp whose transaction failed', async () => {
    await supprimer(T, ['a'], 'gerant');
    const revision = await lireMeta(CLE_REVISION_TOMBSTONES);
    await expect(enregistrer(T, { id: 'a', piece: () => 1 }, 'gerant')).rejects.toThrow();
    expect(await lireMeta(CLE_REVISION_TOMBSTONES)).toEqual(revision);
    await enregistrer(T, { id: 'a' }, 'gerant');
    expect(await lireTombstones()).toEqual([]);
  });
});

import { beforeEach, describe, expect, it } from 'vitest';
import { dansTransaction, requete } from './base';
import { baseNeuve } from './base-essai';
import type { Enregistrement } from './definition';
import { enregistrer, supprimer } from './enregistrements';
import { lireEnregistrements, viderMemoireLectures } from './lecture';

const T = 'clients_immo';

beforeEach(baseNeuve);

const surDisque = () => dansTransaction(T, 'readonly', (tx) => requete(tx.objectStore(T).getAll() as IDBRequest<Enregistrement[]>));

describe('records kept in memory', () => {
  it('takes saves and deletes in place of a new read, in the order of the store, sharing the untouched records', async () => {
    for (const id of ['b', 'd', 'f']) await enregistrer(T, { id, nom_complet: id }, 'proprietaire');
    const avant = await lireEnregistrements(T);
    await enregistrer(T, { id: 'a', nom_complet: 'nouveau en tête' }, 'proprietaire');
    await enregistrer(T, { id: 'e', nom_complet: 'nouveau au milieu' }, 'proprietaire');
    await enregistrer(T, { id: 'd', nom_complet: 'modifié' }, 'proprietaire');
    await supprimer(T, ['f', 'absent'], 'proprietaire');
    const apres = await lireEnregistrements(T);
    expect(apres).toEqual(await surDisque());
    expect(apres.map((e) => e.id)).toEqual(['a', 'b', 'd', 'e']);
    expect(apres[1]).toBe(avant[0]);
    expect(Object.isFrozen(apres)).toBe(true);
    viderMemoireLectures();
    expect(await lireEnregistrements(T)).toEqual(apres);
  });
});

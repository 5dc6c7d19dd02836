// Training records share the module stores with the real ones but leave no trace of business
// data: no journal entry and no deletion marker, for saves and deletes alike.
import { beforeEach, describe, expect, it } from 'vitest';
import { dansTransaction, requete } from './base';
import { baseNeuve } from './base-essai';
import { enregistrer, supprimer } from './enregistrements';
import { lireEntreesRecentes } from './journal';
import { lireEnregistrements } from './lecture';
import { lireTombstones } from './tombstones';

const T = 'transactions_immo';

beforeEach(baseNeuve);

const ids = async () => (await lireEnregistrements(T)).map((e) => `${e.id}:${e.est_formation}`).sort();

describe("données d'entraînement", () => {
  it("s'enregistrent et se suppriment sans entrée de journal ni marqueur de suppression", async () => {
    await enregistrer(T, { id: 'f1', nom_client: 'Essai' }, 'gerant', { formation: true });
    await enregistrer(T, { id: 'f1', nom_client: 'Essai modifié' }, 'gerant', { formation: true });
    await enregistrer(T, { id: 'f2' }, 'gerant', { formation: true });
    expect(await ids()).toEqual(['f1:true', 'f2:true']);
    expect(await supprimer(T, ['f1', 'f2'], 'gerant', true)).toBe(2);
    expect(await ids()).toEqual([]);
    expect(await lireEntreesRecentes()).toEqual([]);
    expect(await lireTombstones()).toEqual([]);
  });

  it("ne suppriment jamais un enregistrement réel qui porterait le même identifiant", async () => {
    await enregistrer(T, { id: 'r1', nom_client: 'Réel' }, 'gerant');
    await enregistrer(T, { id: 'f1' }, 'gerant', { formation: true });
    await supprimer(T, ['r1', 'f1', 'absent'], 'gerant', true);
    expect(await ids()).toEqual(['r1:false']);
    const journal = await lireEntreesRecentes();
    expect(journal.map((e) => `${e.action} ${e.cible}`)).toEqual([`CREATION ${T}:r1`]);
    expect(await lireTombstones()).toEqual([]);
  });

  it('la suppression réelle garde son journal et ses marqueurs', async () => {
    await enregistrer(T, { id: 'r1' }, 'gerant');
    await supprimer(T, ['r1'], 'gerant');
    expect((await lireEntreesRecentes()).map((e) => e.action)).toEqual(['SUPPRESSION_GROUPEE', 'CREATION']);
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['r1']);
    expect(await dansTransaction(T, 'readonly', (tx) => requete(tx.objectStore(T).count()))).toBe(0);
  });
});

// The backup's content read on two threads (in Chromium, where the page has workers) or on one
// (Node): the same bytes as JSON.stringify, and one state even while the page writes.
// Also run in Chromium (web/core/vitest.chromium.config.ts).
import { beforeEach, describe, expect, it } from 'vitest';
import { dansTransaction, requete, retenirEcritures } from '../core/base';
import { baseNeuve } from '../core/base-essai';
import { structureParDefaut } from '../core/parametres';
import { poser } from './essai-outils.test-outil';
import { clairSauvegarde } from './lecture-sauvegarde';
import { contenuSauvegarde } from './sauvegarde';

const TABLES = ['transactions_immo', 'mandats_baremes', 'portefeuille_biens', 'clients_immo', 'caisse_immo'];

beforeEach(baseNeuve);

describe('backup content', () => {
  it('is the bytes JSON.stringify gives, stores of every size included', async () => {
    for (const [i, table] of TABLES.entries()) {
      await poser(table, Array.from({ length: [300, 0, 5, 120, 1][i]! }, (_, k) => ({ id: `${table}-${k}`, version_enregistrement: 1, libelle: `Été « ${k} »`, montant: k * 1000 })));
    }
    const quand = new Date('2026-12-14T08:00:00.000Z');
    const structure = { ...structureParDefaut(), nomOrganisme: 'Agence « Été »' };
    const attendu = JSON.stringify(await contenuSauvegarde(structure, quand));
    const suivi = { fils: 0 };
    expect(new TextDecoder().decode(await clairSauvegarde(structure, quand, suivi))).toBe(attendu);
    // Node has no web workers; Chromium reads on two threads.
    expect(suivi.fils).toBe(typeof Worker === 'undefined' ? 1 : 2);
  });

  it('reads one state while a save of two stores runs: both records or neither', async () => {
    for (const table of TABLES) await poser(table, Array.from({ length: 200 }, (_, k) => ({ id: `${table}-${k}`, texte: 'x'.repeat(200) })));
    for (let essai = 0; essai < 5; essai++) {
      const lecture = clairSauvegarde(structureParDefaut());
      const ecriture = dansTransaction([TABLES[0]!, TABLES[4]!], 'readwrite', async (tx) => {
        tx.objectStore(TABLES[0]!).put({ id: `paire-${essai}` });
        tx.objectStore(TABLES[4]!).put({ id: `paire-${essai}` });
        await requete(tx.objectStore(TABLES[4]!).count());
      });
      const contenu = JSON.parse(new TextDecoder().decode(await lecture)) as Record<string, { id: string }[]>;
      await ecriture;
      const vus = [TABLES[0]!, TABLES[4]!].map((t) => contenu[t]!.some((e) => e.id === `paire-${essai}`));
      expect(vus[0]).toBe(vus[1]);
    }
  });

  it('holds the page’s writes until released, and no longer than its delay', async () => {
    const ecrire = (id: string) => poser(TABLES[1]!, [{ id }]);
    const rouvrir = retenirEcritures();
    let ecrit = false;
    const attente = ecrire('a').then(() => (ecrit = true));
    await new Promise((r) => setTimeout(r, 50));
    expect(ecrit).toBe(false);
    rouvrir();
    await attente;
    retenirEcritures(30);
    await ecrire('b');
  });
});

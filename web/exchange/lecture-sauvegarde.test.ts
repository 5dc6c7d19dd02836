// The backup's content: the bytes JSON.stringify gives, whatever the stores' sizes and texts.
import { beforeEach, describe, expect, it } from 'vitest';
import { baseNeuve } from '../core/base-essai';
import { structureParDefaut } from '../core/parametres';
import { poser } from './essai-outils.test-outil';
import { clairSauvegarde } from './lecture-sauvegarde';
import { contenuSauvegarde } from './sauvegarde-chiffree';

const TABLES = ['transactions_immo', 'mandats_baremes', 'portefeuille_biens', 'clients_immo', 'caisse_immo'];

beforeEach(baseNeuve);

describe('backup content', () => {
  it.each([
    ['stores of every size, an empty one and whole lots included', [300, 0, 64, 128, 5], (k: number) => `Été « ${k} »`],
    // Three bytes a character: more than the room first made for a text.
    ['texts of three-byte characters', [3, 1, 0, 2, 1], (k: number) => '€'.repeat(2000 + k)],
    ['a text of three-byte characters past the end of the buffer', [1, 0, 0, 0, 0], () => '€'.repeat(400_000)],
    // Past the first megabyte: the buffer grows while the stores come in.
    ['a store of several megabytes', [2500, 1, 1, 1, 1], (k: number) => `Loyer ${k} `.repeat(100)],
  ])('is the bytes JSON.stringify gives: %s', async (_, tailles, libelle) => {
    for (const [i, table] of TABLES.entries()) {
      await poser(table, Array.from({ length: tailles[i]! }, (_, k) => ({ id: `${table}-${k}`, version_enregistrement: 1, libelle: libelle(k), montant: k * 1000 })));
    }
    const quand = new Date('2026-12-14T08:00:00.000Z');
    const structure = { ...structureParDefaut(), nomOrganisme: 'Agence « Été »' };
    const attendu = JSON.stringify(await contenuSauvegarde(structure, quand));
    expect(new TextDecoder().decode(await clairSauvegarde(structure, quand))).toBe(attendu);
  });
});

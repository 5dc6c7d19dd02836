// Encrypted backups against the real database code (fake-indexeddb) and Node's own crypto.
import { bail, paiement } from '../loyers/essai.test-outil';
import { createDecipheriv, pbkdf2Sync } from 'node:crypto';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { baseNeuve } from '../core/base-essai';
import { lireEntreesRecentes } from '../core/journal';
import { lireStructure, structureParDefaut } from '../core/parametres';
import { empreinteBase, poser, tout } from './essai-outils.test-outil';
import {
  chiffrerSauvegarde,
  contenuSauvegarde,
  dechiffrerSauvegarde,
  exporterSauvegarde,
  MESSAGES_SAUVEGARDE,
  restaurerSauvegarde,
  type EnregistrerPieces,
} from './sauvegarde-chiffree';
import { lireEnveloppe } from './enveloppe';
import { clairSauvegarde } from './lecture-sauvegarde';

const PHRASE = 'soleil-levant';
const TABLES = ['transactions_immo', 'mandats_baremes', 'portefeuille_biens', 'clients_immo', 'caisse_immo', 'baux', 'encaissements', 'operations_proprietaires', 'documents_emis'];

beforeEach(baseNeuve);

/** Leases, payments and owners' operations carry the values their rules require; the module stores take any. */
function valeurs(table: string): Record<string, unknown> {
  if (table === 'baux') return { ...bail() };
  if (table === 'encaissements') return { ...paiement('', '05/12/2026', 250000), bail: 'baux-a' };
  if (table === 'operations_proprietaires') return { proprietaire: 'P1', date: '12/12/2026', sorte: 'Dépense pour le compte du propriétaire', montant: 20000, mode: 'Espèces', etat: 'Enregistrée' };
  return {};
}

async function remplir(): Promise<void> {
  for (const [i, table] of TABLES.entries()) {
    await poser(table, [
      { ...valeurs(table), id: `${table}-a`, version_enregistrement: 2, montant: 1000 * i, libelle: 'Été « chaud »' },
      { ...valeurs(table), id: `${table}-b`, version_enregistrement: 1, est_formation: true },
    ]);
  }
}

/** Saves go to memory; returns the saves made. */
function capture(): { enregistrer: EnregistrerPieces; fichiers: { nom: string; type: string; texte: string }[] } {
  const fichiers: { nom: string; type: string; texte: string }[] = [];
  const enregistrer: EnregistrerPieces = async (nom, type, pieces) => {
    // A piece is only valid until the next one is asked for: each is copied.
    const copies: Buffer[] = [];
    for await (const piece of pieces) copies.push(Buffer.from(piece));
    fichiers.push({ nom, type, texte: Buffer.concat(copies).toString('utf8') });
    return { ok: true, chemin: nom, message: `Fichier « ${nom} » téléchargé.` };
  };
  return { enregistrer, fichiers };
}

describe('backup file', () => {
  it('is laid out one value per line and decrypts with Node crypto and the same parameters', async () => {
    await remplir();
    const { enregistrer, fichiers } = capture();
    const r = await exporterSauvegarde({ ...structureParDefaut(), nomOrganisme: 'Agence Soleil' }, PHRASE, enregistrer);
    expect(r.ok).toBe(true);
    const [f] = fichiers;
    expect(f!.nom).toMatch(/^imm-sauvegarde-\d{13}\.korvel\.json$/);
    expect(f!.type).toBe('application/json');
    const env = JSON.parse(f!.texte);
    expect(f!.texte).toBe(JSON.stringify(env, null, 2));
    const lignes = f!.texte.split('\n');
    expect(lignes.slice(0, 6)).toEqual(['{', '  "version": 1,', '  "algorithme": "AES-256-GCM",', '  "kdf": "PBKDF2-SHA-256",', '  "iterations": 600000,', '  "sel": [']);
    for (let i = 6; i < 22; i++) expect(lignes[i]).toMatch(/^ {4}\d{1,3},?$/);
    expect(lignes[22]).toBe('  ],');
    expect(lignes[23]).toBe('  "iv": [');
    expect(lignes.at(-1)).toBe('}');
    expect(Object.keys(env)).toEqual(['version', 'algorithme', 'kdf', 'iterations', 'sel', 'iv', 'donnees']);
    expect([env.sel.length, env.iv.length]).toEqual([16, 12]);

    const cle = pbkdf2Sync(Buffer.from(PHRASE, 'utf8'), Buffer.from(env.sel), 600000, 32, 'sha256');
    const donnees = Buffer.from(env.donnees);
    const dechiffreur = createDecipheriv('aes-256-gcm', cle, Buffer.from(env.iv));
    dechiffreur.setAuthTag(donnees.subarray(donnees.length - 16));
    const clair = Buffer.concat([dechiffreur.update(donnees.subarray(0, donnees.length - 16)), dechiffreur.final()]).toString('utf8');
    const contenu = JSON.parse(clair);
    expect(clair).toBe(JSON.stringify(contenu));
    expect(Object.keys(contenu)).toEqual(['application', 'exporte_le', 'structure', ...TABLES]);
    expect(contenu.application).toBe('com.korvel.agence_immobiliere');
    expect(contenu.structure.nomOrganisme).toBe('Agence Soleil');
    expect(contenu.caisse_immo.map((e: { id: string }) => e.id)).toEqual(['caisse_immo-a', 'caisse_immo-b']);
  });

  it('clairSauvegarde gives the bytes of the content written by JSON.stringify', async () => {
    await remplir();
    const quand = new Date('2026-12-01T08:30:00.000Z');
    const structure = { ...structureParDefaut(), nomOrganisme: 'Agence « Été »' };
    const attendu = JSON.stringify(await contenuSauvegarde(structure, quand));
    expect(new TextDecoder().decode(await clairSauvegarde(structure, quand))).toBe(attendu);
  });

  it.each(['{"donnees": [256]}', '{"donnees": [1,,2]}', '{"donnees": [1,]}', '{"donnees": [01]}', '{"donnees": [-1]}', '{"donnees": [1.5]}', '{"donnees": ["1"]}', '{"donnees": [1 2]}'])(
    'leaves %j to JSON, whose list the decryption then refuses',
    async (texte) => {
      let lu: unknown;
      try {
        lu = lireEnveloppe(texte);
      } catch {
        return;
      }
      expect(Array.isArray((lu as { donnees: unknown }).donnees)).toBe(true);
      await expect(dechiffrerSauvegarde({ ...(lu as object), sel: [1], iv: [1] }, PHRASE)).rejects.toThrow();
    },
  );

  it('two exports of the same data differ in salt, vector and data', async () => {
    const a = await chiffrerSauvegarde({ x: 1 }, PHRASE, 1000);
    const b = await chiffrerSauvegarde({ x: 1 }, PHRASE, 1000);
    expect(a.sel).not.toEqual(b.sel);
    expect(a.iv).not.toEqual(b.iv);
    expect(a.donnees).not.toEqual(b.donnees);
    expect(await dechiffrerSauvegarde(b, PHRASE)).toEqual({ x: 1 });
  });

  it('accepts a 6-character phrase and refuses 5 before any file is written', async () => {
    const { enregistrer, fichiers } = capture();
    const espion = vi.fn(enregistrer);
    await expect(exporterSauvegarde(structureParDefaut(), 'abcde', espion)).rejects.toThrow(MESSAGES_SAUVEGARDE.phraseCourteChiffrement);
    expect(espion).not.toHaveBeenCalled();
    const env = await chiffrerSauvegarde({ ok: true }, 'abcdef', 1000);
    expect(await dechiffrerSauvegarde(env, 'abcdef')).toEqual({ ok: true });
    expect(fichiers).toEqual([]);
  });
});

describe('restore', () => {
  it('round trip: every store as it was exported, settings included, one journal entry last', async () => {
    await remplir();
    const { enregistrer, fichiers } = capture();
    await exporterSauvegarde({ ...structureParDefaut(), villeSignature: 'Pointe-Noire' }, PHRASE, enregistrer);
    const avant = await Promise.all(TABLES.map((t) => tout(t)));
    await poser('caisse_immo', [{ id: 'apres-la-sauvegarde' }]);
    await poser('clients_immo', [{ id: 'clients_immo-a', version_enregistrement: 9 }]);
    const r = await restaurerSauvegarde(fichiers[0]!.texte, PHRASE, 'gerant');
    expect(r.message).toBe('Sauvegarde restaurée : 5 module(s), 18 fiche(s).');
    expect(r.structure?.villeSignature).toBe('Pointe-Noire');
    expect(await Promise.all(TABLES.map((t) => tout(t)))).toEqual(avant);
    expect((await lireStructure()).villeSignature).toBe('Pointe-Noire');
    const [dernier] = await lireEntreesRecentes(1);
    expect([dernier!.action, dernier!.cible, dernier!.details, dernier!.utilisateur]).toEqual(['RESTAURATION_SAUVEGARDE', 'base_locale', 'tables=9;lignes=18', 'gerant']);
  });

  it.each([
    ['a wrong phrase', (t: string) => ({ texte: t, phrase: 'pas-la-bonne' })],
    ['one flipped byte of donnees', (t: string) => {
      const env = JSON.parse(t);
      env.donnees[5] ^= 1;
      return { texte: JSON.stringify(env), phrase: PHRASE };
    }],
    ['a file that is not JSON', () => ({ texte: 'pas du JSON', phrase: PHRASE })],
    ['JSON that is not an object', () => ({ texte: '[1,2]', phrase: PHRASE })],
    ['byte lists holding non-numbers', (t: string) => ({ texte: t.replace('"iv": [', '"iv": ["x",'), phrase: PHRASE })],
    ['an endless iteration count', (t: string) => ({ texte: t.replace(/"iterations": \d+/, '"iterations": 1e400'), phrase: PHRASE })],
    ['an empty file', () => ({ texte: '', phrase: PHRASE })],
  ])('%s: the invalid-file message and every store unchanged', async (_nom, alterer) => {
    await remplir();
    const env = await chiffrerSauvegarde({ caisse_immo: [] }, PHRASE, 1000);
    const avant = await empreinteBase();
    const { texte, phrase } = alterer(JSON.stringify(env, null, 2));
    await expect(restaurerSauvegarde(texte, phrase, 'gerant')).rejects.toThrow(MESSAGES_SAUVEGARDE.invalide);
    expect(await empreinteBase()).toBe(avant);
  });

  it('a failure in the middle of a restore leaves every store as it was', async () => {
    await remplir();
    const avant = await empreinteBase();
    // The third store's row cannot be stored (a function does not clone): its write fails after
    // the first two stores were already cleared and refilled in the same transaction.
    const contenu = { transactions_immo: [], mandats_baremes: [{ id: 'm' }], portefeuille_biens: [{ id: 'p', f: () => 1 }], structure: { villeSignature: 'X' } };
    const env = await chiffrerSauvegarde({}, PHRASE, 1000);
    vi.spyOn(JSON, 'parse').mockImplementationOnce(() => env).mockImplementationOnce(() => contenu);
    await expect(restaurerSauvegarde('{}', PHRASE, 'gerant')).rejects.toThrow(MESSAGES_SAUVEGARDE.invalide);
    vi.restoreAllMocks();
    expect(await empreinteBase()).toBe(avant);
  });

  it('a backup with an empty store empties it; one without structure keeps the settings', async () => {
    await remplir();
    const env = await chiffrerSauvegarde({ caisse_immo: [] }, PHRASE, 1000);
    const r = await restaurerSauvegarde(JSON.stringify(env), PHRASE, '');
    expect(r).toEqual({ tables: 1, lignes: 0, message: 'Sauvegarde restaurée : 1 module(s), 0 fiche(s).' });
    expect(await tout('caisse_immo')).toEqual([]);
    expect(await tout('clients_immo')).toHaveLength(2);
    expect((await lireEntreesRecentes(1))[0]!.utilisateur).toBe('proprietaire');
  });
});

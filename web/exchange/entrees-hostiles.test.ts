// Hostile files at the three doors of the exchange screen: backups, synchronisation packages and
// CSV. Each case ends in the message the screen already gives, and a refused file leaves every
// store exactly as it was.
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { baseNeuve } from '../core/base-essai';
import { definitionParTable } from '../core/catalogue';
import { TEXTE_LIMITES_FICHE } from '../core/limites';
import { empreinteBase, poser, tout } from './essai-outils.test-outil';
import { enregistrerLotLocal, importerCsv } from './import-csv';
import { MESSAGES_CSV } from './csv';
import { importerPaquet, MESSAGE_PAQUET_INVALIDE } from './paquets';
import { octetsEnveloppe } from './enveloppe';
import { bail, paiement } from '../loyers/essai.test-outil';
import { chiffrerSauvegarde, MESSAGES_SAUVEGARDE, restaurerSauvegarde } from './sauvegarde-chiffree';

const T = 'caisse_immo';
const CAISSE = definitionParTable(T)!;
const PHRASE = 'soleil-levant';
const fiche = (id: string, version = 1) => ({ id, op_uuid: `op-${id}`, version_enregistrement: version, modifie_le: '2026-01-02T00:00:00.000Z', libelle_operation: 'Honoraires', montant: 1000 });

beforeEach(async () => {
  await baseNeuve();
  await poser(T, [fiche('a'), fiche('b', 3)]);
});

/** Runs `action` and checks that it changed nothing in the database; returns its outcome. */
async function sansTrace<R>(action: () => Promise<R>): Promise<R> {
  const avant = await empreinteBase();
  const r = await action();
  expect(await empreinteBase()).toBe(avant);
  return r;
}

describe('hostile backups', () => {
  let valide = '';
  let enveloppe: Record<string, unknown> = {};
  beforeAll(async () => {
    const e = await chiffrerSauvegarde({ [T]: [fiche('z')] }, PHRASE, 1000);
    valide = new TextDecoder().decode(octetsEnveloppe(e));
    enveloppe = { ...e };
  });
  const variante = (changements: Record<string, unknown>) => JSON.stringify({ ...enveloppe, ...changements });
  const sansIdentifiant = async () => new TextDecoder().decode(octetsEnveloppe(await chiffrerSauvegarde({ [T]: [{ montant: 1 }] }, PHRASE, 1000)));

  it.each<[string, () => string | Promise<string>, string?]>([
    ['truncated in the middle', () => valide.slice(0, valide.length >> 1)],
    ['its last brace missing', () => valide.slice(0, -1)],
    ['empty', () => ''],
    ['not JSON', () => 'sauvegarde'],
    ['a JSON list', () => '[1,2,3]'],
    ['null', () => 'null'],
    ['a huge iteration count', () => variante({ iterations: 1e15 })],
    ['a negative iteration count', () => variante({ iterations: -600000 })],
    ['a fractional iteration count', () => variante({ iterations: 1.5 })],
    ['an iteration count as words', () => variante({ iterations: 'beaucoup' })],
    ['a salt of texts', () => variante({ sel: ['a', 'b'] })],
    ['a ciphertext holding null', () => variante({ donnees: [null, ...(enveloppe['donnees'] as number[])] })],
    ['a ciphertext byte over 255', () => variante({ donnees: [256, ...(enveloppe['donnees'] as number[])] })],
    ['a ciphertext as an object', () => variante({ donnees: { 0: 1 } })],
    ['an empty initialisation vector', () => variante({ iv: [] })],
    ['the wrong phrase', () => valide, 'autre-phrase'],
    ['a record without identifier inside', sansIdentifiant],
    ['100 MB of ciphertext', () => `{"iterations":1000,"sel":[1],"iv":[1],"donnees":[${'7,'.repeat(50_000_000 - 1)}7]}`],
    ['100 MB of anything', () => 'x'.repeat(100_000_000)],
    ['a prototype key giving a huge iteration count', () => `{"__proto__":{"iterations":1e15},${valide.slice(1)}`, 'autre-phrase'],
  ])('%s: refused with the backup message, nothing written', async (_cas, fichier, phrase = PHRASE) => {
    const texte = await fichier();
    await sansTrace(() => expect(restaurerSauvegarde(texte, phrase, 'gerant')).rejects.toThrow(MESSAGES_SAUVEGARDE.invalide));
  }, 60_000);

  it('a record beyond the bounds of a record is left out of the restore, named in its message', async () => {
    const profonde = { ...fiche('profonde'), x: JSON.parse(`${'{"x":'.repeat(40)}1${'}'.repeat(40)}`) as unknown };
    const grosse = { ...fiche('grosse'), observations: 'x'.repeat(300_000) };
    const contenu = { [T]: [fiche('z'), profonde], clients_immo: [grosse] };
    const fichier = new TextDecoder().decode(octetsEnveloppe(await chiffrerSauvegarde(contenu, PHRASE, 1000)));
    const r = await restaurerSauvegarde(fichier, PHRASE, 'gerant');
    expect(r.message).toBe(`Sauvegarde restaurée : 2 module(s), 1 fiche(s). 2 fiche(s) hors limites (${TEXTE_LIMITES_FICHE}) écartée(s) : « grosse » (clients_immo), « profonde » (${T}).`);
    expect((await tout(T)).map((e) => e['id'])).toEqual(['z']);
    expect(await tout('clients_immo')).toEqual([]);
  });

  it.each([
    { cas: 'a rent below zero', contenu: { baux: [{ ...bail(), loyer: -1 }] }, faute: 'Bail « B1 » : Le loyer doit être un montant entier positif ou nul, en FCFA sans décimales.' },
    { cas: 'a state outside the list', contenu: { baux: [{ ...bail(), etat: 'Suspendu' }] }, faute: "Bail « B1 » : L'état du bail « Suspendu » n'est pas dans la liste (Actif, Résilié, Terminé)." },
    {
      cas: 'a payment on a lease the backup does not hold, though this database does',
      avant: [bail({ id: 'B2' })],
      contenu: { baux: [bail()], encaissements: [paiement('E1', '05/12/2026', 1000, { bail: 'B2' })] },
      faute: "Encaissement « E1 » : Le bail « B2 » n'existe pas : l'encaissement ne peut pas lui être rattaché.",
    },
    { cas: 'a payment on a lease held nowhere', contenu: { encaissements: [paiement('E1', '05/12/2026', 1000)] }, faute: "Encaissement « E1 » : Le bail « B1 » n'existe pas : l'encaissement ne peut pas lui être rattaché." },
  ])('leases and payments: $cas, refused by name with nothing written', async ({ contenu, faute, avant = [] }) => {
    await poser('baux', avant.map((b) => ({ ...b })));
    const fichier = new TextDecoder().decode(octetsEnveloppe(await chiffrerSauvegarde({ [T]: [fiche('z')], ...contenu }, PHRASE, 1000)));
    await sansTrace(() => expect(restaurerSauvegarde(fichier, PHRASE, 'gerant')).rejects.toThrow(`Sauvegarde refusée, rien n'a été restauré : ${faute}`));
  });

  it('leases and payments: a payment on a lease already held is restored', async () => {
    await poser('baux', [{ ...bail() }]);
    const fichier = new TextDecoder().decode(octetsEnveloppe(await chiffrerSauvegarde({ encaissements: [paiement('E1', '05/12/2026', 1000)] }, PHRASE, 1000)));
    expect((await restaurerSauvegarde(fichier, PHRASE, 'gerant')).message).toBe('Sauvegarde restaurée : 0 module(s), 1 fiche(s).');
    expect((await tout('encaissements')).map((e) => e['id'])).toEqual(['E1']);
  });

  it('a prototype key in the envelope or the content is ignored', async () => {
    const contenu = JSON.parse(`{"__proto__":{"${T}":[{"id":"p"}]},"${T}":[{"id":"z","montant":1}]}`) as unknown;
    const fichier = new TextDecoder().decode(octetsEnveloppe(await chiffrerSauvegarde(contenu, PHRASE, 1000)));
    const r = await restaurerSauvegarde(`{"__proto__":{"iterations":1e15},${fichier.slice(1)}`, PHRASE, 'gerant');
    expect(r.message).toBe('Sauvegarde restaurée : 1 module(s), 1 fiche(s).');
    expect(await tout(T)).toEqual([{ id: 'z', montant: 1 }]);
    expect(({} as Record<string, unknown>)['iterations']).toBeUndefined();
  });
});

/** A value nested `n` levels deep. */
const imbrique = (n: number) => `${'{"x":'.repeat(n)}1${'}'.repeat(n)}`;
const paquet = (tables: string, tombstones = '[]') => `{"version_format":1,"appareil_emetteur":"x","genere_le":"2026-01-01T00:00:00.000Z","tables":${tables},"tombstones":${tombstones}}`;
const marqueurs = (n: number, id: (i: number) => string) =>
  JSON.stringify(Array.from({ length: n }, (_, i) => ({ table: T, id: id(i), deleted_at: '2026-06-01T00:00:00.000Z', deleted_by: 'x' })));
const bilan = (ajoutes: number, maj: number, supprimes: number) => `Synchronisation : ${ajoutes} ajouté(s), ${maj} mis à jour, ${supprimes} supprimé(s), 0 conflit(s) à arbitrer.`;

describe('hostile synchronisation packages', () => {
  it.each<[string, () => string]>([
    ['a file nested 100 000 levels deep', () => `${'['.repeat(100_000)}${']'.repeat(100_000)}`],
    ['a record nested 100 000 levels deep', () => paquet(`{"${T}":[{"id":"c","version_enregistrement":1,"x":${imbrique(100_000)}}]}`)],
    ['a record nested 33 levels deep', () => paquet(`{"${T}":[{"id":"c","version_enregistrement":1,"x":${imbrique(32)}}]}`)],
    ['a deletion marker holding nested values', () => paquet('{}', `[{"table":"${T}","id":${imbrique(3)}}]`)],
    ['a record nested 1 000 levels deep', () => paquet(`{"${T}":[{"id":"c","version_enregistrement":1,"x":${imbrique(1000)}}]}`)],
    ['a prototype key holding the tables', () => '{"__proto__":{"tables":{}}}'],
    ['an endless version', () => paquet(`{"${T}":[{"id":"c","version_enregistrement":1e400}]}`)],
    ['a version as text', () => paquet(`{"${T}":[{"id":"c","version_enregistrement":"2"}]}`)],
    ['tables as a list', () => paquet('[]')],
    ['deletions that are numbers', () => paquet('{}', '[1,2]')],
    ['deletions as an object', () => paquet('{}', '{"a":1}')],
  ])('%s: refused with the package message, nothing written', async (_cas, texte) => {
    const t = texte();
    await sansTrace(() => expect(importerPaquet(t, 'gerant')).rejects.toThrow(MESSAGE_PAQUET_INVALIDE));
  }, 60_000);

  it.each<[string, () => string, string, string[]]>([
    ['100 000 deletions of unknown records', () => paquet('{}', marqueurs(100_000, (i) => `x${i}`)), bilan(0, 0, 0), ['a', 'b']],
    ['300 deletions, one of a present record', () => paquet('{}', marqueurs(300, (i) => (i === 150 ? 'a' : `x${i}`))), bilan(0, 0, 1), ['b']],
    ['100 000 deletions of one record', () => paquet('{}', marqueurs(100_000, () => 'a')), bilan(0, 0, 1), ['b']],
    ['prototype keys as table names', () => paquet(`{"__proto__":{"${T}":[{"id":"c"}]},"constructor":[{"id":"d"}]}`, '[{"table":"__proto__","id":"a"},{"table":"toString","id":"b"}]'), bilan(0, 0, 0), ['a', 'b']],
    ['a record carrying prototype keys', () => paquet(`{"${T}":[{"id":"c","version_enregistrement":1,"__proto__":{"est_formation":true},"constructor":"x"}]}`), bilan(1, 0, 0), ['a', 'b', 'c']],
  ])('%s: applied within bounds', async (_cas, texte, message, restants) => {
    const r = await importerPaquet(texte(), 'gerant');
    expect(r.message).toBe(message);
    expect((await tout(T)).map((e) => e['id'])).toEqual(restants);
    expect(({} as Record<string, unknown>)['est_formation']).toBeUndefined();
  }, 60_000);
});

const utf8 = (texte: string) => new TextEncoder().encode(texte);
const latin1 = (texte: string) => Uint8Array.from(texte, (c) => c.charCodeAt(0) & 255);
const ENTETE = 'Motif & dossier;Montant';

async function importer(octets: Uint8Array, reel = true): Promise<{ message: string; importes: number; lignes: number }> {
  let lignes = 0;
  const compter = async (lot: Record<string, unknown>[]) => (lignes += lot.length, lot.length);
  const r = await importerCsv(octets, CAISSE, { peutEcrire: true, enregistrerLot: reel ? enregistrerLotLocal(T, 'gerant', false) : compter, pause: async () => undefined });
  return { ...r, lignes };
}

describe('hostile CSV files', () => {
  it.each<[string, () => Uint8Array, string]>([
    ['Latin-1 accents', () => latin1(`${ENTETE}\nCafé;12`), MESSAGES_CSV.illisible],
    ['UTF-16 with its byte-order mark', () => new Uint8Array([0xff, 0xfe, ...new Uint8Array(new Uint16Array(Array.from(`${ENTETE}\nA;1`, (c) => c.charCodeAt(0))).buffer)]), MESSAGES_CSV.illisible],
    ['a lone quote in the header', () => utf8(`"${ENTETE}\nA;1\nB;2`), MESSAGES_CSV.vide],
    ['only a header', () => utf8(ENTETE), MESSAGES_CSV.vide],
  ])('%s: refused with its message, nothing written', async (_cas, octets, message) => {
    const o = octets();
    expect((await sansTrace(() => importer(o))).message).toBe(message);
  });

  it.each<[string, () => Uint8Array, number, Record<string, unknown>]>([
    ['NUL bytes in a cell', () => utf8(`${ENTETE}\nA\u0000B;1`), 1, { libelle_operation: 'A\u0000B', montant: 1 }],
    ['a lone quote in a data line takes the lines after it', () => utf8(`${ENTETE}\n"A;1\nB;2\nC;3`), 1, { libelle_operation: 'A;1\nB;2\nC;3' }],
    ['10 000 columns', () => utf8(`${Array.from({ length: 10_000 }, (_, i) => (i === 9_998 ? 'Montant' : `c${i}`)).join(';')}\n${Array.from({ length: 10_000 }, (_, i) => i).join(';')}`), 1, { montant: 9998 }],
    ['right-to-left marks around a value', () => utf8(`${ENTETE}\n\u202eA\u200f;1`), 1, { libelle_operation: '\u202eA\u200f', montant: 1 }],
  ])('%s: imported as read', async (_cas, octets, nombre, valeurs) => {
    const r = await importer(octets());
    expect(r.message).toBe(`${nombre} ligne(s) importée(s) depuis le fichier CSV.`);
    const nouvelles = (await tout(T)).filter((e) => !['a', 'b'].includes(String(e['id'])));
    expect(nouvelles).toHaveLength(nombre);
    expect(nouvelles[0]).toMatchObject(valeurs);
  });

  // A line of 20 MB is read whole, then left out: its record would be beyond the bounds of a record.
  const horsLimites = ` 1 ligne(s) hors limites (${TEXTE_LIMITES_FICHE}) écartée(s).`;
  it.each<[string, () => Uint8Array, number, string]>([
    ['20 MB of short lines', () => utf8(`${ENTETE}\n${'Loyer de novembre, appartement F3;125000\n'.repeat(500_000)}`), 500_000, ''],
    ['20 MB in one quoted cell', () => utf8(`${ENTETE}\n"${'x'.repeat(20_000_000)}";5`), 0, horsLimites],
    ['20 MB after a lone quote', () => utf8(`${ENTETE}\n"${'Loyer;125000\n'.repeat(1_600_000)}`), 0, horsLimites],
  ])('%s: read in bounded time and memory', async (_cas, octets, lignes, ecartees) => {
    const r = await importer(octets(), false);
    expect(r).toEqual({ message: `${lignes} ligne(s) importée(s) depuis le fichier CSV.${ecartees}`, importes: lignes, lignes });
  }, 60_000);
});

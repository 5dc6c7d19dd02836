// Encrypted backups: the five module stores and the organisation settings in one JSON content,
// encrypted with AES-256-GCM under a key derived from the owner's pass phrase (PBKDF2-SHA-256),
// inside a small JSON envelope that reveals nothing else. The phrase is never stored.
import { IDENTIFIANT_PAQUET, dansTransaction, requete } from '../core/base';
import { TABLES_CATALOGUE } from '../core/catalogue';
import { octetsAleatoires } from '../core/crypto';
import { enregistrerMorceaux, type ResultatFichier } from '../core/fichiers';
import { fusionnerStructure, type Structure } from '../core/parametres';
import { remplacerDonneesSauvegarde } from '../core/sauvegarde';

export const ITERATIONS_SAUVEGARDE = 600000;
export const LONGUEUR_MIN_PHRASE = 6;
export const MESSAGES_SAUVEGARDE = {
  phraseCourte: 'La phrase secrète doit contenir au moins 6 caractères.',
  phraseCourteChiffrement: 'La phrase de sauvegarde doit contenir au moins 6 caractères.',
  invalide: 'Phrase secrète incorrecte ou fichier de sauvegarde invalide.',
  echec: 'Échec de la sauvegarde.',
  creee: 'Sauvegarde chiffrée AES-256-GCM créée. ',
} as const;

export interface Enveloppe {
  version: number;
  algorithme: string;
  kdf: string;
  iterations: number;
  sel: number[];
  iv: number[];
  donnees: number[];
}

/** What an envelope file holds before it is read as numbers: the byte lists stay as given. */
type EnveloppeLue = Partial<Record<keyof Enveloppe, unknown>>;

function sousCrypto(): SubtleCrypto {
  const subtil = (globalThis as { crypto?: Crypto }).crypto?.subtle;
  if (!subtil) throw new Error('Chiffrement indisponible sur cet appareil.');
  return subtil;
}

async function deriverCle(phrase: string, sel: Uint8Array, iterations: number, usage: KeyUsage): Promise<CryptoKey> {
  const subtil = sousCrypto();
  const base = await subtil.importKey('raw', new TextEncoder().encode(phrase), 'PBKDF2', false, ['deriveKey']);
  return subtil.deriveKey(
    { name: 'PBKDF2', hash: 'SHA-256', salt: sel as BufferSource, iterations },
    base,
    { name: 'AES-GCM', length: 256 },
    false,
    [usage],
  );
}

/** The envelope with its byte lists kept as bytes, as the export writes it. */
export type EnveloppeOctets = Omit<Enveloppe, 'sel' | 'iv' | 'donnees'> & { sel: ArrayLike<number>; iv: ArrayLike<number>; donnees: ArrayLike<number> };

function verifierPhrase(phrase: string): void {
  if (typeof phrase !== 'string' || phrase.length < LONGUEUR_MIN_PHRASE) throw new Error(MESSAGES_SAUVEGARDE.phraseCourteChiffrement);
}

/** Encrypts bytes under a key derived (or being derived) with the given salt. */
async function chiffrerOctets(clair: Uint8Array, cle: Promise<CryptoKey>, sel: Uint8Array, iterations: number): Promise<EnveloppeOctets> {
  const iv = octetsAleatoires(12);
  const donnees = new Uint8Array(await sousCrypto().encrypt({ name: 'AES-GCM', iv: iv as BufferSource, tagLength: 128 }, await cle, clair as BufferSource));
  return { version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations, sel, iv, donnees };
}

async function chiffrer(contenu: unknown, phrase: string, iterations: number): Promise<EnveloppeOctets> {
  verifierPhrase(phrase);
  const sel = octetsAleatoires(16);
  return chiffrerOctets(new TextEncoder().encode(JSON.stringify(contenu)), deriverCle(phrase, sel, iterations, 'encrypt'), sel, iterations);
}

/** Encrypts the content (compact JSON) under a fresh salt and initialisation vector. */
export async function chiffrerSauvegarde(contenu: unknown, phrase: string, iterations = ITERATIONS_SAUVEGARDE): Promise<Enveloppe> {
  const e = await chiffrer(contenu, phrase, iterations);
  return { ...e, sel: Array.from(e.sel), iv: Array.from(e.iv), donnees: Array.from(e.donnees) };
}

/** A list of byte values; anything else (a number out of range, a text) makes the file invalid. */
function octets(valeur: unknown): Uint8Array {
  if (valeur instanceof Uint8Array) return valeur;
  if (!Array.isArray(valeur)) throw new Error('octets');
  const resultat = new Uint8Array(valeur.length);
  for (let i = 0; i < valeur.length; i++) {
    const n: unknown = valeur[i];
    if (typeof n !== 'number' || !Number.isInteger(n) || n < 0 || n > 255) throw new Error('octets');
    resultat[i] = n;
  }
  return resultat;
}

/**
 * Decrypts an envelope with the phrase. The iteration count is the file's (600 000 when absent or
 * zero); `version`, `algorithme` and `kdf` are not consulted. Rejects when the tag does not
 * verify (wrong phrase or altered file) or the plaintext is not JSON.
 */
export async function dechiffrerSauvegarde(enveloppe: unknown, phrase: string): Promise<unknown> {
  if (typeof enveloppe !== 'object' || enveloppe === null || Array.isArray(enveloppe)) throw new Error('enveloppe');
  const e = enveloppe as EnveloppeLue;
  const n = Number(e.iterations ?? 0);
  // A huge count from a forged file would hold the page for hours.
  if (!Number.isInteger(n) || n < 0 || n > 10_000_000) throw new Error('iterations');
  const iterations = n === 0 ? ITERATIONS_SAUVEGARDE : n;
  const sel = octets(e.sel);
  const iv = octets(e.iv);
  const donnees = octets(e.donnees);
  if (iv.length === 0 || donnees.length < 16) throw new Error('enveloppe');
  const cle = await deriverCle(String(phrase), sel, iterations, 'decrypt');
  const clair = await sousCrypto().decrypt({ name: 'AES-GCM', iv: iv as BufferSource, tagLength: 128 }, cle, donnees as BufferSource);
  return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(clair));
}

/** "\n   " as a little-endian 32-bit word: the first four bytes of every line of a byte list. */
const DEBUT_LIGNE = 0x2020200a;
/** For each byte value: the next four bytes of its line (" " and up to three digits and ","). */
const SUITE_LIGNE = new Uint32Array(256);
/** For each byte value: the length of its line, "\n" and the comma included. */
const LONGUEUR_LIGNE = new Uint8Array(256);
for (let v = 0; v < 256; v++) {
  const suite = ` ${v},`;
  let mot = 0;
  for (let i = 0; i < Math.min(4, suite.length); i++) mot |= suite.charCodeAt(i) << (8 * i);
  SUITE_LIGNE[v] = mot >>> 0;
  LONGUEUR_LIGNE[v] = 4 + suite.length;
}

/** Bytes of a chunk written past its nominal size: one line of a byte list, and some spare. */
const MARGE_MORCEAU = 16;

/** The file's exact length in bytes, its lists' lines counted from the same table. */
function longueurEnveloppe(tete: number, listes: readonly [string, ArrayLike<number>][]): number {
  let n = tete + 1;
  for (const [cle, liste] of listes) {
    n += `  "${cle}": [`.length + (liste.length > 0 ? 3 - 1 : 0) + 3;
    for (let i = 0; i < liste.length; i++) n += LONGUEUR_LIGNE[liste[i]! & 255]!;
  }
  return n - 1;
}

/**
 * The envelope as the file stores it, with two-space indentation and one number per line, in
 * UTF-8: the text JSON.stringify(enveloppe, null, 2) would give. A large backup's file is hundreds
 * of megabytes of short lines, so it is written straight into bytes, never as one string; tests
 * ask for chunks of about `tailleMorceau` bytes.
 */
export function morceauxEnveloppe(e: Enveloppe | EnveloppeOctets, tailleMorceau?: number): Uint8Array[] {
  const tete = new TextEncoder().encode(
    `{\n  "version": ${JSON.stringify(e.version)},\n  "algorithme": ${JSON.stringify(e.algorithme)},\n  "kdf": ${JSON.stringify(e.kdf)},\n  "iterations": ${JSON.stringify(e.iterations)},\n`,
  );
  const listes: [string, ArrayLike<number>][] = [['sel', e.sel], ['iv', e.iv], ['donnees', e.donnees]];
  // By default one buffer of the exact length: every new large buffer counts against the page's
  // memory and may start a collection.
  const taille = tailleMorceau ?? longueurEnveloppe(tete.length, listes);
  const morceaux: Uint8Array[] = [];
  let octets = new Uint8Array(taille + MARGE_MORCEAU);
  let vue = new DataView(octets.buffer);
  let p = 0;
  const vider = () => {
    morceaux.push(octets.subarray(0, p));
    octets = new Uint8Array(taille + MARGE_MORCEAU);
    vue = new DataView(octets.buffer);
    p = 0;
  };
  const ecrire = (texte: Uint8Array) => {
    for (const octet of texte) {
      if (p >= taille) vider();
      octets[p++] = octet;
    }
  };
  const texte = (t: string) => ecrire(new TextEncoder().encode(t));
  ecrire(tete);
  listes.forEach(([cle, liste], rang) => {
    texte(`  "${cle}": [`);
    const n = liste.length;
    for (let i = 0; i < n; i++) {
      if (p >= taille) vider();
      // "\n    <value>," written as two words and, for three digits, the comma; the bytes written
      // past the line are overwritten by the next one.
      const v = liste[i]! & 255;
      vue.setUint32(p, DEBUT_LIGNE, true);
      vue.setUint32(p + 4, SUITE_LIGNE[v]!, true);
      octets[p + 8] = 44;
      p += LONGUEUR_LIGNE[v]!;
    }
    // No comma after the last value.
    if (n > 0) p--;
    if (n > 0) texte('\n  ');
    texte(rang < listes.length - 1 ? '],\n' : ']\n');
  });
  texte('}');
  if (p > 0) morceaux.push(octets.subarray(0, p));
  return morceaux;
}

/** The envelope file's bytes in one array. */
export function octetsEnveloppe(e: Enveloppe | EnveloppeOctets): Uint8Array {
  const morceaux = morceauxEnveloppe(e);
  if (morceaux.length === 1) return morceaux[0]!;
  const sortie = new Uint8Array(morceaux.reduce((t, m) => t + m.length, 0));
  let p = 0;
  for (const m of morceaux) {
    sortie.set(m, p);
    p += m.length;
  }
  return sortie;
}

/** Every record of each module store in primary-key order, training and example records included. */
export async function lireTablesModules(): Promise<Record<string, unknown[]>> {
  return dansTransaction([...TABLES_CATALOGUE], 'readonly', async (tx) => {
    const listes = await Promise.all(TABLES_CATALOGUE.map((table) => requete(tx.objectStore(table).getAll() as IDBRequest<unknown[]>)));
    return Object.fromEntries(TABLES_CATALOGUE.map((table, i) => [table, listes[i]!]));
  });
}

export async function contenuSauvegarde(structure: Structure, maintenant = new Date()): Promise<Record<string, unknown>> {
  return { application: IDENTIFIANT_PAQUET, exporte_le: maintenant.toISOString(), structure, ...(await lireTablesModules()) };
}

/**
 * The backup's content as compact JSON in UTF-8, the bytes of JSON.stringify(contenuSauvegarde(…)):
 * each store's list is turned into text and bytes as soon as it is read, while the database
 * reads the next one, and is then dropped.
 */
export async function clairSauvegarde(structure: Structure, maintenant = new Date()): Promise<Uint8Array> {
  const encodeur = new TextEncoder();
  const parties: Uint8Array[] = new Array<Uint8Array>(TABLES_CATALOGUE.length + 2);
  parties[0] = encodeur.encode(`{"application":${JSON.stringify(IDENTIFIANT_PAQUET)},"exporte_le":${JSON.stringify(maintenant.toISOString())},"structure":${JSON.stringify(structure)}`);
  parties[parties.length - 1] = encodeur.encode('}');
  await dansTransaction([...TABLES_CATALOGUE], 'readonly', (tx) =>
    Promise.all(
      TABLES_CATALOGUE.map(async (table, i) => {
        const liste = await requete(tx.objectStore(table).getAll() as IDBRequest<unknown[]>);
        parties[i + 1] = encodeur.encode(`,${JSON.stringify(table)}:${JSON.stringify(liste)}`);
      }),
    ),
  );
  const clair = new Uint8Array(parties.reduce((t, x) => t + x.length, 0));
  let p = 0;
  for (const x of parties) {
    clair.set(x, p);
    p += x.length;
  }
  return clair;
}

export function nomFichierSauvegarde(ms: number): string {
  return `imm-sauvegarde-${ms}.korvel.json`;
}

export type EnregistrerFichier = (nomFichier: string, typeMime: string, contenuBase64: string, ouvrirApres: boolean) => Promise<ResultatFichier>;
/** How a backup file is saved: its bytes in chunks, never one giant array or string. */
export type EnregistrerMorceaux = (nomFichier: string, typeMime: string, morceaux: readonly Uint8Array[], ouvrirApres: boolean) => Promise<ResultatFichier>;

/**
 * Builds, encrypts and saves a backup. Rejects (message for the dialog) when building or
 * encrypting fails; a failed save comes back as its result. The key is derived while the stores
 * are read.
 */
export async function exporterSauvegarde(
  structure: Structure,
  phrase: string,
  enregistrer: EnregistrerMorceaux = enregistrerMorceaux,
): Promise<ResultatFichier> {
  verifierPhrase(phrase);
  const maintenant = new Date();
  const debut = performance.now();
  const sel = octetsAleatoires(16);
  const cle = deriverCle(phrase, sel, ITERATIONS_SAUVEGARDE, 'encrypt');
  // Awaited below; a failed read must not leave the derivation's failure unheard.
  cle.catch(() => undefined);
  const clair = await clairSauvegarde(structure, maintenant);
  const lu = performance.now();
  const enveloppe = await chiffrerOctets(clair, cle, sel, ITERATIONS_SAUVEGARDE);
  const chiffre = performance.now();
  const morceaux = morceauxEnveloppe(enveloppe);
  const ecrit = performance.now();
  const r = await enregistrer(nomFichierSauvegarde(maintenant.getTime()), 'application/json', morceaux, false);
  // The export's steps, for the benchmarks.
  performance.measure('korvel-export-sauvegarde', {
    start: debut,
    end: performance.now(),
    detail: { lecture: lu - debut, chiffrement: chiffre - lu, fichier: ecrit - chiffre, enregistrement: performance.now() - ecrit },
  });
  return r;
}

export function messageExport(r: ResultatFichier): string {
  return r.ok ? `${MESSAGES_SAUVEGARDE.creee}${r.message}` : r.message;
}

const OUVERTURE_DONNEES = /"donnees"\s*:\s*\[/g;

/**
 * The byte list of `donnees` read straight from the file's text, without making tens of millions
 * of numbers first; null when the text is not laid out as a plain list of byte values there (the
 * caller then reads the file as ordinary JSON, which has the last word).
 */
function lireDonneesDirectement(texte: string): { octets: Uint8Array; reste: string } | null {
  OUVERTURE_DONNEES.lastIndex = 0;
  const ouverture = OUVERTURE_DONNEES.exec(texte);
  if (!ouverture || OUVERTURE_DONNEES.exec(texte)) return null;
  const debut = ouverture.index + ouverture[0].length;
  const fin = texte.indexOf(']', debut);
  if (fin < 0) return null;
  const sortie = new Uint8Array((fin - debut) >> 1);
  let n = 0;
  let valeur = -1;
  let chiffres = 0;
  let virgule = true;
  for (let i = debut; i < fin; i++) {
    const c = texte.charCodeAt(i);
    if (c >= 48 && c <= 57) {
      if (!virgule || (chiffres === 1 && valeur === 0) || chiffres === 3) return null;
      valeur = chiffres === 0 ? c - 48 : valeur * 10 + c - 48;
      chiffres++;
    } else if (c === 44 || c === 32 || c === 10 || c === 13 || c === 9) {
      if (chiffres > 0) {
        if (valeur > 255) return null;
        sortie[n++] = valeur;
        chiffres = 0;
        virgule = false;
      }
      if (c === 44) {
        if (virgule) return null;
        virgule = true;
      }
    } else return null;
  }
  if (chiffres > 0) {
    if (valeur > 255 || !virgule) return null;
    sortie[n++] = valeur;
  } else if (n > 0 && virgule) return null;
  return { octets: sortie.slice(0, n), reste: `${texte.slice(0, debut)}${texte.slice(fin)}` };
}

/** The envelope of a backup file's text, its ciphertext read directly when it can be. */
export function lireEnveloppe(texte: string): unknown {
  const direct = lireDonneesDirectement(texte);
  if (!direct) return JSON.parse(texte);
  const enveloppe: unknown = JSON.parse(direct.reste);
  if (typeof enveloppe === 'object' && enveloppe !== null && !Array.isArray(enveloppe)) (enveloppe as Record<string, unknown>)['donnees'] = direct.octets;
  return enveloppe;
}

export interface ResultatRestaurationSauvegarde {
  tables: number;
  lignes: number;
  /** The settings of the backup laid over the defaults, when it held any. */
  structure?: Structure;
  message: string;
}

/**
 * Decrypts a backup file's text and restores it. Any failure (not JSON, wrong phrase, altered
 * file, write error) rejects with the one message the user sees, and changes nothing.
 */
export async function restaurerSauvegarde(texte: string, phrase: string, utilisateur: string): Promise<ResultatRestaurationSauvegarde> {
  let r: Awaited<ReturnType<typeof remplacerDonneesSauvegarde>>;
  try {
    const contenu = await dechiffrerSauvegarde(lireEnveloppe(texte), phrase);
    r = await remplacerDonneesSauvegarde(contenu, utilisateur || 'proprietaire');
  } catch {
    throw new Error(MESSAGES_SAUVEGARDE.invalide);
  }
  const message = `Sauvegarde restaurée : ${r.tables} module(s), ${r.lignes} fiche(s).`;
  return r.structure ? { tables: r.tables, lignes: r.lignes, structure: fusionnerStructure(r.structure), message } : { tables: r.tables, lignes: r.lignes, message };
}

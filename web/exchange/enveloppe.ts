// The backup file's envelope as the file stores it: JSON with two-space indentation and one number
// per line, which turns a 36 MB ciphertext into a 308 MB file of 36 million short lines. It is
// written straight into bytes (never one string); pieces-enveloppe.ts writes a large file a few
// megabytes at a time, on every processor, while the save takes each piece in turn.

export interface Enveloppe {
  version: number;
  algorithme: string;
  kdf: string;
  iterations: number;
  sel: number[];
  iv: number[];
  donnees: number[];
}

/** The envelope with its byte lists kept as bytes, as the export writes it. */
export type EnveloppeOctets = Omit<Enveloppe, 'sel' | 'iv' | 'donnees'> & { sel: ArrayLike<number>; iv: ArrayLike<number>; donnees: ArrayLike<number> };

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
/** The longest line: "\n    255,". */
export const LIGNE_MAX = 9;

/** Bytes of a chunk written past its nominal size: one line of a byte list, and some spare. */
const MARGE_MORCEAU = 16;

/**
 * Writes the lines of `liste` ("\n    <value>," each, the last comma included) into `sortie` from
 * `p`, which must have room for LIGNE_MAX bytes per value and 16 spare; returns the end. Each line
 * is two 32-bit words and, for three digits, the comma; the bytes written past a line are
 * overwritten by the next one.
 */
function ecrireLignes(liste: ArrayLike<number>, debut: number, fin: number, sortie: Uint8Array, vue: DataView, p: number): number {
  for (let i = debut; i < fin; i++) {
    const v = liste[i]! & 255;
    vue.setUint32(p, DEBUT_LIGNE, true);
    vue.setUint32(p + 4, SUITE_LIGNE[v]!, true);
    sortie[p + 8] = 44;
    p += LONGUEUR_LIGNE[v]!;
  }
  return p;
}

/**
 * Writes the lines of a byte list ("\n    <value>," each, the last comma included) at the start of
 * `sortie`, which must have room for LIGNE_MAX bytes per value and 16 spare; returns their length.
 */
export function ecrireLignesDans(liste: ArrayLike<number>, sortie: Uint8Array): number {
  return ecrireLignes(liste, 0, liste.length, sortie, new DataView(sortie.buffer, sortie.byteOffset, sortie.byteLength), 0);
}

/** Room for the lines of `n` byte values (see ecrireLignesDans). */
export function tailleLignes(n: number): number {
  return n * LIGNE_MAX + MARGE_MORCEAU;
}

/** The file's exact length in bytes, its lists' lines counted from the same table. */
function longueurEnveloppe(tete: number, listes: readonly [string, ArrayLike<number>][]): number {
  let n = tete + 1;
  for (const [cle, liste] of listes) {
    n += `  "${cle}": [`.length + (liste.length > 0 ? 3 - 1 : 0) + 3;
    for (let i = 0; i < liste.length; i++) n += LONGUEUR_LIGNE[liste[i]! & 255]!;
  }
  return n - 1;
}

function texteTete(e: Enveloppe | EnveloppeOctets): string {
  return `{\n  "version": ${JSON.stringify(e.version)},\n  "algorithme": ${JSON.stringify(e.algorithme)},\n  "kdf": ${JSON.stringify(e.kdf)},\n  "iterations": ${JSON.stringify(e.iterations)},\n`;
}

/**
 * The envelope as the file stores it, in UTF-8: the text JSON.stringify(enveloppe, null, 2) would
 * give. By default one buffer of the exact length (every new large buffer counts against the
 * page's memory); tests ask for chunks of about `tailleMorceau` bytes.
 */
export function morceauxEnveloppe(e: Enveloppe | EnveloppeOctets, tailleMorceau?: number): Uint8Array[] {
  const tete = new TextEncoder().encode(texteTete(e));
  const listes: [string, ArrayLike<number>][] = [['sel', e.sel], ['iv', e.iv], ['donnees', e.donnees]];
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
    for (let i = 0; i < n; ) {
      if (p >= taille) vider();
      // As many lines as surely fit before the chunk's nominal end (the last may run into the spare).
      const fin = Math.min(n, i + Math.max(1, Math.ceil((taille - p) / LIGNE_MAX)));
      p = ecrireLignes(liste, i, fin, octets, vue, p);
      i = fin;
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
  return concatenerMorceaux(morceauxEnveloppe(e));
}

/** Chunks of a file in one array (the chunk itself when there is one). */
export function concatenerMorceaux(morceaux: readonly Uint8Array[]): Uint8Array {
  if (morceaux.length === 1) return morceaux[0]!;
  const sortie = new Uint8Array(morceaux.reduce((t, m) => t + m.length, 0));
  let p = 0;
  for (const m of morceaux) {
    sortie.set(m, p);
    p += m.length;
  }
  return sortie;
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

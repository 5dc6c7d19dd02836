// The backup file's envelope as the file stores it: JSON with two-space indentation and one number
// per line, which turns a 36 MB ciphertext into a 308 MB file of 36 million short lines. It is
// written straight into bytes (never one string), a few megabytes at a time into the same few
// buffers while the save takes each piece in turn, so the whole file is never held in memory; the
// pieces' lines are written on every processor at once: the page's thread and workers.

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
const LIGNE_MAX = 9;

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

/** How long a worker may take over its piece: a fraction of a second's work on a slow machine, many times over. */
const DELAI_TRAVAILLEUR_MS = 120_000;

/** A piece's lines as a worker gives them back, with the two buffers it was handed. */
export interface LignesEcrites {
  entree: Uint8Array;
  sortie: ArrayBuffer;
  longueur: number;
}

/** Workers that write the lines of byte lists; each takes one request at a time. */
export interface TravailleursLignes {
  readonly nombre: number;
  /**
   * Writes the lines of `entree` at the start of `sortie` (room as tailleLignes gives). Both
   * buffers are handed over and come back with the answer, to be used again.
   */
  lignes(rang: number, entree: Uint8Array, sortie: ArrayBuffer): Promise<LignesEcrites>;
  fermer(): void;
}

/**
 * Workers for the lines of a large ciphertext, one per processor beyond the page's own, started
 * early so that they are ready when the ciphertext is; none where the page cannot have workers.
 */
export function demarrerTravailleursLignes(): TravailleursLignes {
  const processeurs = typeof navigator === 'undefined' ? 1 : Math.min(4, Math.max(1, navigator.hardwareConcurrency || 1));
  interface Travailleur {
    worker: Worker;
    /** Set once the worker failed (its script did not load, or it threw): it is asked nothing more. */
    panne: boolean;
    enCours: { resoudre: (lignes: LignesEcrites) => void; rejeter: (e: Error) => void } | null;
  }
  const travailleurs: Travailleur[] = [];
  const tomber = (t: Travailleur) => {
    t.panne = true;
    t.enCours?.rejeter(new Error('lignes'));
    t.enCours = null;
  };
  if (typeof Worker !== 'undefined') {
    try {
      for (let i = 1; i < processeurs; i++) {
        const t: Travailleur = { worker: new Worker(new URL('./lignes.worker.ts', import.meta.url), { type: 'module' }), panne: false, enCours: null };
        // A script that does not load fails now, before any request: remembered, not lost.
        t.worker.onerror = () => tomber(t);
        t.worker.onmessageerror = () => tomber(t);
        t.worker.onmessage = (m: MessageEvent<unknown>) => {
          const enCours = t.enCours;
          t.enCours = null;
          const r = m.data as Partial<LignesEcrites> | null;
          if (r && r.entree instanceof Uint8Array && r.sortie instanceof ArrayBuffer && typeof r.longueur === 'number') enCours?.resoudre(r as LignesEcrites);
          else enCours?.rejeter(new Error('lignes'));
        };
        travailleurs.push(t);
      }
    } catch {
      // A page that may not start workers writes every line itself.
    }
  }
  return {
    nombre: travailleurs.length,
    lignes: (rang, entree, sortie) =>
      new Promise((resoudre, rejeter) => {
        const t = travailleurs[rang]!;
        if (t.panne || t.enCours) {
          rejeter(new Error('lignes'));
          return;
        }
        // A worker that never answers (killed for memory, say) must not hold the export forever:
        // the page then writes the piece itself.
        const delai = setTimeout(() => tomber(t), DELAI_TRAVAILLEUR_MS);
        t.enCours = {
          resoudre: (lignes) => {
            clearTimeout(delai);
            resoudre(lignes);
          },
          rejeter: (erreur) => {
            clearTimeout(delai);
            rejeter(erreur);
          },
        };
        t.worker.postMessage({ entree, sortie }, [entree.buffer, sortie]);
      }),
    fermer: () =>
      travailleurs.forEach((t) => {
        tomber(t);
        t.worker.terminate();
      }),
  };
}

/** Ciphertext bytes per piece: their lines, at most LIGNE_MAX bytes each, fit in 8 MiB. */
export const OCTETS_PAR_PIECE = Math.floor((8 * 1024 * 1024 - MARGE_MORCEAU) / LIGNE_MAX);

/**
 * The envelope file's bytes, piece after piece, as morceauxEnveloppe writes them: the head, then
 * the ciphertext's lines in pieces of about 8 MiB, then the end. A piece is only valid until the
 * next one is asked for: the same few buffers are written over and over, so a file of hundreds of
 * megabytes takes a few tens of them. The pieces of one round are written at once, the first by the
 * page and one by each worker; a worker that fails leaves its piece to the page.
 */
export async function* piecesEnveloppe(e: EnveloppeOctets, travailleurs: TravailleursLignes, octetsParPiece = OCTETS_PAR_PIECE): AsyncGenerator<Uint8Array, void, undefined> {
  const donnees = e.donnees instanceof Uint8Array ? e.donnees : Uint8Array.from(e.donnees);
  if (donnees.length === 0) {
    yield* morceauxEnveloppe(e);
    return;
  }
  // The head, the salt and the IV up to the opening of the ciphertext's list: the envelope of an
  // empty ciphertext without its closing "]\n}".
  const [vide] = morceauxEnveloppe({ ...e, donnees: [] });
  yield vide!.subarray(0, vide!.length - 3);
  const n = donnees.length;
  const pieces = Math.ceil(n / octetsParPiece);
  const fils = travailleurs.nombre + 1;
  const sorties: ArrayBuffer[] = [];
  const entrees: ArrayBuffer[] = [];
  // A small backup's pieces are small too.
  const taillePiece = Math.min(n, octetsParPiece);
  const nouvelleSortie = () => new ArrayBuffer(tailleLignes(taillePiece));
  const part = (k: number) => donnees.subarray(k * octetsParPiece, Math.min(n, (k + 1) * octetsParPiece));
  const ecrireIci = (k: number, sortie = sorties.pop() ?? nouvelleSortie()): LignesEcrites => ({
    entree: part(k),
    sortie,
    longueur: ecrireLignesDans(part(k), new Uint8Array(sortie)),
  });
  for (let premiere = 0; premiere < pieces; premiere += fils) {
    const derniere = Math.min(pieces, premiere + fils);
    // The workers' pieces first, so that they write while the page writes its own.
    const demandes: Promise<LignesEcrites>[] = [];
    for (let k = premiere + 1; k < derniere; k++) {
      const source = part(k);
      const entree = new Uint8Array(entrees.pop() ?? new ArrayBuffer(taillePiece), 0, source.length);
      entree.set(source);
      const sortie = sorties.pop() ?? nouvelleSortie();
      demandes.push(
        travailleurs.lignes(k - premiere - 1, entree, sortie).then(
          (r) => {
            entrees.push(r.entree.buffer as ArrayBuffer);
            return r;
          },
          () => {
            // Buffers that were never handed over are still the page's.
            if (entree.byteLength > 0) entrees.push(entree.buffer as ArrayBuffer);
            return ecrireIci(k, sortie.byteLength > 0 ? sortie : undefined);
          },
        ),
      );
    }
    const ecrites = [ecrireIci(premiere), ...demandes];
    for (let i = 0; i < ecrites.length; i++) {
      const r = await ecrites[i]!;
      const k = premiere + i;
      // No comma after the last value.
      yield new Uint8Array(r.sortie, 0, k === pieces - 1 ? r.longueur - 1 : r.longueur);
      sorties.push(r.sortie);
    }
  }
  yield new TextEncoder().encode('\n  ]\n}');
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

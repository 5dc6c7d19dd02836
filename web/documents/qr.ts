// A self-contained QR code generator for short texts (join links): byte mode, error correction
// level L, versions 1 to 8, always mask pattern 000, drawn as one SVG path. It needs no library
// and no network, and is cheap enough to run on every redraw of the screen that shows it.

/** Parameters of versions 1 to 8 at level L: data codewords, EC codewords per block, blocks, alignment centres. */
const VERSIONS: readonly { donnees: number; correction: number; blocs: number; alignement: readonly number[] }[] = [
  { donnees: 19, correction: 7, blocs: 1, alignement: [] },
  { donnees: 34, correction: 10, blocs: 1, alignement: [6, 18] },
  { donnees: 55, correction: 15, blocs: 1, alignement: [6, 22] },
  { donnees: 80, correction: 20, blocs: 1, alignement: [6, 26] },
  { donnees: 108, correction: 26, blocs: 1, alignement: [6, 30] },
  { donnees: 136, correction: 18, blocs: 2, alignement: [6, 34] },
  { donnees: 156, correction: 20, blocs: 2, alignement: [6, 22, 38] },
  { donnees: 194, correction: 24, blocs: 2, alignement: [6, 24, 42] },
];

/** Bytes a version can carry: its data codewords less the mode indicator and the byte count. */
export const CAPACITE_MAX = VERSIONS[VERSIONS.length - 1]!.donnees - 2;
/** Format information of level L with mask 000, already masked as the standard asks. */
const FORMAT_L_MASQUE_0 = 0x77c4;
const INFORMATION_VERSION: Readonly<Record<number, number>> = { 7: 0x07c94, 8: 0x085bc };

// GF(256) over x^8 + x^4 + x^3 + x^2 + 1, computed once when the page loads and only read afterwards.
const EXP = new Uint8Array(512);
const LOG = new Uint8Array(256);
{
  let x = 1;
  for (let i = 0; i < 255; i++) {
    EXP[i] = x;
    LOG[x] = i;
    x <<= 1;
    if (x & 0x100) x ^= 0x11d;
  }
  for (let i = 255; i < 512; i++) EXP[i] = EXP[i - 255]!;
}

function multiplier(a: number, b: number): number {
  return a === 0 || b === 0 ? 0 : EXP[LOG[a]! + LOG[b]!]!;
}

/** Generator polynomials (x − α⁰)…(x − α^(n−1)), highest degree first without its leading 1, by degree. */
const GENERATEURS = new Map<number, Uint8Array>();
function generateur(n: number): Uint8Array {
  let g = GENERATEURS.get(n);
  if (g) return g;
  g = new Uint8Array(n);
  g[n - 1] = 1;
  let racine = 1;
  for (let i = 0; i < n; i++) {
    // Multiply by (x − α^i); over GF(256) minus is plus.
    for (let j = 0; j < n; j++) {
      g[j] = multiplier(g[j]!, racine) ^ (j + 1 < n ? g[j + 1]! : 0);
    }
    racine = multiplier(racine, 2);
  }
  GENERATEURS.set(n, g);
  return g;
}

/** Reed–Solomon remainder of a block of data codewords. */
function correction(bloc: Uint8Array, n: number): Uint8Array {
  const g = generateur(n);
  const reste = new Uint8Array(n);
  for (const octet of bloc) {
    const facteur = octet ^ reste[0]!;
    reste.copyWithin(0, 1);
    reste[n - 1] = 0;
    for (let j = 0; j < n; j++) reste[j]! ^= multiplier(g[j]!, facteur);
  }
  return reste;
}

/** Mode, count, bytes, terminator and padding, as the data codewords of a version. */
function motsDeDonnees(octets: Uint8Array, nombre: number): Uint8Array {
  const mots = new Uint8Array(nombre);
  let bit = 0;
  const ecrire = (valeur: number, longueur: number) => {
    for (let i = longueur - 1; i >= 0; i--, bit++) {
      if ((valeur >>> i) & 1) mots[bit >>> 3]! |= 0x80 >>> (bit & 7);
    }
  };
  ecrire(0b0100, 4);
  ecrire(octets.length, 8);
  for (const o of octets) ecrire(o, 8);
  // Up to four 0 bits of terminator, then 0 bits to the byte boundary: both are already zero.
  bit = Math.min(bit + 4, nombre * 8);
  let position = Math.ceil(bit / 8);
  for (let bourrage = 0xec; position < nombre; position++, bourrage ^= 0xec ^ 0x11) mots[position] = bourrage;
  return mots;
}

/** Data codewords interleaved across the blocks, then the EC codewords the same way. */
function sequenceFinale(donnees: Uint8Array, version: (typeof VERSIONS)[number]): Uint8Array {
  const longueur = donnees.length / version.blocs;
  const blocs: Uint8Array[] = [];
  const corrections: Uint8Array[] = [];
  for (let b = 0; b < version.blocs; b++) {
    const bloc = donnees.subarray(b * longueur, (b + 1) * longueur);
    blocs.push(bloc);
    corrections.push(correction(bloc, version.correction));
  }
  const sortie = new Uint8Array(donnees.length + version.correction * version.blocs);
  let k = 0;
  for (let i = 0; i < longueur; i++) for (const bloc of blocs) sortie[k++] = bloc[i]!;
  for (let i = 0; i < version.correction; i++) for (const c of corrections) sortie[k++] = c[i]!;
  return sortie;
}

export interface SymboleQr {
  version: number;
  taille: number;
  /** Row-major, 1 for a dark module. */
  modules: Uint8Array;
  /** The bytes actually encoded (at most 192). */
  octets: Uint8Array;
}

const encodeur = new TextEncoder();

/** The QR symbol of a text: the smallest version that holds its UTF-8 bytes, else version 8 with the first 192. */
export function symboleQr(texte: string): SymboleQr {
  const tous = encodeur.encode(texte);
  const octets = tous.subarray(0, CAPACITE_MAX);
  const numero = VERSIONS.findIndex((v) => v.donnees - 2 >= octets.length) + 1;
  const version = VERSIONS[numero - 1]!;
  const taille = 17 + 4 * numero;
  const modules = new Uint8Array(taille * taille);
  const fonction = new Uint8Array(taille * taille);
  const poser = (r: number, c: number, sombre: boolean) => {
    modules[r * taille + c] = sombre ? 1 : 0;
    fonction[r * taille + c] = 1;
  };

  // Finder patterns with their light separators, clipped at the symbol's edges.
  for (const [r0, c0] of [[0, 0], [0, taille - 7], [taille - 7, 0]] as const) {
    for (let dr = -1; dr <= 7; dr++) {
      for (let dc = -1; dc <= 7; dc++) {
        const r = r0 + dr;
        const c = c0 + dc;
        if (r < 0 || r >= taille || c < 0 || c >= taille) continue;
        const d = Math.max(Math.abs(dr - 3), Math.abs(dc - 3));
        poser(r, c, d !== 2 && d !== 4);
      }
    }
  }
  // Timing patterns between the finders.
  for (let i = 8; i < taille - 8; i++) {
    poser(6, i, i % 2 === 0);
    poser(i, 6, i % 2 === 0);
  }
  // Alignment patterns, except on the three finder corners.
  const centres = version.alignement;
  const dernier = centres.length - 1;
  for (let a = 0; a <= dernier; a++) {
    for (let b = 0; b <= dernier; b++) {
      if ((a === 0 && b === 0) || (a === 0 && b === dernier) || (a === dernier && b === 0)) continue;
      for (let dr = -2; dr <= 2; dr++) {
        for (let dc = -2; dc <= 2; dc++) poser(centres[a]! + dr, centres[b]! + dc, Math.max(Math.abs(dr), Math.abs(dc)) !== 1);
      }
    }
  }
  // Format information (both copies) and the dark module.
  for (let i = 0; i < 15; i++) {
    const sombre = ((FORMAT_L_MASQUE_0 >>> i) & 1) === 1;
    if (i < 6) poser(i, 8, sombre);
    else if (i < 8) poser(i + 1, 8, sombre);
    else poser(taille - 15 + i, 8, sombre);
    if (i < 8) poser(8, taille - 1 - i, sombre);
    else if (i === 8) poser(8, 7, sombre);
    else poser(8, 14 - i, sombre);
  }
  poser(taille - 8, 8, true);
  // Version information of versions 7 and 8, next to the top-right and bottom-left finders.
  const infoVersion = INFORMATION_VERSION[numero];
  if (infoVersion !== undefined) {
    for (let i = 0; i < 18; i++) {
      const sombre = ((infoVersion >>> i) & 1) === 1;
      poser(Math.floor(i / 3), taille - 11 + (i % 3), sombre);
      poser(taille - 11 + (i % 3), Math.floor(i / 3), sombre);
    }
  }

  // Codewords in the zigzag, skipping the timing column; masked with pattern 000 as they go.
  const sequence = sequenceFinale(motsDeDonnees(octets, version.donnees), version);
  const totalBits = sequence.length * 8;
  let bit = 0;
  for (let droite = taille - 1; droite >= 1; droite -= 2) {
    if (droite === 6) droite = 5;
    const montant = ((droite + 1) & 2) === 0;
    for (let v = 0; v < taille; v++) {
      const r = montant ? taille - 1 - v : v;
      for (let j = 0; j < 2; j++) {
        const c = droite - j;
        const i = r * taille + c;
        if (fonction[i]) continue;
        let sombre = 0;
        if (bit < totalBits) {
          sombre = (sequence[bit >>> 3]! >>> (7 - (bit & 7))) & 1;
          bit++;
        }
        modules[i] = (r + c) % 2 === 0 ? sombre ^ 1 : sombre;
      }
    }
  }
  return { version: numero, taille, modules, octets };
}

/** The SVG text of a symbol: 4 modules of quiet zone, a white background and one dark path. */
export function svgQr(symbole: SymboleQr, taillePx: number): string {
  const { taille, modules } = symbole;
  const w = taille + 8;
  const morceaux: string[] = [];
  for (let r = 0; r < taille; r++) {
    for (let c = 0; c < taille; c++) if (modules[r * taille + c]) morceaux.push(`M${c + 4},${r + 4}h1v1h-1z`);
  }
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${taillePx}" height="${taillePx}" viewBox="0 0 ${w} ${w}">` +
    `<rect width="100%" height="100%" fill="#FFFFFF"/><path fill="#111318" d="${morceaux.join('')}"/></svg>`
  );
}

/** The QR code of a text as an SVG image in a data URL. Over-long texts are cut at 192 bytes, never refused. */
export function qrCodeSvg(texte: string, taillePx = 220): string {
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svgQr(symboleQr(texte), taillePx))}`;
}

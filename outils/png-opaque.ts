// An RGBA PNG made opaque over a background colour and written back as an RGB PNG. The PDF
// generator copies the compressed data of an opaque PNG as it is, but must decode every pixel of
// a PNG with an alpha channel to split it into a soft mask, at each document.
import { deflateSync, inflateSync } from 'node:zlib';

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

const TABLE_CRC = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(octets: Buffer): number {
  let c = 0xffffffff;
  for (const o of octets) c = TABLE_CRC[(c ^ o) & 0xff]! ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function morceau(type: string, donnees: Buffer): Buffer {
  const tete = Buffer.alloc(8);
  tete.writeUInt32BE(donnees.length, 0);
  tete.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([tete.subarray(4), donnees])), 0);
  return Buffer.concat([tete, donnees, crc]);
}

function paeth(a: number, b: number, c: number): number {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

/** Undoes the per-row filters of 8-bit RGBA image data: the raw pixels, row after row. */
function defiltrer(donnees: Buffer, largeur: number, hauteur: number): Buffer {
  const ligne = largeur * 4;
  const pixels = Buffer.alloc(ligne * hauteur);
  for (let y = 0; y < hauteur; y++) {
    const filtre = donnees[y * (ligne + 1)]!;
    const source = y * (ligne + 1) + 1;
    const debut = y * ligne;
    for (let x = 0; x < ligne; x++) {
      const brut = donnees[source + x]!;
      const a = x >= 4 ? pixels[debut + x - 4]! : 0;
      const b = y > 0 ? pixels[debut - ligne + x]! : 0;
      const c = x >= 4 && y > 0 ? pixels[debut - ligne + x - 4]! : 0;
      const predit = filtre === 0 ? 0 : filtre === 1 ? a : filtre === 2 ? b : filtre === 3 ? (a + b) >> 1 : paeth(a, b, c);
      pixels[debut + x] = (brut + predit) & 0xff;
    }
  }
  return pixels;
}

/** `png`, an 8-bit RGBA non-interlaced PNG, composited over `fond` and written as 8-bit RGB. */
export function pngOpaque(png: Buffer, fond: readonly [number, number, number] = [255, 255, 255]): Buffer {
  if (!png.subarray(0, 8).equals(SIGNATURE)) throw new Error('Pas une image PNG.');
  let position = 8;
  let entete: Buffer | null = null;
  const donnees: Buffer[] = [];
  while (position < png.length) {
    const longueur = png.readUInt32BE(position);
    const type = png.toString('latin1', position + 4, position + 8);
    const contenu = png.subarray(position + 8, position + 8 + longueur);
    if (type === 'IHDR') entete = contenu;
    if (type === 'IDAT') donnees.push(contenu);
    position += 12 + longueur;
  }
  if (!entete) throw new Error('PNG sans en-tête.');
  const largeur = entete.readUInt32BE(0);
  const hauteur = entete.readUInt32BE(4);
  if (entete[8] !== 8 || entete[9] !== 6 || entete[12] !== 0) throw new Error('PNG RGBA 8 bits non entrelacé attendu.');
  const rgba = defiltrer(inflateSync(Buffer.concat(donnees)), largeur, hauteur);
  // Rows of RGB pixels, each after a "no filter" byte; deflate does the compressing.
  const rgb = Buffer.alloc((largeur * 3 + 1) * hauteur);
  for (let y = 0; y < hauteur; y++) {
    for (let x = 0; x < largeur; x++) {
      const s = (y * largeur + x) * 4;
      const d = y * (largeur * 3 + 1) + 1 + x * 3;
      const alpha = rgba[s + 3]! / 255;
      for (let k = 0; k < 3; k++) rgb[d + k] = Math.round(rgba[s + k]! * alpha + fond[k]! * (1 - alpha));
    }
  }
  const ihdr = Buffer.from(entete);
  ihdr[9] = 2;
  return Buffer.concat([SIGNATURE, morceau('IHDR', ihdr), morceau('IDAT', deflateSync(rgb, { level: 9 })), morceau('IEND', Buffer.alloc(0))]);
}

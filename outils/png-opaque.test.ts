// The opaque rendition of our drawings, read back by the same renderer's tools: size, colour
// type and pixels composited over white.
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { pngOpaque } from './png-opaque';
import { rendrePngTailleDessin } from './vite-actifs';

const dossier = mkdtempSync(join(tmpdir(), 'korvel-png-'));

/** A PNG drawn over white by the renderer, through an SVG that embeds it: equal outputs, equal pixels. */
function pixelsRgb(png: Buffer, largeur: number, hauteur: number): Buffer {
  const svg = join(dossier, 'enveloppe.svg');
  writeFileSync(
    svg,
    `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="${largeur}" height="${hauteur}"><rect width="100%" height="100%" fill="#ffffff"/><image width="${largeur}" height="${hauteur}" xlink:href="data:image/png;base64,${png.toString('base64')}"/></svg>`,
  );
  return rendrePngTailleDessin(svg);
}

describe('PNG opaque', () => {
  const dessin = join(dossier, 'dessin.svg');
  writeFileSync(
    dessin,
    '<svg xmlns="http://www.w3.org/2000/svg" width="37" height="23"><circle cx="12" cy="11" r="9" fill="#1D3F91" fill-opacity="0.5"/><path d="M2 20 C 15 0 25 30 35 4" stroke="#E8A808" stroke-width="3" fill="none"/></svg>',
  );
  const rgba = rendrePngTailleDessin(dessin);
  const opaque = pngOpaque(rgba);

  it('garde la taille et passe en RGB 8 bits', () => {
    expect(opaque.readUInt32BE(16)).toBe(37);
    expect(opaque.readUInt32BE(20)).toBe(23);
    expect([opaque[24], opaque[25]]).toEqual([8, 2]);
  });

  it('donne les mêmes pixels que le dessin posé sur du blanc', () => {
    // Both go through the renderer again; equal renditions mean equal pixels.
    expect(pixelsRgb(opaque, 37, 23).equals(pixelsRgb(rgba, 37, 23))).toBe(true);
  });

  it('refuse ce qui n’est pas un PNG', () => {
    expect(() => pngOpaque(Buffer.from('GIF89a'))).toThrow('Pas une image PNG.');
  });
});

// The QR codes are read back by a real decoder (the SVG drawn by librsvg, decoded by zbar) and
// compared module for module with an independent encoder forced to the same choices, so that a
// placement or masking slip shows even where a decoder's error correction would forgive it.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import QRCode from 'qrcode';
import { afterAll, describe, expect, it } from 'vitest';
import { CAPACITE_MAX, qrCodeSvg, svgQr, symboleQr } from './qr';

const dossier = mkdtempSync(join(tmpdir(), 'korvel-qr-'));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

/** Decodes the SVG with zbar after librsvg has drawn it at 6 pixels per module; the raw bytes. */
function decoder(svg: string, taille: number): Buffer {
  const fichierSvg = join(dossier, 'code.svg');
  const fichierPng = join(dossier, 'code.png');
  writeFileSync(fichierSvg, svg);
  const px = String((taille + 8) * 6);
  execFileSync('rsvg-convert', ['-w', px, '-h', px, '-o', fichierPng, fichierSvg], { stdio: ['ignore', 'pipe', 'pipe'] });
  // In binary mode zbar prints the decoded bytes exactly, with no character set guessed and no
  // line feed added.
  return execFileSync('zbarimg', ['--quiet', '--raw', '-Sbinary', fichierPng], { stdio: ['ignore', 'pipe', 'pipe'] });
}

const octets = (texte: string) => Buffer.from(texte, 'utf8');
const repeter = (n: number) => 'KORVEL-'.repeat(Math.ceil(n / 7)).slice(0, n);

// Texts of every version 1 to 8, the 17/18 and 192/193-byte edges, accents and the em dash
// (several bytes each), a multi-byte character cut at byte 192, and a real join link.
const CAS: readonly [string, string, number][] = [
  ['1 octet', 'A', 1],
  ['17 octets', repeter(17), 1],
  ['18 octets', repeter(18), 2],
  ['32 octets', repeter(32), 2],
  ['53 octets', repeter(53), 3],
  ['78 octets', repeter(78), 4],
  ['106 octets', repeter(106), 5],
  ['134 octets', repeter(134), 6],
  ['154 octets', repeter(154), 7],
  ['155 octets', repeter(155), 8],
  ['192 octets', repeter(192), 8],
  ['193 octets, coupé à 192', repeter(193), 8],
  ['accents et tiret cadratin', 'Équipe — Pointe-Noire, à 15 h ; reçu « oui »', 3],
  ['caractère de 2 octets coupé au 192e', `${repeter(191)}é et la suite`, 8],
  ['lien de rejoindre', 'http://192.168.1.20:47820/rejoindre-equipe?invite=004211', 4],
];

describe('QR : lu par zbar', () => {
  it.each(CAS)('%s', (_cas, texte, version) => {
    const symbole = symboleQr(texte);
    expect(symbole.version).toBe(version);
    expect(symbole.taille).toBe(17 + 4 * version);
    const attendu = octets(texte).subarray(0, CAPACITE_MAX);
    expect(Buffer.from(symbole.octets)).toEqual(attendu);
    expect(decoder(svgQr(symbole, 200), symbole.taille)).toEqual(attendu);
  });
});

describe('QR : identique, module par module, à un second encodeur', () => {
  it.each(CAS)('%s', (_cas, texte) => {
    const symbole = symboleQr(texte);
    const reference = QRCode.create([{ data: symbole.octets, mode: 'byte' }], {
      errorCorrectionLevel: 'L',
      maskPattern: 0,
      version: symbole.version,
    });
    expect(reference.version).toBe(symbole.version);
    expect(reference.modules.size).toBe(symbole.taille);
    const differences: string[] = [];
    for (let r = 0; r < symbole.taille; r++) {
      for (let c = 0; c < symbole.taille; c++) {
        if (Boolean(reference.modules.get(r, c)) !== (symbole.modules[r * symbole.taille + c] === 1)) differences.push(`${r},${c}`);
      }
    }
    expect(differences).toEqual([]);
  });
});

describe('QR : image SVG', () => {
  it('17 octets : version 1, boîte de 29 × 29 ; rien d’autre que le fond et un chemin', () => {
    const url = qrCodeSvg(repeter(17), 200);
    expect(url.startsWith('data:image/svg+xml;charset=utf-8,')).toBe(true);
    const svg = decodeURIComponent(url.slice('data:image/svg+xml;charset=utf-8,'.length));
    expect(svg).toMatch(
      /^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" width="200" height="200" viewBox="0 0 29 29"><rect width="100%" height="100%" fill="#FFFFFF"\/><path fill="#111318" d="(M\d+,\d+h1v1h-1z)+"\/><\/svg>$/,
    );
    // The top-left module of the finder pattern, drawn after the quiet zone, comes first.
    expect(svg).toContain('d="M4,4h1v1h-1zM5,4h1v1h-1z');
  });

  it('taille par défaut 220 px', () => {
    expect(decodeURIComponent(qrCodeSvg('A'))).toContain('width="220" height="220" viewBox="0 0 29 29"');
  });

  it('un texte trop long est coupé, jamais refusé', () => {
    expect(() => qrCodeSvg('x'.repeat(5000))).not.toThrow();
    expect(symboleQr('x'.repeat(5000)).octets.length).toBe(192);
  });
});

// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { base64VersOctets, dossierApplication, morceauxVersBase64, octetsVersBase64, texteVersBase64 } from './fichiers';

describe('conversions et dossier', () => {
  it.each([
    ['KORVEL Agence Immobilière Pro', 'KORVEL Agence Immobiliere Pro'],
    ['  Évolution & Cie / Brazzaville ', 'Evolution  Cie  Brazzaville'],
    ['***', 'KORVEL'],
  ])('dossier de %s', (nom, attendu) => expect(dossierApplication(nom)).toBe(attendu));

  it('encode le texte en UTF-8 et les gros contenus par tranches', () => {
    expect(texteVersBase64('Reçu 5 000 FCFA')).toBe(Buffer.from('Reçu 5 000 FCFA').toString('base64'));
    const gros = new Uint8Array(100_000).map((_, i) => (i * 7) % 256);
    const base64 = octetsVersBase64(gros);
    expect(base64).toBe(Buffer.from(gros).toString('base64'));
    expect(base64VersOctets(base64)).toEqual(gros);
  });
});

describe('octetsVersBase64', () => {
  it.each([0, 1, 2, 3, 4, 5, 6, 7, 100, 60001])('matches Node for %i random bytes', (n) => {
    const octets = crypto.getRandomValues(new Uint8Array(n));
    expect(octetsVersBase64(octets)).toBe(Buffer.from(octets).toString('base64'));
  });
});

describe('morceauxVersBase64', () => {
  it.each([
    ['no chunk', []],
    ['empty chunks', [0, 0]],
    ['one byte per chunk', [1, 1, 1, 1, 1, 1, 1]],
    ['pairs across triples', [2, 2, 2, 2, 1]],
    ['uneven chunks with empty ones between', [5, 0, 7, 1, 0, 11, 2]],
    ['large chunks', [30001, 29999, 3, 4]],
  ])('matches Node over the concatenation: %s', (_nom, tailles: number[]) => {
    const morceaux = tailles.map((n) => crypto.getRandomValues(new Uint8Array(n)));
    expect(morceauxVersBase64(morceaux)).toBe(Buffer.concat(morceaux).toString('base64'));
  });
});

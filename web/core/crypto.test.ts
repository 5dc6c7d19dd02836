import { webcrypto } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { nouvelUuid, sha256_hex, sha256HexSynchrone, uuidDepuisOctets, type PlateformeCrypto } from './crypto';

// A page over plain http on the LAN: random bytes only, no randomUUID and no subtle.
const nonSecurise: PlateformeCrypto = {
  getRandomValues: (t) => {
    webcrypto.getRandomValues(t as unknown as Uint8Array);
    return t;
  },
};
const securise = webcrypto as unknown as PlateformeCrypto;
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('sha256_hex', () => {
  it.each([
    ['', 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855'],
    ['abc', 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad'],
    ['Journal d\u2019audit chaîné — Brazzaville 250\u00a0000 FCFA', null],
    ['x'.repeat(1000), null],
    ['\ud800 surrogate seul', null],
  ])('gives the same digest with and without Web Crypto for %j', async (texte, attendu) => {
    const [avec, sans, synchrone] = [await sha256_hex(texte, securise), await sha256_hex(texte, nonSecurise), sha256HexSynchrone(texte)];
    expect(avec).toMatch(/^[0-9a-f]{64}$/);
    expect(sans).toBe(avec);
    expect(synchrone).toBe(avec);
    if (attendu) expect(avec).toBe(attendu);
  });
});

describe('UUIDs', () => {
  it.each([
    ['with randomUUID', securise],
    ['with random bytes only', nonSecurise],
  ])('are lowercase version-4 UUIDs %s', (_nom, plateforme) => {
    const ids = Array.from({ length: 200 }, () => nouvelUuid(plateforme));
    for (const id of ids) expect(id).toMatch(UUID_V4);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it('set the version and variant bits on the bytes drawn', () => {
    expect(uuidDepuisOctets(new Uint8Array(16).fill(0xff))).toBe('ffffffff-ffff-4fff-bfff-ffffffffffff');
    expect(uuidDepuisOctets(new Uint8Array(16))).toBe('00000000-0000-4000-8000-000000000000');
  });
});

import { webcrypto } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { empreinte_pbkdf2, hexVersOctets, nouveau_sel_hex } from './empreinte';

const subtil = webcrypto.subtle as unknown as Pick<SubtleCrypto, 'importKey' | 'deriveBits'>;
const hex = (t: string) => Buffer.from(t, 'utf8').toString('hex');

describe('empreinte_pbkdf2', () => {
  // Published PBKDF2-HMAC-SHA-256 vectors (first 32 bytes), and secrets as the screens type them.
  it.each([
    ['password', hex('salt'), 1, '120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b'],
    ['password', hex('salt'), 2, 'ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43'],
    ['password', hex('salt'), 4096, 'c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a'],
    ['123456', '00112233445566778899aabbccddeeff', 1000, null],
    ['Mot de passe é', 'ffffffffffffffffffffffffffffffff', 10, null],
    [' 000000 ', '0a0b0c0d0e0f10111213141516171819', 10, null],
    ['', '00', 3, null],
    ['clé plus longue qu’un bloc de 64 octets : '.repeat(3), 'abcdef', 300, null],
    ['x'.repeat(64), '', 2, null],
    ['123456', '0102030405060708090a0b0c0d0e0f10', 600000, null],
  ])('%j avec le sel %s, %i itérations', async (secret, sel, c, attendu) => {
    const avec = await empreinte_pbkdf2(secret, sel, c, subtil);
    const sans = await empreinte_pbkdf2(secret, sel, c, null);
    expect(avec).toMatch(/^[0-9a-f]{64}$/);
    expect(sans).toBe(avec);
    if (attendu) expect(avec).toBe(attendu);
  });

  it('ne réduit pas le secret : blancs et casse comptent', async () => {
    const sel = nouveau_sel_hex();
    const [a, b, c] = await Promise.all(['Abc123', 'abc123', ' Abc123'].map((s) => empreinte_pbkdf2(s, sel, 5, subtil)));
    expect(new Set([a, b, c]).size).toBe(3);
  });

  it('donne 600 000 itérations par défaut', async () => {
    const sel = '000102030405060708090a0b0c0d0e0f';
    expect(await empreinte_pbkdf2('123456', sel)).toBe(await empreinte_pbkdf2('123456', sel, 600000, subtil));
  });
});

describe('sel et hexadécimal', () => {
  it('tire 16 octets par défaut, en 32 chiffres minuscules, jamais deux fois les mêmes', () => {
    const sels = Array.from({ length: 50 }, () => nouveau_sel_hex());
    for (const s of sels) expect(s).toMatch(/^[0-9a-f]{32}$/);
    expect(new Set(sels).size).toBe(50);
    expect(nouveau_sel_hex(4)).toMatch(/^[0-9a-f]{8}$/);
  });

  it.each([
    ['', []],
    ['00ff10', [0, 255, 16]],
    ['0A0b', [10, 11]],
  ])('lit %j', (texte, octets) => {
    expect([...hexVersOctets(texte)]).toEqual(octets);
  });

  it.each(['0', 'zz', '0g'])('refuse %j', (texte) => {
    expect(() => hexVersOctets(texte)).toThrow('Texte hexadécimal invalide.');
  });
});

// The backup file's layout: what JSON.stringify with two spaces writes, whether written in one
// buffer, in chunks, or shared between the page and workers; read back without JSON.parse.
// Also run in Chromium (web/core/vitest.chromium.config.ts), where real workers write the shares.
import { describe, expect, it } from 'vitest';
import { concatenerMorceaux, ecrireLignesDans, lireEnveloppe, morceauxEnveloppe, octetsEnveloppe, type EnveloppeOctets } from './enveloppe';
import { demarrerTravailleursLignes, piecesEnveloppe, type TravailleursLignes } from './pieces-enveloppe';

const concatener = concatenerMorceaux;
const texte = (morceaux: readonly Uint8Array[]) => new TextDecoder().decode(concatener(morceaux));
/** Equal bytes, compared without a diff of millions of numbers on failure. */
const memesOctets = (a: Uint8Array, b: Uint8Array) => a.length === b.length && a.every((v, i) => v === b[i]);
const tete = { version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations: 600000 };

/** Stand-in workers that write their pieces in the page, or fail for the ranks in `enPanne`. */
function travailleursEssai(nombre: number, enPanne: readonly number[] = []): TravailleursLignes {
  return {
    nombre,
    lignes: async (rang, entree, sortie) => {
      if (enPanne.includes(rang)) throw new Error('panne');
      return { entree, sortie, longueur: ecrireLignesDans(entree, new Uint8Array(sortie)) };
    },
    fermer: () => undefined,
  };
}

/**
 * The file's pieces as a save would take them: each copied before the next is asked for, since
 * its buffer is written again; also tells how many distinct buffers the pieces used.
 */
async function prendrePieces(e: EnveloppeOctets, travailleurs: TravailleursLignes, octetsParPiece?: number): Promise<{ octets: Uint8Array; tampons: number; pieces: number }> {
  const copies: Uint8Array[] = [];
  const tampons = new Set<ArrayBufferLike>();
  for await (const piece of piecesEnveloppe(e, travailleurs, octetsParPiece)) {
    copies.push(piece.slice());
    tampons.add(piece.buffer);
  }
  return { octets: concatener(copies), tampons: tampons.size, pieces: copies.length };
}

describe('backup envelope', () => {
  it('octetsEnveloppe writes what JSON.stringify with two spaces writes, empty lists included', () => {
    for (const env of [
      { ...tete, sel: [0, 255], iv: [7], donnees: [] },
      { version: 1, algorithme: 'A', kdf: 'K', iterations: 1, sel: [], iv: [], donnees: [1, 2, 3] },
    ]) {
      expect(new TextDecoder().decode(octetsEnveloppe(env))).toBe(JSON.stringify(env, null, 2));
    }
  });

  it.each([1, 7, 9, 16, 1000, undefined])('writes every byte value the same way in chunks of %s bytes (one chunk by default)', (taille) => {
    const tous = Array.from({ length: 600 }, (_, i) => (i * 131) % 256);
    const env = { ...tete, sel: [255, 100, 99, 10, 9, 0], iv: [5], donnees: Uint8Array.from(tous) };
    const morceaux = morceauxEnveloppe(env, taille);
    if (taille === undefined) expect(morceaux.length).toBe(1);
    else expect(morceaux.every((m) => m.length > 0 && m.length <= taille + 16)).toBe(true);
    expect(texte(morceaux)).toBe(JSON.stringify({ ...env, donnees: tous }, null, 2));
  });

  it.each([
    ['the page alone', 0, []],
    ['one worker', 1, []],
    ['three workers', 3, []],
    ['a worker that fails, whose pieces the page writes', 2, [1]],
  ] as const)('writes a large ciphertext in pieces shared between %s, to the same bytes, in a few reused buffers', async (_, nombre, enPanne) => {
    const donnees = Uint8Array.from({ length: 50_005 }, (_, i) => (i * 197 + (i >> 9)) % 256);
    const env = { ...tete, sel: [1, 2, 3], iv: [200, 10], donnees };
    const r = await prendrePieces(env, travailleursEssai(nombre, enPanne), 1000);
    expect(memesOctets(r.octets, octetsEnveloppe(env))).toBe(true);
    // The head, 51 pieces of lines, the end.
    expect(r.pieces).toBe(53);
    expect(r.tampons).toBeLessThanOrEqual(2 + 2 * (nombre + 1));
  });

  it.each([
    ['an empty ciphertext', []],
    ['one byte', [255]],
    ['exactly one piece', Array.from({ length: 1000 }, (_, i) => i % 256)],
  ])('writes %s as octetsEnveloppe does', async (_, liste) => {
    const env = { ...tete, sel: [4], iv: [], donnees: Uint8Array.from(liste) };
    expect(memesOctets((await prendrePieces(env, travailleursEssai(1), 1000)).octets, octetsEnveloppe(env))).toBe(true);
  });

  it('writes the pieces in real workers where the page has them', async () => {
    const donnees = Uint8Array.from({ length: (1 << 21) + 3 }, (_, i) => (i * 31) % 256);
    const env = { ...tete, sel: [9], iv: [8], donnees };
    const travailleurs = demarrerTravailleursLignes();
    try {
      const r = await prendrePieces(env, travailleurs, 100_000);
      expect(memesOctets(r.octets, octetsEnveloppe(env))).toBe(true);
      // Node has no web workers; Chromium gives one per processor beyond the page's own.
      expect(travailleurs.nombre).toBe(typeof Worker === 'undefined' ? 0 : Math.min(4, navigator.hardwareConcurrency) - 1);
    } finally {
      travailleurs.fermer();
    }
  });

  it.each([
    ['{"iv": [1], "donnees": [\n    0,\n    255,\n    7\n  ]}', [0, 255, 7]],
    ['{"donnees": []}', []],
    ['{"donnees":[1 , 2]}', [1, 2]],
  ])('reads the byte list of %j directly, as JSON.parse would', (texte, attendu) => {
    const lu = lireEnveloppe(texte) as { donnees: Uint8Array };
    expect(lu.donnees).toBeInstanceOf(Uint8Array);
    expect(Array.from(lu.donnees)).toEqual(attendu);
    expect(Array.from(lu.donnees)).toEqual(JSON.parse(texte).donnees);
  });
});

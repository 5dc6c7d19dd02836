// The bounds of one record (limites-enregistrement.json), as every way in applies them.
import { describe, expect, it } from 'vitest';
import fichier from './limites-enregistrement.json';
import { auPlusNiveaux, ficheDansLesLimites, nommerFiches, PROFONDEUR_MAX_FICHE, TAILLE_MAX_FICHE, TEXTE_LIMITES_FICHE } from './limites';

/** A record whose own object is level 1 and that holds `niveaux` levels in all. */
const imbriquee = (niveaux: number, feuille: unknown = 1): Record<string, unknown> => {
  let valeur: unknown = feuille;
  for (let i = 1; i < niveaux; i++) valeur = i % 2 === 0 ? [valeur] : { x: valeur };
  return { id: 'a', x: valeur };
};

/** A record whose compact JSON text is `octets` bytes long, its text made of `motif`. */
const deTaille = (octets: number, motif: string, octetsMotif: number): Record<string, unknown> => {
  const vide = JSON.stringify({ id: 'a', t: '' }).length;
  const reste = octets - vide;
  return { id: 'a', t: motif.repeat(Math.floor(reste / octetsMotif)) + 'x'.repeat(reste % octetsMotif) };
};

describe('bounds of a record', () => {
  it('come from the shared file', () => {
    expect([PROFONDEUR_MAX_FICHE, TAILLE_MAX_FICHE]).toEqual([fichier.profondeur_max, fichier.taille_max_octets]);
    expect(TEXTE_LIMITES_FICHE).toBe(`${fichier.profondeur_max} niveaux d'imbrication et ${fichier.taille_max_octets / 1024} Kio au plus`);
  });

  const M = TAILLE_MAX_FICHE;
  it.each<[string, unknown, boolean]>([
    ['a flat record', { id: 'a', montant: 5, libelle: 'Loyer', ok: true, rien: null }, true],
    ['nested to the bound', imbriquee(PROFONDEUR_MAX_FICHE), true],
    ['one level past it', imbriquee(PROFONDEUR_MAX_FICHE + 1), false],
    ['an empty object one level past it', imbriquee(PROFONDEUR_MAX_FICHE, {}), false],
    ['an empty list at the bound', imbriquee(PROFONDEUR_MAX_FICHE - 1, []), true],
    ['nested 100 000 levels', JSON.parse(`${'{"x":'.repeat(100_000)}1${'}'.repeat(100_000)}`), false],
    ['exactly the size', deTaille(M, 'x', 1), true],
    ['one byte more', deTaille(M + 1, 'x', 1), false],
    ['two-byte letters up to the size', deTaille(M, 'é', 2), true],
    ['two-byte letters one byte past it', deTaille(M + 1, 'é', 2), false],
    ['four-byte characters up to the size', deTaille(M, '😀', 4), true],
    ['escaped control characters up to the size', deTaille(M, '\u0001', 6), true],
    ['escaped control characters one byte past it', deTaille(M + 1, '\u0001', 6), false],
    ['quotes, each written as two bytes, one byte past it', deTaille(M + 1, '"', 2), false],
    ['a sparse list written as nulls', { id: 'a', l: new Array(60_000) }, false],
    ['a list longer than the size', { id: 'a', l: new Array(M + 1).fill(0) }, false],
  ])('%s', (_cas, fiche, dedans) => {
    expect(ficheDansLesLimites(fiche)).toBe(dedans);
  });

  it('counts the members a record will get when stored', () => {
    expect(ficheDansLesLimites(deTaille(M - 10, 'x', 1), 10)).toBe(true);
    expect(ficheDansLesLimites(deTaille(M - 10, 'x', 1), 11)).toBe(false);
  });

  it('nests deletion markers by the same measure', () => {
    expect([auPlusNiveaux({ id: 'a' }, 1), auPlusNiveaux({ id: { x: 1 } }, 1), auPlusNiveaux({ id: { x: 1 } }, 2)]).toEqual([true, false, true]);
  });

  it('names at most five records, each id cut to 64 characters', () => {
    const fiches = Array.from({ length: 7 }, (_, i) => ({ table: 'caisse_immo', id: i === 0 ? 'x'.repeat(100) : `r${i}` }));
    expect(nommerFiches(fiches)).toBe(`« ${'x'.repeat(64)}… » (caisse_immo), « r1 » (caisse_immo), « r2 » (caisse_immo), « r3 » (caisse_immo), « r4 » (caisse_immo), et 2 autre(s)`);
  });
});

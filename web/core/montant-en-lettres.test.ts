import { describe, expect, it } from 'vitest';
import { montantEnLettres, nombreEnLettres } from './montant-en-lettres';

// The standard forms, traditional spelling: "et" before un/onze up to soixante, the plural "s" of
// vingt and cent only when nothing follows (and never before mille), "mille" invariable.
const FORMES: readonly [number, string][] = [
  [0, 'zéro'],
  [1, 'un'],
  [2, 'deux'],
  [10, 'dix'],
  [11, 'onze'],
  [16, 'seize'],
  [17, 'dix-sept'],
  [20, 'vingt'],
  [21, 'vingt et un'],
  [22, 'vingt-deux'],
  [31, 'trente et un'],
  [61, 'soixante et un'],
  [70, 'soixante-dix'],
  [71, 'soixante et onze'],
  [72, 'soixante-douze'],
  [77, 'soixante-dix-sept'],
  [80, 'quatre-vingts'],
  [81, 'quatre-vingt-un'],
  [90, 'quatre-vingt-dix'],
  [91, 'quatre-vingt-onze'],
  [99, 'quatre-vingt-dix-neuf'],
  [100, 'cent'],
  [101, 'cent un'],
  [180, 'cent quatre-vingts'],
  [200, 'deux cents'],
  [201, 'deux cent un'],
  [280, 'deux cent quatre-vingts'],
  [1000, 'mille'],
  [1001, 'mille un'],
  [1080, 'mille quatre-vingts'],
  [2000, 'deux mille'],
  [21000, 'vingt et un mille'],
  [80000, 'quatre-vingt mille'],
  [81000, 'quatre-vingt-un mille'],
  [200000, 'deux cent mille'],
  [250000, 'deux cent cinquante mille'],
  [1000000, 'un million'],
  [1000001, 'un million un'],
  [2000000, 'deux millions'],
  [80000000, 'quatre-vingts millions'],
  [200000000, 'deux cents millions'],
  [1000000000, 'un milliard'],
  [3000000000, 'trois milliards'],
  [
    999999999999,
    'neuf cent quatre-vingt-dix-neuf milliards neuf cent quatre-vingt-dix-neuf millions neuf cent quatre-vingt-dix-neuf mille neuf cent quatre-vingt-dix-neuf',
  ],
];

describe('montants en lettres', () => {
  it.each(FORMES)('%i → %s', (n, attendu) => {
    expect(nombreEnLettres(n)).toBe(attendu);
  });

  it('suivis de « francs CFA » comme sur les documents', () => {
    expect(montantEnLettres(250000)).toBe('deux cent cinquante mille francs CFA');
  });

  it.each([-1, 1.5, 1_000_000_000_000, Number.NaN])('refuse %d plutôt que de deviner', (n) => {
    expect(() => nombreEnLettres(n)).toThrow(RangeError);
  });
});

import { describe, expect, it } from 'vitest';
import { formaterMontant, formaterNombreSaisie, lireNombreSaisi } from './montants';

const NB = '\u00a0';
const FINE = '\u202f';

describe('formaterMontant', () => {
  it.each([
    [1234567, undefined, `1${NB}234${NB}567 FCFA`],
    [-1500, undefined, `-1${NB}500 FCFA`],
    [999.5, undefined, `1${NB}000 FCFA`],
    [2.5, undefined, '3 FCFA'],
    [-2.5, undefined, '-2 FCFA'],
    [-0.4, undefined, '0 FCFA'],
    ['', undefined, '0 FCFA'],
    [undefined, undefined, '0 FCFA'],
    ['abc', undefined, '0 FCFA'],
    [Number.NaN, undefined, '0 FCFA'],
    [Number.POSITIVE_INFINITY, undefined, '0 FCFA'],
    ['250000', undefined, `250${NB}000 FCFA`],
    [100, 'CDF', '100 CDF'],
    [123, undefined, '123 FCFA'],
    [1e21, undefined, `1${NB}000${NB}000${NB}000${NB}000${NB}000${NB}000${NB}000 FCFA`],
  ])('%j with %j → %j', (valeur, devise, attendu) => {
    expect(formaterMontant(valeur, devise)).toBe(attendu);
  });
});

describe('formaterNombreSaisie', () => {
  it.each([
    [undefined, false, ''],
    ['', false, ''],
    [25000, true, '25000'],
    [25000, false, `25${FINE}000`],
    [1234567.89, false, `1${FINE}234${FINE}567`],
    [-1999.9, false, `-1${FINE}999`],
    [`25${NB}000`, false, `25${FINE}000`],
    ['1 234,7', false, `1${FINE}234`],
    ['abc', false, 'abc'],
    ['  ', false, '  '],
    [999, false, '999'],
  ])('%j (focus %s) → %j', (valeur, focus, attendu) => {
    expect(formaterNombreSaisie(valeur, 'montant', focus)).toBe(attendu);
  });
});

describe('lireNombreSaisi', () => {
  it.each([
    ['25 000', false, 25000],
    [`25${NB}000`, false, 25000],
    [`25${FINE}000`, false, 25000],
    ['12abc', false, 12],
    ['1,5', false, 15],
    ['1,5', true, 1.5],
    ['-300', false, -300],
    ['', false, ''],
    ['-', false, ''],
    ['.', true, ''],
    ['-.', true, ''],
    ['1-2', false, ''],
    ['abc', false, ''],
    ['0', false, 0],
  ])('%j (fractions %s) → %j', (texte, fractions, attendu) => {
    expect(lireNombreSaisi(texte, fractions)).toBe(attendu);
  });
});

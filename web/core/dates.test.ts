import { describe, expect, it } from 'vitest';
import { aujourdhui, cleTriDate, isoVersDate, masquerDate, validerDate, verifierDateProgressive } from './dates';

const FORMAT = 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).';
const MOIS = 'Le mois doit être compris entre 01 et 12.';
const ANNEE = "L'année doit être comprise entre 1900 et 2100.";
const JOUR = 'Le jour doit être compris entre 01 et 31.';
const inexistante = (d: string) => `La date ${d} n'existe pas dans le calendrier.`;

describe('validerDate', () => {
  it.each([
    ['29/02/2024', '2024-02-29'],
    ['29/02/2000', '2000-02-29'],
    ['  20/11/2026  ', '2026-11-20'],
    ['01/01/1900', '1900-01-01'],
    ['31/12/2100', '2100-12-31'],
  ])('%j is valid as %s', (texte, iso) => {
    expect(validerDate(texte)).toEqual({ valide: true, iso });
  });

  it.each([
    ['29/02/2026', inexistante('29/02/2026')],
    ['29/02/1900', inexistante('29/02/1900')],
    ['31/04/2026', inexistante('31/04/2026')],
    ['00/05/2026', inexistante('00/05/2026')],
    [' 31/02/2026 ', inexistante('31/02/2026')],
    ['15/00/2026', MOIS],
    ['15/13/2026', MOIS],
    ['32/13/1800', MOIS],
    ['01/01/1899', ANNEE],
    ['01/01/2101', ANNEE],
    ['1/1/2026', FORMAT],
    ['2026-11-20', FORMAT],
    ['', FORMAT],
    ['20/11/2026x', FORMAT],
    ['٢٠/١١/٢٠٢٦', FORMAT],
  ])('%j is refused with %j', (texte, message) => {
    expect(validerDate(texte)).toEqual({ valide: false, message });
  });
});

describe('isoVersDate', () => {
  it.each([
    ['2026-11-20', '20/11/2026'],
    [' 2026-11-20T09:15:02.318Z', '20/11/2026'],
    ['20/11/2026', '20/11/2026'],
    ['2026-1-20', '2026-1-20'],
    ['', ''],
  ])('%j → %j', (texte, attendu) => expect(isoVersDate(texte)).toBe(attendu));
});

describe('masquerDate', () => {
  it.each([
    ['', ''],
    ['2', '2'],
    ['20', '20'],
    ['201', '20/1'],
    ['2011', '20/11'],
    ['2011202', '20/11/202'],
    ['20112026', '20/11/2026'],
    ['31/12/20269', '31/12/2026'],
    ['2026-11-20', '20/11/2026'],
    ['ab2x0//11--2026', '20/11/2026'],
    ['999999999999', '99/99/9999'],
  ])('%j shows %j', (brut, attendu) => expect(masquerDate(brut)).toBe(attendu));
});

describe('verifierDateProgressive', () => {
  it.each([
    ['', true, { valide: false, message: 'La date est obligatoire (format JJ/MM/AAAA).' }],
    ['   ', false, { valide: true }],
    ['3', true, { valide: true }],
    ['32', true, { valide: false, message: JOUR }],
    ['00', true, { valide: false, message: JOUR }],
    ['31/1', true, { valide: true }],
    ['31/13', true, { valide: false, message: MOIS }],
    ['31/00/2', true, { valide: false, message: MOIS }],
    ['31/04/202', true, { valide: true }],
    ['31/04/2026', true, { valide: false, message: inexistante('31/04/2026') }],
    ['01/01/1899', false, { valide: false, message: ANNEE }],
    ['20/11/2026', true, { valide: true }],
  ])('%j (required %s)', (texte, obligatoire, attendu) => {
    expect(verifierDateProgressive(texte, obligatoire)).toEqual(attendu);
  });
});

describe('cleTriDate and aujourdhui', () => {
  it.each([
    ['20/11/2026', '2026-11-20'],
    ['31/02/2026', '2026-02-31'],
    ['', ''],
    ['bientôt', 'bientôt'],
  ])('sort key of %j is %j', (texte, cle) => expect(cleTriDate(texte)).toBe(cle));

  it('orders dates chronologically across years', () => {
    const dates = ['01/12/2026', '15/01/2027', '31/12/2025'];
    expect([...dates].sort((a, b) => (cleTriDate(a) < cleTriDate(b) ? -1 : 1))).toEqual(['31/12/2025', '01/12/2026', '15/01/2027']);
  });

  it('writes the local date with two-digit day and month', () => {
    expect(aujourdhui(new Date(2026, 0, 5, 23, 59))).toBe('05/01/2026');
  });
});

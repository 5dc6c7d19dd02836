import { describe, expect, it } from 'vitest';
import { civilDe, jourCivil, jourDe, texteDuJour } from './jours';

describe('jours du calendrier', () => {
  it('chaque jour de 1900 à 2100 a le numéro que lui donne Date.UTC, aller et retour', () => {
    const fautes: string[] = [];
    for (let j = Date.UTC(1900, 0, 1) / 86_400_000; j <= Date.UTC(2100, 11, 31) / 86_400_000; j++) {
      const d = new Date(j * 86_400_000);
      const attendu = { annee: d.getUTCFullYear(), mois: d.getUTCMonth() + 1, jour: d.getUTCDate() };
      const c = civilDe(j);
      if (c.annee !== attendu.annee || c.mois !== attendu.mois || c.jour !== attendu.jour || jourCivil(c.annee, c.mois, c.jour) !== j) fautes.push(texteDuJour(j));
    }
    expect(fautes).toEqual([]);
  });

  it.each([
    ['05/02/2027', '05/02/2027'],
    ['2027-02-05', '05/02/2027'],
    [' 29/02/2028 ', '29/02/2028'],
    ['29/02/2027', null],
    ['31/04/2027', null],
    ['5/2/2027', null],
    ['05-02-2027', null],
    ['aa/bb/cccc', null],
    ['01/01/1899', null],
    ['', null],
  ])('%j → %j', (texte, attendu) => {
    const j = jourDe(texte);
    expect(j === null ? null : texteDuJour(j)).toBe(attendu);
  });

  it('une valeur qui n’est pas un texte n’est pas une date', () => {
    expect([jourDe(20270205), jourDe(null), jourDe(undefined)]).toEqual([null, null, null]);
  });
});

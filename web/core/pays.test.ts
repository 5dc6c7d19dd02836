import { describe, expect, it } from 'vitest';
import { PAYS, libelleOptionPays, paysParCode, reglagesDuPays } from './pays';

describe('pays', () => {
  it.each([
    ['CG', 'République du Congo'],
    ['CD', 'République démocratique du Congo'],
    ['SN', 'Sénégal'],
    ['XX', 'République du Congo'],
    [undefined, 'République du Congo'],
    ['cg', 'République du Congo'],
  ])('code %j gives %j', (code, nom) => expect(paysParCode(code).nom).toBe(nom));

  it('lists thirteen countries, each code once, Cameroon first and DR Congo last', () => {
    expect(PAYS).toHaveLength(13);
    expect(new Set(PAYS.map((p) => p.code)).size).toBe(13);
    expect([PAYS[0]!.code, PAYS[12]!.code]).toEqual(['CM', 'CD']);
  });

  it('derives the selector text and the organisation settings of a country', () => {
    expect(libelleOptionPays(paysParCode('CG'))).toBe('République du Congo (+242 — FCFA)');
    expect(reglagesDuPays(paysParCode('CG'))).toEqual({
      paysCode: 'CG',
      devise: 'FCFA',
      mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)',
    });
    expect(reglagesDuPays(paysParCode('CD')).mentionsDroite).toBe('République démocratique du Congo\nDevise : CDF (CDF)');
  });
});

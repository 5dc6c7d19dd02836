// Automatic codes made together: the lines of one import draw differing codes.
import { describe, expect, it } from 'vitest';
import { generateurValeursAuto, valeurAuto } from './regles';

const DOS = { regle: 'code', prefixe: 'DOS' } as const;
const instant = new Date(2026, 4, 12, 9, 30, 1, 942);
const numero = String(instant.getTime()).slice(-4);

describe('automatic codes', () => {
  it('one alone is the time’s last four digits', () => {
    expect(valeurAuto(DOS, instant)).toBe(`DOS-2026-${numero}`);
  });

  it('made in the same millisecond, differ from each other and from the taken ones', () => {
    const suivant = (n: number) => String((Number(numero) + n) % 10_000).padStart(4, '0');
    const auto = generateurValeursAuto([`DOS-2026-${numero}`, `DOS-2026-${suivant(2)}`, 'DOS-2026-autre', 42, `MAN-2026-${numero}`]);
    auto.noter(`DOS-2026-${suivant(3)}`);
    const codes = Array.from({ length: 4 }, () => auto.valeur(DOS, instant));
    expect(codes).toEqual([suivant(1), suivant(4), suivant(5), suivant(6)].map((n) => `DOS-2026-${n}`));
    expect(auto.valeur({ regle: 'code', prefixe: 'MAN' }, instant)).toBe(`MAN-2026-${suivant(1)}`);
    expect(auto.valeur({ regle: 'aujourdhui' }, instant)).toBe('12/05/2026');
  });

  it('go round the four-digit numbers, then past them, each once', () => {
    const auto = generateurValeursAuto([]);
    const codes = Array.from({ length: 10_002 }, () => auto.valeur(DOS, instant));
    expect(new Set(codes).size).toBe(10_002);
    expect(codes.slice(-2)).toEqual(['DOS-2026-10000', 'DOS-2026-10001']);
    expect(codes.slice(0, -2).every((c) => /^DOS-2026-\d{4}$/.test(c))).toBe(true);
  });

  it('of another year or prefix do not count', () => {
    const auto = generateurValeursAuto([`DOS-2025-${numero}`, `CAI-2026-${numero}`]);
    expect(auto.valeur(DOS, instant)).toBe(`DOS-2026-${numero}`);
  });
});

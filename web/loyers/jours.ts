// Calendar days as integers (days since 01/01/1970), so that the rules compare and subtract days
// without building Date objects in their loops, and without any time zone: a due date is a day.
import { joursDansMois } from '../core/dates';

/** A month of a year (month 1–12). */
export interface Mois {
  annee: number;
  mois: number;
}

// Integer arithmetic on the proleptic Gregorian calendar (400-year eras of 146 097 days), so that
// indexing tens of thousands of payments builds no Date object.
export function jourCivil(annee: number, mois: number, jour: number): number {
  const a = mois <= 2 ? annee - 1 : annee;
  const ere = Math.floor(a / 400);
  const ae = a - ere * 400;
  const ja = Math.floor((153 * (mois + (mois > 2 ? -3 : 9)) + 2) / 5) + jour - 1;
  const je = ae * 365 + Math.floor(ae / 4) - Math.floor(ae / 100) + ja;
  return ere * 146097 + je - 719468;
}

export function civilDe(j: number): { annee: number; mois: number; jour: number } {
  const z = j + 719468;
  const ere = Math.floor(z / 146097);
  const je = z - ere * 146097;
  const ae = Math.floor((je - Math.floor(je / 1460) + Math.floor(je / 36524) - Math.floor(je / 146096)) / 365);
  const ja = je - (365 * ae + Math.floor(ae / 4) - Math.floor(ae / 100));
  const mp = Math.floor((5 * ja + 2) / 153);
  const mois = mp < 10 ? mp + 3 : mp - 9;
  return { annee: ae + ere * 400 + (mois <= 2 ? 1 : 0), mois, jour: ja - Math.floor((153 * mp + 2) / 5) + 1 };
}

/** The number written by the digits of `texte` from `de` to `a` (excluded), or -1 if one is not a digit. */
function chiffres(texte: string, de: number, a: number): number {
  let n = 0;
  for (let i = de; i < a; i++) {
    const c = texte.charCodeAt(i) - 48;
    if (c < 0 || c > 9) return -1;
    n = n * 10 + c;
  }
  return n;
}

/** The day number of a DD/MM/YYYY or YYYY-MM-DD text, or null when it is not a calendar day. */
export function jourDe(texte: unknown): number | null {
  if (typeof texte !== 'string') return null;
  const t = texte.length === 10 ? texte : texte.trim();
  if (t.length !== 10) return null;
  let annee: number, mois: number, jour: number;
  if (t[2] === '/' && t[5] === '/') {
    jour = chiffres(t, 0, 2);
    mois = chiffres(t, 3, 5);
    annee = chiffres(t, 6, 10);
  } else if (t[4] === '-' && t[7] === '-') {
    annee = chiffres(t, 0, 4);
    mois = chiffres(t, 5, 7);
    jour = chiffres(t, 8, 10);
  } else return null;
  if (mois < 1 || mois > 12 || annee < 1900 || annee > 2100 || jour < 1 || jour > joursDansMois(mois, annee)) return null;
  return jourCivil(annee, mois, jour);
}

/** DD/MM/YYYY of a day number. */
export function texteDuJour(j: number): string {
  const { annee, mois, jour } = civilDe(j);
  return `${String(jour).padStart(2, '0')}/${String(mois).padStart(2, '0')}/${annee}`;
}

/** The day `jour` of the month `decalage` months after (annee, mois), clamped to that month's length. */
export function jourDuMois(annee: number, mois: number, decalage: number, jour: number): number {
  const rang = annee * 12 + (mois - 1) + decalage;
  const a = Math.floor(rang / 12);
  const m = (rang % 12) + 1;
  return jourCivil(a, m, Math.min(jour, joursDansMois(m, a)));
}

export function moisDuJour(j: number): Mois {
  const { annee, mois } = civilDe(j);
  return { annee, mois };
}

/** First and last day of a month. */
export function bornesDuMois({ annee, mois }: Mois): { premier: number; dernier: number } {
  return { premier: jourCivil(annee, mois, 1), dernier: jourCivil(annee, mois, joursDansMois(mois, annee)) };
}

// Amounts are whole currency units kept as numbers; they are rounded only when shown.

const ESPACE_INSECABLE = '\u00a0';
const ESPACE_FINE_INSECABLE = '\u202f';

/** Reads a value as a number: a missing, empty or non-numeric value counts as 0. */
export function lireNombre(valeur: unknown): number {
  if (typeof valeur === 'number') return Number.isFinite(valeur) ? valeur : 0;
  if (typeof valeur === 'string' && valeur.trim() !== '') {
    const n = Number(valeur);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

function grouper(chiffres: string, separateur: string): string {
  return chiffres.replace(/\B(?=(\d{3})+(?!\d))/g, separateur);
}

/** Decimal digits of a non-negative integer, also beyond 1e21 where String() switches to exponents. */
function chiffresEntier(n: number): string {
  return n < 1e21 ? String(n) : BigInt(n).toString();
}

/** 1234567 → "1 234 567 FCFA", groups separated by no-break spaces; halves round up. */
export function formaterMontant(valeur: unknown, devise = 'FCFA'): string {
  const arrondi = Math.round(lireNombre(valeur));
  const texte = grouper(chiffresEntier(Math.abs(arrondi)), ESPACE_INSECABLE);
  return `${arrondi < 0 ? '-' : ''}${texte} ${devise}`;
}

/**
 * Text of an integer or amount input: as typed while it has focus, otherwise the integer part
 * grouped by narrow no-break spaces.
 */
export function formaterNombreSaisie(valeur: unknown, _type: string, aLeFocus: boolean): string {
  if (valeur === undefined || valeur === null || valeur === '') return '';
  const texte = String(valeur);
  if (aLeFocus) return texte;
  const nettoye = texte.replace(/\s/g, '').replace(',', '.');
  const n = nettoye === '' ? NaN : Number(nettoye);
  if (!Number.isFinite(n)) return texte;
  return `${n < 0 ? '-' : ''}${grouper(chiffresEntier(Math.trunc(Math.abs(n))), ESPACE_FINE_INSECABLE)}`;
}

/** Value of a typed integer or amount: a number, or empty text when nothing usable was typed. */
export function lireNombreSaisi(texte: string, fractions = false): number | '' {
  const nettoye = String(texte ?? '')
    .replace(/\s/g, '')
    .replace(',', '.')
    .replace(fractions ? /[^0-9.-]/g : /[^0-9-]/g, '');
  if (nettoye === '' || nettoye === '-' || nettoye === '.' || nettoye === '-.') return '';
  const n = Number(nettoye);
  return Number.isFinite(n) ? n : '';
}

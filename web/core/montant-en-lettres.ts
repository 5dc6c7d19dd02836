// Whole amounts in French words, as quittances and formal notices print them beside the figures:
// traditional spelling ("vingt et un", "quatre-vingts", "deux cents", "mille" invariable,
// "deux millions"), the one a Brazzaville reader and a court expect. The wording itself comes
// from a library whose output matched our whole table of standard forms (`montant-en-lettres.test.ts`).
import { toCardinal } from 'n2words/fr-FR';

/** The largest amount written in words: 999 999 999 999 (just under a thousand milliards). */
export const MONTANT_LETTRES_MAX = 999_999_999_999;

/** What follows the words on the documents. */
export const UNITE_LETTRES = 'francs CFA';

/** A whole number from 0 to 999 999 999 999 in words; anything else is refused, never guessed. */
export function nombreEnLettres(n: number): string {
  if (!Number.isSafeInteger(n) || n < 0 || n > MONTANT_LETTRES_MAX) {
    throw new RangeError(`Montant impossible à écrire en lettres : ${String(n)}`);
  }
  return toCardinal(n);
}

/** "deux cent cinquante mille francs CFA". */
export function montantEnLettres(n: number): string {
  return `${nombreEnLettres(n)} ${UNITE_LETTRES}`;
}

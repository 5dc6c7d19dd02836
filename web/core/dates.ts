// Dates are stored and shown as DD/MM/YYYY text; the ISO form YYYY-MM-DD only serves the native
// date picker and sorting.

export type ResultatDate = { valide: true; iso: string } | { valide: false; message: string };
export type VerificationSaisie = { valide: true } | { valide: false; message: string };

const FORME_DATE = /^(\d{2})\/(\d{2})\/(\d{4})$/;
const DEBUT_ISO = /^(\d{4})-(\d{2})-(\d{2})/;

export const MESSAGE_FORMAT_DATE = 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).';
export const MESSAGE_MOIS = 'Le mois doit être compris entre 01 et 12.';
export const MESSAGE_ANNEE = "L'année doit être comprise entre 1900 et 2100.";
export const MESSAGE_JOUR = 'Le jour doit être compris entre 01 et 31.';
export const MESSAGE_DATE_OBLIGATOIRE = 'La date est obligatoire (format JJ/MM/AAAA).';

function deuxChiffres(n: number): string {
  return String(n).padStart(2, '0');
}

/** Today's local date as DD/MM/YYYY. */
export function aujourdhui(maintenant: Date = new Date()): string {
  return `${deuxChiffres(maintenant.getDate())}/${deuxChiffres(maintenant.getMonth() + 1)}/${maintenant.getFullYear()}`;
}

/** Days in a month (1–12) of a year of the Gregorian calendar. */
export function joursDansMois(mois: number, annee: number): number {
  if (mois === 2) return (annee % 4 === 0 && annee % 100 !== 0) || annee % 400 === 0 ? 29 : 28;
  return mois === 4 || mois === 6 || mois === 9 || mois === 11 ? 30 : 31;
}

/** Checks a date text; the checks run in a fixed order, which decides the message given. */
export function validerDate(texte: string): ResultatDate {
  const saisie = String(texte ?? '').trim();
  const m = FORME_DATE.exec(saisie);
  if (!m) return { valide: false, message: MESSAGE_FORMAT_DATE };
  const [, jj, mm, aaaa] = m as unknown as [string, string, string, string];
  const jour = Number(jj);
  const mois = Number(mm);
  const annee = Number(aaaa);
  if (mois < 1 || mois > 12) return { valide: false, message: MESSAGE_MOIS };
  if (annee < 1900 || annee > 2100) return { valide: false, message: MESSAGE_ANNEE };
  if (jour < 1 || jour > joursDansMois(mois, annee)) {
    return { valide: false, message: `La date ${saisie} n'existe pas dans le calendrier.` };
  }
  return { valide: true, iso: `${aaaa}-${mm}-${jj}` };
}

/** YYYY-MM-DD… to DD/MM/YYYY (anything after the date is dropped); other text unchanged. */
export function isoVersDate(texte: string): string {
  const m = DEBUT_ISO.exec(String(texte ?? '').trim());
  return m ? `${m[3]}/${m[2]}/${m[1]}` : texte;
}

/** Masks the raw text of a date input at every change; never longer than ten characters. */
export function masquerDate(brut: string): string {
  const saisie = String(brut ?? '').trim();
  if (DEBUT_ISO.test(saisie)) return isoVersDate(saisie);
  const chiffres = saisie.replace(/\D/g, '').slice(0, 8);
  if (chiffres.length <= 2) return chiffres;
  if (chiffres.length <= 4) return `${chiffres.slice(0, 2)}/${chiffres.slice(2)}`;
  return `${chiffres.slice(0, 2)}/${chiffres.slice(2, 4)}/${chiffres.slice(4)}`;
}

/** Checks a date while it is being typed: a partial date that is right so far is valid. */
export function verifierDateProgressive(texte: string, obligatoire: boolean): VerificationSaisie {
  const saisie = String(texte ?? '').trim();
  if (saisie === '') return obligatoire ? { valide: false, message: MESSAGE_DATE_OBLIGATOIRE } : { valide: true };
  const chiffres = saisie.replace(/\D/g, '');
  if (chiffres.length >= 2) {
    const jour = Number(chiffres.slice(0, 2));
    if (jour < 1 || jour > 31) return { valide: false, message: MESSAGE_JOUR };
  }
  if (chiffres.length >= 4) {
    const mois = Number(chiffres.slice(2, 4));
    if (mois < 1 || mois > 12) return { valide: false, message: MESSAGE_MOIS };
  }
  if (saisie.length === 10) {
    const r = validerDate(saisie);
    return r.valide ? { valide: true } : r;
  }
  return { valide: true };
}

/** Sort key of a date text: its ISO form when it looks like DD/MM/YYYY, else the text itself. */
export function cleTriDate(texte: string): string {
  const m = FORME_DATE.exec(String(texte ?? ''));
  return m ? `${m[3]}-${m[2]}-${m[1]}` : String(texte ?? '');
}

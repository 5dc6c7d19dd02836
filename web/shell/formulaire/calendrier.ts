// The calendar popover of a date field, as plain data: the month shown, the grid from Monday,
// the ten-year steps and the segment of the typed date under the caret.
import { validerDate } from '../../core/dates';

export const ANNEE_MIN = 1920;
export const ANNEE_MAX = 2050;
export const MOIS = ['Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin', 'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre'];
export const JOURS_SEMAINE = ['Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di'];
/** Two touch ends closer than this make a double tap. */
export const DELAI_DOUBLE_TAP_MS = 320;

export interface MoisAffiche {
  annee: number;
  /** 0 for January. */
  mois: number;
}

/** The month of a valid date value, else today's month. */
export function moisInitial(valeur: string, maintenant: Date = new Date()): MoisAffiche {
  const r = validerDate(valeur);
  if (r.valide) return { annee: Number(r.iso.slice(0, 4)), mois: Number(r.iso.slice(5, 7)) - 1 };
  return { annee: maintenant.getFullYear(), mois: maintenant.getMonth() };
}

export function anneesProposees(): number[] {
  return Array.from({ length: ANNEE_MAX - ANNEE_MIN + 1 }, (_, i) => ANNEE_MIN + i);
}

export function reculerDixAns(annee: number): number {
  return Math.max(ANNEE_MIN, annee - 10);
}

export function avancerDixAns(annee: number): number {
  return Math.min(ANNEE_MAX, annee + 10);
}

/** The grid cells: null for the empty cells before the 1st (weeks start on Monday), then the days. */
export function grilleMois({ annee, mois }: MoisAffiche): (number | null)[] {
  const premier = new Date(annee, mois, 1);
  premier.setFullYear(annee); // years below 100 would otherwise be read as 19xx
  const decalage = (premier.getDay() + 6) % 7;
  const jours = new Date(premier.getFullYear(), mois + 1, 0);
  jours.setFullYear(annee, mois + 1, 0);
  return [...Array<null>(decalage).fill(null), ...Array.from({ length: jours.getDate() }, (_, i) => i + 1)];
}

export function texteJour(jour: number, { annee, mois }: MoisAffiche): string {
  return `${String(jour).padStart(2, '0')}/${String(mois + 1).padStart(2, '0')}/${annee}`;
}

/** The day, month or year part of a DD/MM/YYYY text under the caret, as [start, end). */
export function segmentSousCurseur(position: number): [number, number] {
  if (position <= 2) return [0, 2];
  if (position <= 5) return [3, 5];
  return [6, 10];
}

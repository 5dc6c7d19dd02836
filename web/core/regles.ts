// The named rules that module definitions use for defaults, computed fields and indicators.
import { aujourdhui } from './dates';
import type { RegleAuto, RegleCalcul, RegleIndicateur } from './definition';
import { lireNombre } from './montants';

/** The status that every amount indicator leaves out: the cash book's cancelled records (a payout cancelled). */
export const STATUT_ANNULE = 'Annulée';

/** Numbers of four digits that an automatic code draws from the time. */
const NUMEROS_CODE = 10_000;

function texteCode(prefixe: string, annee: number, numero: number): string {
  return `${prefixe}-${annee}-${String(numero).padStart(4, '0')}`;
}

/** The number of an automatic code: the last four digits of the time in milliseconds. */
function numeroDuTemps(maintenant: Date): number {
  return Number(String(maintenant.getTime()).slice(-4));
}

export function valeurAuto(regle: RegleAuto, maintenant: Date = new Date()): string {
  switch (regle.regle) {
    case 'code':
      return texteCode(regle.prefixe, maintenant.getFullYear(), numeroDuTemps(maintenant));
    case 'aujourdhui':
      return aujourdhui(maintenant);
  }
}

/** Automatic values for several new records made together (the lines of one import). */
export interface GenerateurValeursAuto {
  valeur(regle: RegleAuto, maintenant: Date): string;
  /** A code given by a record of the batch, which no automatic code may take afterwards. */
  noter(code: unknown): void;
}

/**
 * Automatic values whose codes differ from the `pris` ones and from each other: records made in
 * the same millisecond all drew the same number. A code whose number is taken moves on to the next
 * free one, round the four-digit numbers, then past them (10000, 10001, …) once all are taken.
 * Taken numbers are kept per prefix and year, and each keeps where its search stopped, so an
 * import of many lines stays linear.
 */
export function generateurValeursAuto(pris: Iterable<unknown>): GenerateurValeursAuto {
  const series = new Map<string, { numeros: Set<number>; depart: number; pas: number }>();
  // `pas` stays -1 until a search starts: it then starts from the number that was taken.
  const serie = (cle: string) => {
    let s = series.get(cle);
    if (!s) series.set(cle, (s = { numeros: new Set(), depart: 0, pas: -1 }));
    return s;
  };
  const noter = (code: unknown) => {
    if (typeof code !== 'string') return;
    // Only a text that an automatic code could be: <prefix>-<year>-<number as written here>.
    const tiret = code.lastIndexOf('-');
    const numero = Number(code.slice(tiret + 1));
    if (tiret > 0 && Number.isInteger(numero) && numero >= 0 && String(numero).padStart(4, '0') === code.slice(tiret + 1)) {
      serie(code.slice(0, tiret)).numeros.add(numero);
    }
  };
  for (const code of pris) noter(code);
  let instant: Date | null = null;
  let annee = 0;
  let numeroInstant = 0;
  const parPrefixe = new Map<string, ReturnType<typeof serie>>();
  return {
    noter,
    valeur: (regle, maintenant) => {
      if (regle.regle !== 'code') return valeurAuto(regle, maintenant);
      // The lines of a batch share their instant: its year and number are read once.
      if (maintenant !== instant) {
        instant = maintenant;
        annee = maintenant.getFullYear();
        numeroInstant = numeroDuTemps(maintenant);
        parPrefixe.clear();
      }
      let s = parPrefixe.get(regle.prefixe);
      if (!s) parPrefixe.set(regle.prefixe, (s = serie(`${regle.prefixe}-${annee}`)));
      let numero = numeroInstant;
      if (s.pas < 0) s.depart = numero;
      while (s.numeros.has(numero)) {
        s.pas = Math.max(s.pas, 0) + 1;
        numero = s.pas < NUMEROS_CODE ? (s.depart + s.pas) % NUMEROS_CODE : s.pas;
      }
      s.numeros.add(numero);
      return texteCode(regle.prefixe, annee, numero);
    },
  };
}

/** Never throws: missing, empty or non-numeric inputs count as 0. */
export function valeurCalculee(regle: RegleCalcul, valeurs: Readonly<Record<string, unknown>>): number {
  const n = (cle: string) => lireNombre(valeurs[cle]);
  switch (regle.regle) {
    case 'produit':
      return Math.max(0, n(regle.facteurs[0]) * n(regle.facteurs[1]));
    case 'resteApresVersement':
      return Math.max(0, Math.max(0, n(regle.facteurs[0]) * n(regle.facteurs[1])) - n(regle.verse));
    case 'difference':
      return n(regle.de) - n(regle.moins);
  }
}

/**
 * What one record adds to an indicator: an indicator is the sum of its records' contributions, so
 * that a list screen can keep them per record and add up only the listed ones at each keystroke.
 */
export function contributionIndicateur(regle: RegleIndicateur, e: Readonly<Record<string, unknown>>): number {
  switch (regle.regle) {
    case 'somme':
      return e['statut'] !== STATUT_ANNULE ? lireNombre(e[regle.champ]) : 0;
    case 'nombre':
      return 1;
    case 'nombreAvecStatut':
      return e['statut'] === regle.statut ? 1 : 0;
    case 'alerteStock':
      return e['statut'] === regle.statut || lireNombre(e[regle.quantite]) <= lireNombre(e[regle.seuil]) ? 1 : 0;
  }
}

export function valeurIndicateur(regle: RegleIndicateur, enregistrements: readonly Readonly<Record<string, unknown>>[]): number {
  let total = 0;
  for (const e of enregistrements) total += contributionIndicateur(regle, e);
  return total;
}

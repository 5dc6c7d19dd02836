// The dues of a lease: one per period from the start date, stepping by the frequency.
//
// - A period begins on the start date's day of the month, `k × months of the frequency` later,
//   clamped to the month's length (a lease from 31/01 has periods from 28/02, 31/03, …), each
//   counted from the start date so that clamping never drifts.
// - The due date is the first date on or after the period's first day that falls on the due day,
//   clamped to the month's length (due day 31 is 28/02 or 29/02 in February): a period is never
//   called before it begins.
// - The amount is the period's months × (the monthly rent in force on its first day + charges).
// - The last period is the one in which the exit date (or else the end date) falls, and it is due
//   whole: rent is called for a period in advance, the agency does not prorate a started period,
//   and whole FCFA amounts stay whole. No period begins after that day.
import { jourDe, jourDuMois, texteDuJour, civilDe } from './jours';
import { MOIS_PAR_PERIODE, type Bail, type Echeance } from './bail-encaissement';

interface Plan {
  bail: string;
  annee: number;
  mois: number;
  jourDebut: number;
  pas: number;
  jourEcheance: number;
  /** Last day a period may begin on (Infinity for an open-ended lease). */
  limite: number;
  loyer: number;
  charges: number;
  /** Revisions by day in force, oldest first. */
  revisions: { jour: number; loyer: number }[];
}

/** The fixed facts of a lease the periods are built from; null when its start or frequency is unusable. */
function planDuBail(bail: Bail): Plan | null {
  const debut = jourDe(bail.date_debut);
  const pas = MOIS_PAR_PERIODE[bail.frequence];
  if (debut === null || !pas) return null;
  const { annee, mois, jour } = civilDe(debut);
  let limite = Infinity;
  for (const texte of [bail.date_fin, bail.date_sortie]) {
    const j = texte ? jourDe(texte) : null;
    if (j !== null && j < limite) limite = j;
  }
  const revisions = (bail.revisions ?? [])
    .map((r) => ({ jour: jourDe(r.date_effet), loyer: r.loyer }))
    .filter((r): r is { jour: number; loyer: number } => r.jour !== null)
    .sort((a, b) => a.jour - b.jour);
  const jourEcheance = Math.min(31, Math.max(1, Math.trunc(bail.jour_echeance) || 1));
  return { bail: bail.id, annee, mois, jourDebut: jour, pas, jourEcheance, limite, loyer: bail.loyer, charges: bail.charges, revisions };
}

/** What the rules need of a period, without building an object (they walk 50 000 of them). */
export type VisiteurPeriode = (rang: number, debut: number, fin: number, jour: number, montant: number) => void;

/**
 * Visits, in order, every period that begins on or before `dernierDebut`, then `enPlus` periods
 * more (still within the lease).
 */
export function parcourirPeriodes(bail: Bail, dernierDebut: number, enPlus: number, visiter: VisiteurPeriode): void {
  const plan = planDuBail(bail);
  if (!plan) return;
  const { annee, mois, jourDebut, pas, jourEcheance, limite, revisions } = plan;
  let suivantes = enPlus;
  let revision = 0;
  let loyer = plan.loyer;
  let debut = jourDuMois(annee, mois, 0, jourDebut);
  for (let rang = 0; debut <= limite; rang++) {
    if (debut > dernierDebut) {
      if (suivantes <= 0) break;
      suivantes--;
    }
    const finSuivante = jourDuMois(annee, mois, (rang + 1) * pas, jourDebut);
    while (revision < revisions.length && revisions[revision]!.jour <= debut) loyer = revisions[revision++]!.loyer;
    let jour = jourDuMois(annee, mois, rang * pas, jourEcheance);
    if (jour < debut) jour = jourDuMois(annee, mois, rang * pas + 1, jourEcheance);
    if (jour >= finSuivante) jour = finSuivante - 1;
    visiter(rang, debut, finSuivante - 1, jour, pas * (loyer + plan.charges));
    debut = finSuivante;
  }
}

export function echeance(bail: string, rang: number, debut: number, fin: number, jour: number, montant: number): Echeance {
  return { bail, rang, debut, fin, jour, date_echeance: texteDuJour(jour), montant };
}

/** The dues of every period that begins on or before `dernierDebut`, then `enPlus` periods more. */
export function echeancesDuBail(bail: Bail, dernierDebut: number, enPlus = 0): Echeance[] {
  const echeances: Echeance[] = [];
  parcourirPeriodes(bail, dernierDebut, enPlus, (rang, debut, fin, jour, montant) => echeances.push(echeance(bail.id, rang, debut, fin, jour, montant)));
  return echeances;
}

/** The dues listed on a day: every period begun by then, and the next one ("À venir"). */
export function echeancesListees(bail: Bail, aLaDate: number): Echeance[] {
  return echeancesDuBail(bail, aLaDate, 1);
}

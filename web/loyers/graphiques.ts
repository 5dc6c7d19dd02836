// The figures behind the dashboard's charts: due and collected over 12 months, arrears by age, the
// properties occupied or vacant, and the deposits the agency holds. Each chart's table shows these
// same numbers, so the drawing and the figures never disagree.
import type { Bail, Impayes } from './bail-encaissement';
import { cautionsDuBail, type CautionsBail } from './depots';
import { finDuBail } from './echeancier';
import { serieDouzeMois, type MoisSerie } from './gerance';
import type { IndexEncaissements } from './imputation';
import { jourDe, moisDuJour } from './jours';
import type { OperationProprietaire } from './operations-proprietaires';

export interface Occupation {
  /** Properties with an active lease running on the day. */
  occupes: number;
  vacants: number;
}

export interface FiguresGraphiques {
  douzeMois: MoisSerie[];
  impayes: Impayes;
  occupation: Occupation;
  /** Summed over every lease, ended ones too: a deposit is held until it is returned. */
  depots: CautionsBail;
}

/** A lease occupies its property from its start to its last day while it is "Actif". */
function occupeLe(bail: Bail, jour: number): boolean {
  const debut = jourDe(bail.date_debut);
  if (bail.etat !== 'Actif' || debut === null || debut > jour) return false;
  const fin = finDuBail(bail);
  return fin === null || fin >= jour;
}

export function occupation(biens: Iterable<string>, baux: readonly Bail[], jour: number): Occupation {
  const occupes = new Set<string>();
  for (const b of baux) if (occupeLe(b, jour)) occupes.add(b.bien);
  let n = 0;
  let vacants = 0;
  for (const id of biens) {
    if (occupes.has(id)) n++;
    else vacants++;
  }
  return { occupes: n, vacants };
}

export function depotsDetenus(baux: readonly Bail[], index: IndexEncaissements, operations: readonly OperationProprietaire[], jour: number): CautionsBail {
  // Grouped once: each lease then reads only its own operations.
  const parBail = new Map<string, OperationProprietaire[]>();
  for (const o of operations) {
    if (!o.bail) continue;
    const liste = parBail.get(o.bail);
    if (liste) liste.push(o);
    else parBail.set(o.bail, [o]);
  }
  const total: CautionsBail = { recues: 0, restituees: 0, retenues: 0, detenu: 0 };
  for (const b of baux) {
    const c = cautionsDuBail(b, index.get(b.id), parBail.get(b.id) ?? [], jour);
    total.recues += c.recues;
    total.restituees += c.restituees;
    total.retenues += c.retenues;
    total.detenu += c.detenu;
  }
  return total;
}

export function figuresGraphiques(
  donnees: { baux: readonly Bail[]; index: IndexEncaissements; operations: readonly OperationProprietaire[]; biens: Iterable<string> },
  jour: number,
  impayes: Impayes,
): FiguresGraphiques {
  return {
    douzeMois: serieDouzeMois(donnees.baux, donnees.index, moisDuJour(jour)),
    impayes,
    occupation: occupation(donnees.biens, donnees.baux, jour),
    depots: depotsDetenus(donnees.baux, donnees.index, donnees.operations, jour),
  };
}

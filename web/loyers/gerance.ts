// The management statement (relevé de gérance) of an owner: what the agency collected for them
// over a period, its fee, the expenses it paid for them, the payouts it made, and what it still
// owes them. The statement reads the same records as the rent screens (leases, payments, owners'
// operations), so that it shows the figures every device holds, and it is never stored.
//
// The owner's account is a running balance: + rent and charges collected (validated payments of
// nature "Loyer et charges", by payment date), − the agency's fee, − expenses paid for the owner,
// − payouts made (operations not cancelled, by their date). What the balance holds on the day
// before the period is carried over. Deposits belong to the tenants: they are shown apart and
// never enter the balance.
import { parcourirPeriodes } from './echeances';
import type { EncaissementIndexe, IndexEncaissements } from './imputation';
import { bornesDuMois, jourDe, jourDuMois, moisDuJour, texteDuJour, type Mois } from './jours';
import type { Bail } from './bail-encaissement';
import { cautionsDuBail, type CautionsBail } from './depots';
import { finDuBail } from './echeancier';
import { operationComptee, SORTE_DEPENSE, SORTE_REVERSEMENT, type OperationProprietaire } from './operations-proprietaires';

export const MESSAGE_AUCUN_BAIL = "Ce propriétaire n'a aucun bail.";

/** A period of days, both ends included (day numbers, see `jours.ts`). */
export interface Periode {
  du: number;
  au: number;
}

export function periodeDuMois(mois: Mois): Periode {
  const { premier, dernier } = bornesDuMois(mois);
  return { du: premier, au: dernier };
}

export interface LigneBailReleve {
  bail: Bail;
  /** What fell due in the period (rent and charges called). */
  appele: number;
  /** Rent and charges collected in the period. */
  encaisse: number;
  /** The lease's rate, in percent. */
  taux: number;
  honoraires: number;
}

export interface BienReleve {
  /** The property's id. */
  bien: string;
  baux: LigneBailReleve[];
  encaisse: number;
  honoraires: number;
  /** Expenses of the period recorded against this property or one of its leases. */
  depenses: number;
}

export interface ReleveGerance {
  proprietaire: string;
  /** DD/MM/YYYY. */
  du: string;
  au: string;
  /** The owner has no lease: the statement says so (`message`) and every figure is 0. */
  aucunBail: boolean;
  message: string | null;
  /** What the agency owed the owner on the day before the period (negative after an advance). */
  report: number;
  biens: BienReleve[];
  appele: number;
  encaisse: number;
  honoraires: number;
  /** Expenses and payouts of the period, in date order. */
  depenses: OperationProprietaire[];
  reversements: OperationProprietaire[];
  total_depenses: number;
  total_reversements: number;
  /** The balance to pay: report + collected − fees − expenses − payouts. Negative: an advance. */
  solde: number;
  /** The deposits held on the period's last day, apart from the balance. */
  cautions: CautionsBail;
}

const AUCUN: readonly EncaissementIndexe[] = [];

/** Rent and charges collected on a lease up to a day (included). */
function encaisseJusquau(liste: readonly EncaissementIndexe[], jour: number): number {
  let total = 0;
  for (const x of liste) {
    if (x.jour > jour) break;
    if (x.compte) total += x.encaissement.montant;
  }
  return total;
}

/**
 * The agency's fee on what a lease collected from its start to a day: round(collected × rate ÷ 100).
 * A period's fee is the fee to its last day less the fee to the day before it, which is
 * round(collected in the period × rate ÷ 100) give or take the one franc of rounding, and makes
 * consecutive statements add up to the franc: the balance carried over is exactly what the
 * earlier statements left.
 */
export function honorairesCumules(bail: Pick<Bail, 'taux_honoraires'>, encaisse: number): number {
  return Math.round((encaisse * bail.taux_honoraires) / 100);
}

function jourOperation(o: OperationProprietaire): number | null {
  return jourDe(o.date);
}

function parDate(a: OperationProprietaire, b: OperationProprietaire): number {
  return (jourOperation(a) ?? 0) - (jourOperation(b) ?? 0) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);
}

function ajouterCautions(cumul: CautionsBail, ajout: CautionsBail): void {
  cumul.recues += ajout.recues;
  cumul.restituees += ajout.restituees;
  cumul.retenues += ajout.retenues;
  cumul.detenu += ajout.detenu;
}

/** Whether a lease ran for part of the period (begun by its end, not ended before its start). */
function bailCouvre(bail: Bail, periode: Periode): boolean {
  const debut = jourDe(bail.date_debut);
  const fin = finDuBail(bail);
  return debut !== null && debut <= periode.au && (fin === null || fin >= periode.du);
}

/** Rent and charges that fall due in the period. */
function appeleSur(bail: Bail, periode: Periode): number {
  let total = 0;
  parcourirPeriodes(bail, periode.au, 0, (_rang, _debut, _fin, jour, montant) => {
    if (jour >= periode.du && jour <= periode.au) total += montant;
  });
  return total;
}

/**
 * The management statement of `proprietaire` over a period. `baux` may hold every lease (the
 * owner's are picked), `index` the payments indexed by lease, `operations` every owner's operation.
 */
export function releveDeGerance(
  proprietaire: string,
  baux: readonly Bail[],
  index: IndexEncaissements,
  operations: readonly OperationProprietaire[],
  periode: Periode,
): ReleveGerance {
  const siens = baux.filter((b) => b.proprietaire === proprietaire);
  const releve: ReleveGerance = {
    proprietaire,
    du: texteDuJour(periode.du),
    au: texteDuJour(periode.au),
    aucunBail: siens.length === 0,
    message: siens.length === 0 ? MESSAGE_AUCUN_BAIL : null,
    report: 0,
    biens: [],
    appele: 0,
    encaisse: 0,
    honoraires: 0,
    depenses: [],
    reversements: [],
    total_depenses: 0,
    total_reversements: 0,
    solde: 0,
    cautions: { recues: 0, restituees: 0, retenues: 0, detenu: 0 },
  };
  const ops = operations.filter((o) => o.proprietaire === proprietaire && operationComptee(o));
  const biens = new Map<string, BienReleve>();
  const bienDuBail = new Map(siens.map((b) => [b.id, b.bien]));
  const bienDe = (bien: string) => {
    let b = biens.get(bien);
    if (!b) biens.set(bien, (b = { bien, baux: [], encaisse: 0, honoraires: 0, depenses: 0 }));
    return b;
  };
  for (const bail of siens) {
    const liste = index.get(bail.id) ?? AUCUN;
    const avant = encaisseJusquau(liste, periode.du - 1);
    const jusquau = encaisseJusquau(liste, periode.au);
    const honorairesAvant = honorairesCumules(bail, avant);
    releve.report += avant - honorairesAvant;
    ajouterCautions(releve.cautions, cautionsDuBail(bail, liste, ops, periode.au));
    const encaisse = jusquau - avant;
    if (encaisse === 0 && !bailCouvre(bail, periode)) continue;
    const ligne: LigneBailReleve = { bail, appele: appeleSur(bail, periode), encaisse, taux: bail.taux_honoraires, honoraires: honorairesCumules(bail, jusquau) - honorairesAvant };
    const bien = bienDe(bail.bien);
    bien.baux.push(ligne);
    bien.encaisse += ligne.encaisse;
    bien.honoraires += ligne.honoraires;
    releve.appele += ligne.appele;
    releve.encaisse += ligne.encaisse;
    releve.honoraires += ligne.honoraires;
  }
  for (const o of [...ops].sort(parDate)) {
    if (o.sorte !== SORTE_DEPENSE && o.sorte !== SORTE_REVERSEMENT) continue;
    const jour = jourOperation(o);
    if (jour === null || jour > periode.au) continue;
    if (jour < periode.du) {
      releve.report -= o.montant;
    } else if (o.sorte === SORTE_DEPENSE) {
      releve.depenses.push(o);
      releve.total_depenses += o.montant;
      const bien = o.bien || (o.bail ? bienDuBail.get(o.bail) : undefined);
      if (bien) bienDe(bien).depenses += o.montant;
    } else {
      releve.reversements.push(o);
      releve.total_reversements += o.montant;
    }
  }
  releve.biens = [...biens.values()].sort((a, b) => (a.bien < b.bien ? -1 : a.bien > b.bien ? 1 : 0));
  releve.solde = releve.report + releve.encaisse - releve.honoraires - releve.total_depenses - releve.total_reversements;
  return releve;
}

/**
 * What the agency may pay an owner now for a period ending on `au`: rent collected up to that day
 * less the fee on it, less every expense and payout recorded whatever its date (a payout dated
 * after the period has already taken its money, so the same period is not paid twice). Also the
 * fee still to book in the cash book: the fee on everything collected to `au` less the fees
 * booked with the payouts not cancelled.
 */
export function disponiblePourReversement(
  proprietaire: string,
  baux: readonly Bail[],
  index: IndexEncaissements,
  operations: readonly OperationProprietaire[],
  au: number,
): { disponible: number; honoraires_a_comptabiliser: number } {
  let disponible = 0;
  let honoraires = 0;
  for (const bail of baux) {
    if (bail.proprietaire !== proprietaire) continue;
    const encaisse = encaisseJusquau(index.get(bail.id) ?? AUCUN, au);
    const h = honorairesCumules(bail, encaisse);
    disponible += encaisse - h;
    honoraires += h;
  }
  for (const o of operations) {
    if (o.proprietaire !== proprietaire || !operationComptee(o)) continue;
    if (o.sorte === SORTE_DEPENSE || o.sorte === SORTE_REVERSEMENT) disponible -= o.montant;
    if (o.sorte === SORTE_REVERSEMENT) honoraires -= o.honoraires ?? 0;
  }
  return { disponible, honoraires_a_comptabiliser: Math.max(0, honoraires) };
}

export interface MoisSerie {
  mois: Mois;
  /** "MM/YYYY". */
  libelle: string;
  /** Rent and charges falling due in the month. */
  du: number;
  /** Rent and charges collected in the month (validated payments by payment date). */
  encaisse: number;
}

/**
 * Due and collected per month over the 12 months ending with `dernier`, for a set of leases (an
 * owner's, or all of them): one pass over each lease's periods and payments.
 */
export function serieDouzeMois(baux: readonly Bail[], index: IndexEncaissements, dernier: Mois): MoisSerie[] {
  const serie: MoisSerie[] = [];
  for (let i = 11; i >= 0; i--) {
    const { annee, mois } = moisDuJour(jourDuMois(dernier.annee, dernier.mois, -i, 1));
    serie.push({ mois: { annee, mois }, libelle: `${String(mois).padStart(2, '0')}/${annee}`, du: 0, encaisse: 0 });
  }
  // The months' first days, so that a day finds its month by comparisons (48 000 payments).
  const premiers = serie.map((m) => periodeDuMois(m.mois).du);
  const debut = premiers[0]!;
  const fin = periodeDuMois(dernier).au;
  const rang = (jour: number) => {
    let i = premiers.length - 1;
    while (premiers[i]! > jour) i--;
    return i;
  };
  for (const bail of baux) {
    parcourirPeriodes(bail, fin, 0, (_rang, _debut, _fin, jour, montant) => {
      if (jour >= debut && jour <= fin) serie[rang(jour)]!.du += montant;
    });
    for (const x of index.get(bail.id) ?? AUCUN) {
      if (x.jour > fin) break;
      if (x.compte && x.jour >= debut) serie[rang(x.jour)]!.encaisse += x.encaissement.montant;
    }
  }
  return serie;
}

/** An owner's 12 months (the statement's chart). */
export function serieDuProprietaire(proprietaire: string, baux: readonly Bail[], index: IndexEncaissements, dernier: Mois): MoisSerie[] {
  return serieDouzeMois(
    baux.filter((b) => b.proprietaire === proprietaire),
    index,
    dernier,
  );
}

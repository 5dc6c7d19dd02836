// The records of the rent cycle (leases and payments), their closed lists, and what is computed
// from them (dues, their state, arrears). Dues and states are never stored: they follow from the
// lease and its payments, so every device that holds the same records shows the same figures.
import { MODES_PAIEMENT } from '../core/catalogue/paiements';

export const FREQUENCES = ['Mensuel', 'Trimestriel', 'Semestriel', 'Annuel'] as const;
export type Frequence = (typeof FREQUENCES)[number];

/** Months covered by one period of each frequency. */
export const MOIS_PAR_PERIODE: Readonly<Record<Frequence, number>> = { Mensuel: 1, Trimestriel: 3, Semestriel: 6, Annuel: 12 };

export const TYPES_BAIL = ['Habitation', 'Commercial / Professionnel'] as const;
export type TypeBail = (typeof TYPES_BAIL)[number];

export const ETATS_BAIL = ['Actif', 'Résilié', 'Terminé'] as const;
export type EtatBail = (typeof ETATS_BAIL)[number];

export const NATURES_ENCAISSEMENT = ['Loyer et charges', 'Caution', 'Honoraires', 'Autre'] as const;
export type NatureEncaissement = (typeof NATURES_ENCAISSEMENT)[number];
/** The only nature that pays dues; deposits and fees are kept apart. */
export const NATURE_LOYER: NatureEncaissement = 'Loyer et charges';

/** The six payment means of the modules, the same list everywhere. */
export const MODES_ENCAISSEMENT = MODES_PAIEMENT;
export type ModeEncaissement = (typeof MODES_PAIEMENT)[number];

export const ETATS_ENCAISSEMENT = ['À vérifier', 'Validé', 'Annulé', 'Doublon probable'] as const;
export type EtatEncaissement = (typeof ETATS_ENCAISSEMENT)[number];

export const ETATS_ECHEANCE = ['À venir', 'Payé', 'Partiel', 'Impayé', 'En retard'] as const;
export type EtatEcheance = (typeof ETATS_ECHEANCE)[number];

/** Days after the due date before an unpaid due is "En retard" (the settings may change it). */
export const DELAI_GRACE_DEFAUT = 5;

/** A new rent from a date on (the date is the first day it is in force). */
export interface Revision {
  date_effet: string;
  loyer: number;
}

/**
 * A lease. Dates are DD/MM/YYYY like every record (YYYY-MM-DD is read too). `loyer` and `charges`
 * are monthly amounts, as a rental file, the deposit and the advance count them; a period's due is
 * its number of months times their sum.
 */
export interface Bail {
  id: string;
  locataire: string;
  proprietaire: string;
  bien: string;
  dossier?: string;
  type_bail: TypeBail;
  date_debut: string;
  date_fin?: string;
  date_sortie?: string;
  frequence: Frequence;
  jour_echeance: number;
  loyer: number;
  charges: number;
  revisions: readonly Revision[];
  mois_caution: number;
  mois_avance: number;
  /** Management fee in percent of the sums collected (10 means 10 %). */
  taux_honoraires: number;
  etat: EtatBail;
  notes?: string;
}

/** A payment. `cree_le` is the record's creation instant (ISO), which orders same-day payments. */
export interface Encaissement {
  id: string;
  bail: string;
  date_paiement: string;
  montant: number;
  nature: NatureEncaissement;
  mode: ModeEncaissement;
  /** The mobile money operator; when empty the mode names it. */
  operateur?: string;
  reference_operateur?: string;
  numero_payeur?: string;
  nom_payeur?: string;
  /** The account that collected it. */
  encaisse_par?: string;
  etat: EtatEncaissement;
  motif_annulation?: string;
  cree_le: string;
}

/** One period of a lease and what it calls. Days are day numbers (see `jours.ts`). */
export interface Echeance {
  bail: string;
  /** 0 for the first period. */
  rang: number;
  /** First and last day of the period. */
  debut: number;
  fin: number;
  /** The due day as a day number, and as DD/MM/YYYY. */
  jour: number;
  date_echeance: string;
  montant: number;
}

/** The part of one payment that went to one due. */
export interface Imputation {
  encaissement: string;
  montant: number;
}

/** A due with what paid it and its state on a given day. */
export interface EcheanceImputee extends Echeance {
  paye: number;
  reste: number;
  etat: EtatEcheance;
  /** Days past the due date on that day (0 while not yet due). */
  retard: number;
  /** The parts of payments that paid it (left empty in the Échéancier, which shows sums only). */
  imputations: Imputation[];
}

/** Age buckets of arrears, in days past the due date. */
export const TRANCHES = [
  { cle: 'j0_30', libelle: '0–30 jours', jusqua: 30 },
  { cle: 'j31_60', libelle: '31–60 jours', jusqua: 60 },
  { cle: 'j61_90', libelle: '61–90 jours', jusqua: 90 },
  { cle: 'plus90', libelle: 'Plus de 90 jours', jusqua: Infinity },
] as const;
export type CleTranche = (typeof TRANCHES)[number]['cle'];

export interface Impayes {
  total: number;
  tranches: Record<CleTranche, number>;
}

export function impayesVides(): Impayes {
  return { total: 0, tranches: { j0_30: 0, j31_60: 0, j61_90: 0, plus90: 0 } };
}

export interface OptionsLoyers {
  /** Grace period in days before "En retard"; 5 by default. */
  delaiGrace?: number;
}

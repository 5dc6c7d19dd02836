// What the screens show, computed per lease from the lease and its own payments only: the
// situation of a lease (its page), the Échéancier of a month, arrears per tenant and per owner,
// and the dashboard's figures. Payments are indexed by lease once (`indexerEncaissements`); after
// one payment, only its lease is recomputed (`mettreAJourIndex`, then `ligneDuBail` and
// `remplacerLigne`).
import { echeance, echeancesListees, parcourirPeriodes } from './echeances';
import {
  ajouterImpayes,
  compterImpaye,
  echeanceImputee,
  impayesDesEcheances,
  imputer,
  payeSur,
  totalCompte,
  type EncaissementIndexe,
  type IndexEncaissements,
} from './imputation';
import { bornesDuMois, jourDe, texteDuJour, type Mois } from './jours';
import {
  DELAI_GRACE_DEFAUT,
  impayesVides,
  type Bail,
  type EcheanceImputee,
  type EtatEcheance,
  type Impayes,
  type OptionsLoyers,
} from './bail-encaissement';

const AUCUN: readonly EncaissementIndexe[] = [];

export interface SituationBail {
  bail: Bail;
  /** The dues listed on the day (every period begun, and the next one), with what paid each. */
  echeances: EcheanceImputee[];
  verse: number;
  credit: number;
  impayes: Impayes;
}

/** A lease's page on a day: its dues with their state and the payments allocated to each. */
export function situationDuBail(
  bail: Bail,
  encaissements: readonly EncaissementIndexe[] | undefined,
  aLaDate: number,
  options: OptionsLoyers = {},
): SituationBail {
  const { echeances, verse, credit } = imputer(echeancesListees(bail, aLaDate), encaissements ?? AUCUN, aLaDate, options);
  return { bail, echeances, verse, credit, impayes: impayesDesEcheances(echeances, aLaDate) };
}

/** Arrears of one lease on a day, from the sums alone (no due object is built). */
export function impayesDuBail(bail: Bail, encaissements: readonly EncaissementIndexe[] | undefined, aLaDate: number): Impayes {
  const verse = totalCompte(encaissements ?? AUCUN, aLaDate);
  const impayes = impayesVides();
  let avant = 0;
  parcourirPeriodes(bail, aLaDate, 0, (_rang, _debut, _fin, jour, montant) => {
    compterImpaye(impayes, montant - payeSur(montant, avant, verse), jour, aLaDate);
    avant += montant;
  });
  return impayes;
}

export interface ImpayesDe {
  /** The tenant's or owner's client id. */
  cle: string;
  impayes: Impayes;
  baux: string[];
}

/**
 * Arrears per tenant or per owner, biggest total first (then by id), those without arrears left
 * out. An owner's figure is the sum over their leases, so it equals the sum over their tenants.
 */
export function impayesPar(
  baux: readonly Bail[],
  index: IndexEncaissements,
  aLaDate: number,
  par: 'locataire' | 'proprietaire',
): ImpayesDe[] {
  const groupes = new Map<string, ImpayesDe>();
  for (const bail of baux) {
    const impayes = impayesDuBail(bail, index.get(bail.id), aLaDate);
    if (impayes.total <= 0) continue;
    const cle = bail[par];
    const groupe = groupes.get(cle) ?? { cle, impayes: impayesVides(), baux: [] };
    groupes.set(cle, groupe);
    ajouterImpayes(groupe.impayes, impayes);
    groupe.baux.push(bail.id);
  }
  return [...groupes.values()].sort((a, b) => b.impayes.total - a.impayes.total || (a.cle < b.cle ? -1 : a.cle > b.cle ? 1 : 0));
}

export interface LigneEcheancier {
  bail: Bail;
  /** The lease's dues falling in the month (one, except where clamping puts two in a month). */
  echeances: EcheanceImputee[];
  du: number;
  paye: number;
  reste: number;
  etat: EtatEcheance;
}

export interface Totaux {
  du: number;
  paye: number;
  reste: number;
}

export interface Echeancier {
  mois: Mois;
  aLaDate: number;
  lignes: LigneEcheancier[];
  totaux: Totaux;
}

/** The worst state first: the one a row with several dues shows. */
const GRAVITE: readonly EtatEcheance[] = ['En retard', 'Impayé', 'Partiel', 'À venir', 'Payé'];

/** A lease's row in the Échéancier of a month seen on a day, or null when nothing falls due that month. */
export function ligneDuBail(
  bail: Bail,
  encaissements: readonly EncaissementIndexe[] | undefined,
  mois: Mois,
  aLaDate: number,
  options: OptionsLoyers = {},
): LigneEcheancier | null {
  const { premier, dernier } = bornesDuMois(mois);
  const delai = options.delaiGrace ?? DELAI_GRACE_DEFAUT;
  const verse = totalCompte(encaissements ?? AUCUN, aLaDate);
  const echeances: EcheanceImputee[] = [];
  let avant = 0;
  // Earlier dues take the payments first; a period begun in the month but due the next stays out.
  parcourirPeriodes(bail, dernier, 0, (rang, debut, fin, jour, montant) => {
    const paye = payeSur(montant, avant, verse);
    avant += montant;
    if (jour >= premier && jour <= dernier) echeances.push(echeanceImputee(echeance(bail.id, rang, debut, fin, jour, montant), paye, aLaDate, delai));
  });
  if (echeances.length === 0) return null;
  let du = 0;
  let paye = 0;
  let etat: EtatEcheance = 'Payé';
  for (const e of echeances) {
    du += e.montant;
    paye += e.paye;
    if (GRAVITE.indexOf(e.etat) < GRAVITE.indexOf(etat)) etat = e.etat;
  }
  return { bail, echeances, du, paye, reste: du - paye, etat };
}

/** Due, paid and left over rows (all of a month's, or those a filter kept). */
export function totaliser(lignes: readonly LigneEcheancier[]): Totaux {
  const totaux = { du: 0, paye: 0, reste: 0 };
  for (const l of lignes) {
    totaux.du += l.du;
    totaux.paye += l.paye;
    totaux.reste += l.reste;
  }
  return totaux;
}

/** The Échéancier of a month seen on a day: one row per lease with a due that month, and totals. */
export function echeancierDuMois(
  baux: readonly Bail[],
  index: IndexEncaissements,
  mois: Mois,
  aLaDate: number,
  options: OptionsLoyers = {},
): Echeancier {
  const lignes: LigneEcheancier[] = [];
  for (const bail of baux) {
    const ligne = ligneDuBail(bail, index.get(bail.id), mois, aLaDate, options);
    if (ligne) lignes.push(ligne);
  }
  return { mois, aLaDate, lignes, totaux: totaliser(lignes) };
}

/** The Échéancier with one lease's row recomputed (after a payment on it, or a change of the lease). */
export function remplacerLigne(
  echeancier: Echeancier,
  bail: Bail,
  index: IndexEncaissements,
  options: OptionsLoyers = {},
): Echeancier {
  const ligne = ligneDuBail(bail, index.get(bail.id), echeancier.mois, echeancier.aLaDate, options);
  const lignes = echeancier.lignes.filter((l) => l.bail.id !== bail.id);
  if (ligne) {
    const i = echeancier.lignes.findIndex((l) => l.bail.id === bail.id);
    lignes.splice(i >= 0 ? i : lignes.length, 0, ligne);
  }
  return { ...echeancier, lignes, totaux: totaliser(lignes) };
}

/** Rows of an Échéancier kept by the screen's filters (an owner, a state). */
export function filtrerLignes(
  lignes: readonly LigneEcheancier[],
  filtre: { proprietaire?: string; etat?: EtatEcheance },
): LigneEcheancier[] {
  return lignes.filter((l) => (!filtre.proprietaire || l.bail.proprietaire === filtre.proprietaire) && (!filtre.etat || l.etat === filtre.etat));
}

/** The last day of a lease (exit or end, the earlier), or null when it has none. */
export function finDuBail(bail: Bail): number | null {
  const jours = [bail.date_fin, bail.date_sortie].map((t) => (t ? jourDe(t) : null)).filter((j): j is number => j !== null);
  return jours.length ? Math.min(...jours) : null;
}

export interface TableauDeBordLoyers {
  /** "Encaissé ce mois": counted payments of the month up to the day. */
  encaisse_mois: number;
  /** What falls due in the month. */
  du_mois: number;
  /** "Taux de recouvrement": collected ÷ due this month; null when nothing falls due. */
  taux_recouvrement: number | null;
  impayes: Impayes;
  /** "Baux se terminant sous 60 jours": active leases whose last day is within 60 days, soonest first. */
  baux_fin_proche: { bail: Bail; fin: string }[];
}

export const JOURS_FIN_PROCHE = 60;

export function tableauDeBord(
  baux: readonly Bail[],
  index: IndexEncaissements,
  aLaDate: number,
  mois: Mois,
  options: OptionsLoyers = {},
): TableauDeBordLoyers {
  const { premier, dernier } = bornesDuMois(mois);
  let encaisse = 0;
  let du = 0;
  const impayes = impayesVides();
  const finissants: { bail: Bail; jour: number }[] = [];
  for (const bail of baux) {
    const encaissements = index.get(bail.id) ?? AUCUN;
    for (const x of encaissements) if (x.compte && x.jour >= premier && x.jour <= Math.min(dernier, aLaDate)) encaisse += x.encaissement.montant;
    du += ligneDuBail(bail, encaissements, mois, aLaDate, options)?.du ?? 0;
    ajouterImpayes(impayes, impayesDuBail(bail, encaissements, aLaDate));
    const fin = finDuBail(bail);
    if (bail.etat === 'Actif' && fin !== null && fin >= aLaDate && fin - aLaDate <= JOURS_FIN_PROCHE) finissants.push({ bail, jour: fin });
  }
  finissants.sort((a, b) => a.jour - b.jour || (a.bail.id < b.bail.id ? -1 : 1));
  return {
    encaisse_mois: encaisse,
    du_mois: du,
    taux_recouvrement: du > 0 ? encaisse / du : null,
    impayes,
    baux_fin_proche: finissants.map((f) => ({ bail: f.bail, fin: texteDuJour(f.jour) })),
  };
}

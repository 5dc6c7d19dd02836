// Which payment paid which due. Only validated payments of nature "Loyer et charges" count; taken
// in the order (payment date, creation instant, id), they fill the oldest unpaid due first, and
// what is left is a credit that covers the following dues as they fall due (an advance paid at
// signing covers the first periods). The order is a total order on facts every device holds, so
// the result never depends on the order records were read or received in.
import { jourDe } from './jours';
import {
  DELAI_GRACE_DEFAUT,
  NATURE_LOYER,
  TRANCHES,
  impayesVides,
  type Echeance,
  type EcheanceImputee,
  type Encaissement,
  type EtatEcheance,
  type Impayes,
  type Imputation,
  type OptionsLoyers,
} from './bail-encaissement';

/** A payment with its day read once, and whether it pays dues. */
export interface EncaissementIndexe {
  encaissement: Encaissement;
  jour: number;
  compte: boolean;
}

export function indexer(e: Encaissement): EncaissementIndexe {
  const jour = jourDe(e.date_paiement);
  return {
    encaissement: e,
    jour: jour ?? Number.POSITIVE_INFINITY,
    compte: jour !== null && e.etat === 'Validé' && e.nature === NATURE_LOYER && Number.isSafeInteger(e.montant) && e.montant > 0,
  };
}

/** The allocation order: payment date, then creation instant, then id. */
export function comparerEncaissements(a: EncaissementIndexe, b: EncaissementIndexe): number {
  if (a.jour !== b.jour) return a.jour - b.jour;
  const ca = a.encaissement.cree_le ?? '';
  const cb = b.encaissement.cree_le ?? '';
  if (ca !== cb) return ca < cb ? -1 : 1;
  const ia = a.encaissement.id;
  const ib = b.encaissement.id;
  return ia === ib ? 0 : ia < ib ? -1 : 1;
}

/** Payments by lease, each list in allocation order: built once, then kept up to date. */
export type IndexEncaissements = Map<string, EncaissementIndexe[]>;

export function indexerEncaissements(encaissements: Iterable<Encaissement>): IndexEncaissements {
  const index: IndexEncaissements = new Map();
  for (const e of encaissements) {
    const liste = index.get(e.bail);
    if (liste) liste.push(indexer(e));
    else index.set(e.bail, [indexer(e)]);
  }
  for (const liste of index.values()) liste.sort(comparerEncaissements);
  return index;
}

/**
 * Puts a new or changed payment (same id: validated, cancelled, edited) in the index, in place,
 * and returns the leases whose dues must be recomputed. `bailAvant` names the lease the payment
 * was on before, when an edit moved it; only the lists of those leases are touched.
 */
export function mettreAJourIndex(index: IndexEncaissements, e: Encaissement, bailAvant?: string): string[] {
  const touches = [...new Set([e.bail, bailAvant ?? e.bail])];
  for (const bail of touches) {
    const liste = index.get(bail);
    const i = liste ? liste.findIndex((x) => x.encaissement.id === e.id) : -1;
    if (i >= 0) liste!.splice(i, 1);
  }
  const entree = indexer(e);
  let liste = index.get(e.bail);
  if (!liste) index.set(e.bail, (liste = []));
  let bas = 0;
  let haut = liste.length;
  while (bas < haut) {
    const milieu = (bas + haut) >> 1;
    if (comparerEncaissements(liste[milieu]!, entree) <= 0) bas = milieu + 1;
    else haut = milieu;
  }
  liste.splice(bas, 0, entree);
  return touches;
}

/** The state of a due on a day, from what is left of it. */
export function etatEcheance(echeance: Echeance, paye: number, aLaDate: number, delaiGrace: number): EtatEcheance {
  if (echeance.jour > aLaDate) return 'À venir';
  if (paye >= echeance.montant) return 'Payé';
  // Past the grace period a due is late whether or not part of it was paid; what is left is shown beside it.
  if (aLaDate - echeance.jour > delaiGrace) return 'En retard';
  return paye > 0 ? 'Partiel' : 'Impayé';
}

/** What the counted payments made on or before the day hold together. */
export function totalCompte(encaissements: readonly EncaissementIndexe[], aLaDate: number): number {
  let verse = 0;
  for (const x of encaissements) {
    if (x.jour > aLaDate) break;
    if (x.compte) verse += x.encaissement.montant;
  }
  return verse;
}

/**
 * What the payments give a due when the dues before it called `avant` in all: the oldest dues
 * are filled first, so only the sum of the payments matters to the amounts, never their split.
 */
export function payeSur(montant: number, avant: number, verse: number): number {
  return Math.min(montant, Math.max(0, verse - avant));
}

export function echeanceImputee(e: Echeance, paye: number, aLaDate: number, delaiGrace: number, imputations: Imputation[] = []): EcheanceImputee {
  // Every field named: one object shape for all dues keeps the Échéancier's 2 000 rows cheap.
  return {
    bail: e.bail,
    rang: e.rang,
    debut: e.debut,
    fin: e.fin,
    jour: e.jour,
    date_echeance: e.date_echeance,
    montant: e.montant,
    paye,
    reste: e.montant - paye,
    etat: etatEcheance(e, paye, aLaDate, delaiGrace),
    retard: Math.max(0, aLaDate - e.jour),
    imputations,
  };
}

export interface ResultatImputation {
  echeances: EcheanceImputee[];
  /** Sum of the payments that count, made on or before the day. */
  verse: number;
  /** What those payments leave after the dues already due. */
  credit: number;
}

/**
 * Allocates the counted payments made on or before `aLaDate` to the dues (in order, oldest
 * first), each due listing the parts of payments that paid it. `encaissements` is one lease's
 * list in allocation order (see `indexerEncaissements`).
 */
export function imputer(
  echeances: readonly Echeance[],
  encaissements: readonly EncaissementIndexe[],
  aLaDate: number,
  options: OptionsLoyers = {},
): ResultatImputation {
  const delai = options.delaiGrace ?? DELAI_GRACE_DEFAUT;
  const comptes = encaissements.filter((x) => x.compte && x.jour <= aLaDate);
  const verse = totalCompte(encaissements, aLaDate);
  const resultat: EcheanceImputee[] = [];
  let suivant = 0; // the next payment with something left, and what is left of it
  let resteEncaissement = comptes[0]?.encaissement.montant ?? 0;
  let avant = 0;
  let echu = 0;
  for (const e of echeances) {
    const paye = payeSur(e.montant, avant, verse);
    avant += e.montant;
    const imputations: Imputation[] = [];
    for (let aPayer = paye; aPayer > 0; ) {
      const part = Math.min(aPayer, resteEncaissement);
      if (part > 0) imputations.push({ encaissement: comptes[suivant]!.encaissement.id, montant: part });
      aPayer -= part;
      resteEncaissement -= part;
      if (resteEncaissement === 0) resteEncaissement = comptes[++suivant]?.encaissement.montant ?? 0;
    }
    if (e.jour <= aLaDate) echu += paye;
    resultat.push(echeanceImputee(e, paye, aLaDate, delai, imputations));
  }
  return { echeances: resultat, verse, credit: verse - echu };
}

/** The bucket of a due that many days past its date. */
export function trancheDuRetard(retard: number): (typeof TRANCHES)[number]['cle'] {
  return TRANCHES.find((t) => retard <= t.jusqua)!.cle;
}

/** Arrears: what is left of the dues already due, by age. */
export function impayesDesEcheances(echeances: readonly EcheanceImputee[], aLaDate: number): Impayes {
  const impayes = impayesVides();
  for (const e of echeances) {
    compterImpaye(impayes, e.reste, e.jour, aLaDate);
  }
  return impayes;
}

/** Adds what is left of a due to the arrears, in its age bucket, once it is due. */
export function compterImpaye(impayes: Impayes, reste: number, jour: number, aLaDate: number): void {
  if (jour > aLaDate || reste <= 0) return;
  impayes.total += reste;
  impayes.tranches[trancheDuRetard(aLaDate - jour)] += reste;
}

export function ajouterImpayes(cumul: Impayes, ajout: Impayes): Impayes {
  cumul.total += ajout.total;
  for (const t of TRANCHES) cumul.tranches[t.cle] += ajout.tranches[t.cle];
  return cumul;
}

// Tenants' deposits (cautions). A deposit belongs to the tenant: the agency holds it and returns it,
// less justified deductions, within a delay after the tenant leaves. What a lease's deposit holds is
// computed, never stored: "Caution" payments validated, less the returns and withholdings recorded
// as owners' operations.
import { formaterMontant } from '../core/montants';
import { impayesDuBail, finDuBail } from './echeancier';
import type { EncaissementIndexe, IndexEncaissements } from './imputation';
import { civilDe, jourDe, jourDuMois, texteDuJour } from './jours';
import type { Bail } from './bail-encaissement';
import { operationComptee, SORTE_RESTITUTION, SORTE_RETENUE, type OperationProprietaire } from './operations-proprietaires';
import { fauteMontantOperation } from './validation';

export const TITRE_DECOMPTE = 'Décompte de restitution du dépôt de garantie';
/** The reason of the deduction of unpaid rent, as the statement and the operation show it. */
export const MOTIF_IMPAYES = 'Loyers et charges impayés';

export interface CautionsBail {
  recues: number;
  restituees: number;
  retenues: number;
  /** What the agency holds for the tenant: received − returned − withheld. */
  detenu: number;
}

const AUCUN: readonly EncaissementIndexe[] = [];

/** A lease's deposit on a day: "Caution" payments validated, less the returns and withholdings not cancelled. */
export function cautionsDuBail(
  bail: Pick<Bail, 'id'>,
  encaissements: readonly EncaissementIndexe[] | undefined,
  operations: readonly OperationProprietaire[],
  aLaDate: number,
): CautionsBail {
  let recues = 0;
  for (const x of encaissements ?? AUCUN) {
    const e = x.encaissement;
    if (x.jour <= aLaDate && e.nature === 'Caution' && e.etat === 'Validé' && Number.isSafeInteger(e.montant) && e.montant > 0) recues += e.montant;
  }
  let restituees = 0;
  let retenues = 0;
  for (const o of operations) {
    if (o.bail !== bail.id || !operationComptee(o)) continue;
    const jour = jourDe(o.date);
    if (jour === null || jour > aLaDate) continue;
    if (o.sorte === SORTE_RESTITUTION) restituees += o.montant;
    else if (o.sorte === SORTE_RETENUE) retenues += o.montant;
  }
  return { recues, restituees, retenues, detenu: recues - restituees - retenues };
}

/** The day by which a deposit is returned: the exit day plus the delay in months, clamped to the month (31/05 + 1 → 30/06). */
export function dateLimiteRestitution(sortie: number, delaiMois: number): number {
  const { annee, mois, jour } = civilDe(sortie);
  return jourDuMois(annee, mois, delaiMois, jour);
}

/** A deduction from the deposit and why. */
export interface Retenue {
  motif: string;
  montant: number;
}

export interface DemandeDecompte {
  /** The deductions, each with its reason (repairs, cleaning, keys…). */
  retenues: readonly Retenue[];
  /** Deduct the unpaid rent and charges at the exit from the deposit. */
  deduireImpayes: boolean;
  /** The day the statement is drawn up (the arrears are those of that day, or of the exit if later). */
  aLaDate: number;
  /** The delay to return it, in months (the settings' `delaiRestitutionCaution`). */
  delaiMois: number;
}

/** What the "Décompte de restitution du dépôt de garantie" prints, and the operations it records. */
export interface DecompteRestitution {
  titre: typeof TITRE_DECOMPTE;
  bail: string;
  locataire: string;
  proprietaire: string;
  bien: string;
  /** DD/MM/YYYY. */
  date_sortie: string;
  /** The deposit held at the exit. */
  caution: number;
  retenues: Retenue[];
  /** Rent and charges unpaid, and the part deducted (none unless asked, at most what the deposit leaves). */
  impayes: number;
  impayes_deduits: number;
  total_deductions: number;
  a_restituer: number;
  date_limite: string;
  /** One French sentence per fault; the statement may be recorded only when empty. */
  fautes: string[];
}

/** The statement of a lease's deposit at the tenant's exit. */
export function decompteRestitution(
  bail: Bail,
  encaissements: readonly EncaissementIndexe[] | undefined,
  operations: readonly OperationProprietaire[],
  demande: DemandeDecompte,
): DecompteRestitution {
  const fautes: string[] = [];
  const sortie = finDuBail(bail);
  if (sortie === null) fautes.push('La date de sortie du locataire est obligatoire pour le décompte.');
  const jourSortie = sortie ?? demande.aLaDate;
  const vu = Math.max(demande.aLaDate, jourSortie);
  const caution = cautionsDuBail(bail, encaissements, operations, vu).detenu;
  const retenues = demande.retenues.map((r) => ({ motif: r.motif.trim(), montant: r.montant }));
  retenues.forEach((r, i) => {
    if (r.motif === '') fautes.push(`Retenue n° ${i + 1} : le motif est obligatoire.`);
    const faute = fauteMontantOperation(r.montant);
    if (faute) fautes.push(`Retenue n° ${i + 1} : ${faute}`);
  });
  const totalRetenues = retenues.reduce((s, r) => s + (Number.isSafeInteger(r.montant) && r.montant > 0 ? r.montant : 0), 0);
  if (totalRetenues > caution) fautes.push(`Les retenues (${formaterMontant(totalRetenues)}) dépassent le dépôt détenu (${formaterMontant(caution)}).`);
  const impayes = impayesDuBail(bail, encaissements, vu).total;
  const impayesDeduits = demande.deduireImpayes ? Math.max(0, Math.min(impayes, caution - totalRetenues)) : 0;
  const total = totalRetenues + impayesDeduits;
  return {
    titre: TITRE_DECOMPTE,
    bail: bail.id,
    locataire: bail.locataire,
    proprietaire: bail.proprietaire,
    bien: bail.bien,
    date_sortie: texteDuJour(jourSortie),
    caution,
    retenues,
    impayes,
    impayes_deduits: impayesDeduits,
    total_deductions: total,
    a_restituer: Math.max(0, caution - total),
    date_limite: texteDuJour(dateLimiteRestitution(jourSortie, demande.delaiMois)),
    fautes,
  };
}

export interface DepotARestituer {
  bail: Bail;
  sortie: string;
  detenu: number;
  date_limite: string;
  /** Days left to the deadline (negative once it has passed). */
  jours_restants: number;
  en_retard: boolean;
}

/**
 * The deposits still held for tenants who have left (exit or end passed, or lease no longer
 * active), with their deadlines: the late ones first, then the nearest deadline.
 */
export function depotsARestituer(
  baux: readonly Bail[],
  index: IndexEncaissements,
  operations: readonly OperationProprietaire[],
  aLaDate: number,
  delaiMois: number,
): DepotARestituer[] {
  const liste: (DepotARestituer & { limite: number })[] = [];
  for (const bail of baux) {
    const fin = finDuBail(bail);
    if (fin === null || (fin > aLaDate && bail.etat === 'Actif')) continue;
    const detenu = cautionsDuBail(bail, index.get(bail.id), operations, Math.max(aLaDate, fin)).detenu;
    if (detenu <= 0) continue;
    const limite = dateLimiteRestitution(fin, delaiMois);
    liste.push({ bail, sortie: texteDuJour(fin), detenu, date_limite: texteDuJour(limite), jours_restants: limite - aLaDate, en_retard: limite < aLaDate, limite });
  }
  liste.sort((a, b) => Number(b.en_retard) - Number(a.en_retard) || a.limite - b.limite || (a.bail.id < b.bail.id ? -1 : a.bail.id > b.bail.id ? 1 : 0));
  return liste.map(({ limite: _limite, ...d }) => d);
}

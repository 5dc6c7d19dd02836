// What the agency does with an owner's money besides collecting rent: expenses it pays for them,
// the payouts it makes to them, and the tenants' deposits it returns or withholds. Each is a record
// of the store `operations_proprietaires`, never deleted once it counts: a mistaken one is
// cancelled with a reason, so that every statement already given can be explained later.
import type { ModeEncaissement } from './bail-encaissement';

export const SORTE_DEPENSE = 'Dépense pour le compte du propriétaire';
export const SORTE_REVERSEMENT = 'Reversement au propriétaire';
export const SORTE_RESTITUTION = 'Restitution de caution';
export const SORTE_RETENUE = 'Retenue sur caution';

export const SORTES_OPERATION = [SORTE_DEPENSE, SORTE_REVERSEMENT, SORTE_RESTITUTION, SORTE_RETENUE] as const;
export type SorteOperation = (typeof SORTES_OPERATION)[number];

export const ETAT_OPERATION_ENREGISTREE = 'Enregistrée';
export const ETAT_OPERATION_ANNULEE = 'Annulée';
export const ETATS_OPERATION = [ETAT_OPERATION_ENREGISTREE, ETAT_OPERATION_ANNULEE] as const;
export type EtatOperation = (typeof ETATS_OPERATION)[number];

/** The kinds that concern a lease's deposit: they need the lease. */
export const SORTES_CAUTION: readonly SorteOperation[] = [SORTE_RESTITUTION, SORTE_RETENUE];

/**
 * An owner's operation. Dates are DD/MM/YYYY, amounts whole FCFA above zero. A payout also keeps
 * the period it settles, the fee booked with it and the ids of the cash book records written with
 * it, so that cancelling it cancels exactly those.
 */
export interface OperationProprietaire {
  id: string;
  /** The owner's client id. */
  proprietaire: string;
  bien?: string;
  bail?: string;
  date: string;
  sorte: SorteOperation;
  montant: number;
  mode: ModeEncaissement;
  reference?: string;
  note?: string;
  /** Why a deposit is withheld (required for a retenue). */
  motif?: string;
  etat: EtatOperation;
  motif_annulation?: string;
  /** A payout: the period of the statement it settles. */
  periode_du?: string;
  periode_au?: string;
  /** A payout: the agency's fee booked in the cash book with it. */
  honoraires?: number;
  /** A payout: the cash book records of the fee (none when no fee was left to book) and of the payout. */
  caisse_honoraires?: string;
  caisse_reversement?: string;
}

/** Whether an operation counts: recorded, not cancelled. */
export function operationComptee(o: Pick<OperationProprietaire, 'etat'>): boolean {
  return o.etat === ETAT_OPERATION_ENREGISTREE;
}

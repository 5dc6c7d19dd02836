// What the author of a change may do to a lease, a payment or an owner's operation: leases and
// owners' operations (expenses, payouts, deposits) are the Gestionnaire's and the Propriétaire's; an Opérateur records payments, which wait "À vérifier" until the office
// checks them; a validated payment is never edited, only cancelled with a reason (then entered
// again). The LAN server applies the same rules to a phone's change (host/lan/regles_loyers.cpp)
// and the owner's pull applies them again by the author's role; the cases both sides run are in
// core/regles-enregistrement.json. Issued documents are written by the owner's computer alone:
// no change to one comes in from a phone, whatever the role; nor does a change to a payout already
// recorded, which only this computer cancels together with its cash book records.
import { MAGASIN_BAUX, MAGASIN_DOCUMENTS, MAGASIN_ENCAISSEMENTS, MAGASIN_OPERATIONS_PROPRIETAIRES } from '../core/magasins';
import { SORTE_REVERSEMENT } from './operations-proprietaires';

/** What the author's role allows in the rent stores (the permissions of `security/roles.ts`). */
export interface DroitsLoyers {
  /** Records payments. */
  peutEncaisser: boolean;
  /** Edits leases, validates and cancels payments. */
  peutGererLoyers: boolean;
}

export interface RefusLoyers {
  statut: 403 | 409;
  /** The LAN API's refusal code. */
  code: 'role_lecture_seule' | 'role_baux_refuse' | 'encaissement_verrouille' | 'encaissement_valide' | 'role_operations_refuse' | 'document_emis_reserve' | 'reversement_reserve';
  message: string;
}

export const MESSAGE_OPERATIONS_REFUSEES = 'Rôle Opérateur : les opérations des propriétaires sont réservées au Gestionnaire ou au Propriétaire.';
export const MESSAGE_REVERSEMENT_RESERVE =
  "Un reversement enregistré ne se modifie ni ne s'annule depuis un téléphone : seul l'ordinateur du propriétaire l'annule, avec ses écritures de caisse.";
export const MESSAGE_DOCUMENT_EMIS = "Les documents émis ne s'écrivent que sur l'ordinateur du propriétaire : un téléphone les consulte sans les modifier.";

/** The stores whose changes from elsewhere these rules judge. */
const MAGASINS_REGLES: ReadonlySet<string> = new Set([MAGASIN_BAUX, MAGASIN_ENCAISSEMENTS, MAGASIN_OPERATIONS_PROPRIETAIRES, MAGASIN_DOCUMENTS]);

/** Whether a change to `table` from elsewhere goes through `refusLoyers`. */
export function soumisAuxDroitsLoyers(table: string): boolean {
  return MAGASINS_REGLES.has(table);
}

export const MESSAGE_ENCAISSEMENT_VALIDE = 'Un encaissement validé ne se modifie pas : annulez-le avec un motif puis saisissez-le à nouveau.';

/** Fields a cancellation may change on a validated payment; the metadata is the writer's own. */
const CHAMPS_LIBRES = new Set(['etat', 'motif_annulation', 'id', 'op_uuid', 'version_enregistrement', 'cree_le', 'modifie_le', 'est_exemple', 'est_formation']);

type Fiche = Readonly<Record<string, unknown>>;

function egal(a: unknown, b: unknown): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

function memesChamps(stocke: Fiche, envoye: Fiche): boolean {
  for (const cle of new Set([...Object.keys(stocke), ...Object.keys(envoye)])) {
    if (CHAMPS_LIBRES.has(cle)) continue;
    if (!(cle in stocke) || !(cle in envoye) || !egal(stocke[cle], envoye[cle])) return false;
  }
  return true;
}

/**
 * The refusal of a change to a lease, a payment or an owner's operation, or null when the author may make it. `stocke` is
 * the record held (undefined for a new one), `envoye` the record sent (undefined for a deletion).
 * An issued document is always refused. Other stores are never refused here.
 */
export function refusLoyers(table: string, droits: DroitsLoyers, type: 'upsert' | 'delete', stocke: Fiche | undefined, envoye: Fiche | undefined): RefusLoyers | null {
  if (!soumisAuxDroitsLoyers(table)) return null;
  if (!droits.peutEncaisser && !droits.peutGererLoyers) return { statut: 403, code: 'role_lecture_seule', message: 'Rôle Lecteur : accès strictement en lecture seule.' };
  if (table === MAGASIN_DOCUMENTS) return { statut: 403, code: 'document_emis_reserve', message: MESSAGE_DOCUMENT_EMIS };
  // An owner's money leaves the agency only on a manager's word.
  if (table === MAGASIN_OPERATIONS_PROPRIETAIRES) {
    if (!droits.peutGererLoyers) return { statut: 403, code: 'role_operations_refuse', message: MESSAGE_OPERATIONS_REFUSEES };
    // A payout was written with its two cash book records in one transaction; a change of it from
    // elsewhere (its cancellation above all) would leave them standing, so only this computer's
    // `annulerReversement`, which cancels the three together, may touch it.
    return stocke?.['sorte'] === SORTE_REVERSEMENT ? { statut: 403, code: 'reversement_reserve', message: MESSAGE_REVERSEMENT_RESERVE } : null;
  }
  if (table === MAGASIN_BAUX) {
    return droits.peutGererLoyers ? null : { statut: 403, code: 'role_baux_refuse', message: 'Rôle Opérateur : les baux sont réservés au Gestionnaire ou au Propriétaire.' };
  }
  if (!stocke) return null;
  const etat = typeof stocke['etat'] === 'string' ? stocke['etat'] : '';
  if (!droits.peutGererLoyers && (etat === 'Validé' || etat === 'Annulé')) {
    return { statut: 403, code: 'encaissement_verrouille', message: `Rôle Opérateur : cet encaissement est « ${etat} » ; seul un encaissement « À vérifier » se corrige depuis un téléphone.` };
  }
  if (etat !== 'Validé') return null;
  const motif = envoye?.['motif_annulation'];
  const annulation = type === 'upsert' && envoye?.['etat'] === 'Annulé' && typeof motif === 'string' && motif.trim() !== '';
  if (annulation && memesChamps(stocke, envoye)) return null;
  return { statut: 409, code: 'encaissement_valide', message: MESSAGE_ENCAISSEMENT_VALIDE };
}

/** The record as stored: a payment by an author who does not manage rents always waits "À vérifier". */
export function etatImpose<T extends Fiche>(table: string, droits: DroitsLoyers, fiche: T): T {
  if (table !== MAGASIN_ENCAISSEMENTS || droits.peutGererLoyers) return fiche;
  return { ...fiche, etat: 'À vérifier' };
}

// The records the rent screens read: leases and payments with the clients, properties and rental
// files their references point to. On the owner's computer they come from the local database (kept
// in memory between writes); on a collaborator's device from the LAN copy. Records that fail the
// checks of a lease or a payment (an old or damaged record) are counted apart and never computed.
import type { Enregistrement } from '../../core/definition';
import { lireEnregistrements } from '../../core/lecture';
import { MAGASIN_BAUX, MAGASIN_DOCUMENTS, MAGASIN_ENCAISSEMENTS, MAGASIN_OPERATIONS_PROPRIETAIRES } from '../../core/magasins';
import type { Bail, Encaissement } from '../bail-encaissement';
import { commeDocuments } from '../documents/registre';
import type { DocumentEmis } from '../documents/document-emis';
import type { OperationProprietaire } from '../operations-proprietaires';
import { validerBail, validerEncaissement, validerOperation } from '../validation';

export const TABLE_CLIENTS = 'clients_immo';
export const TABLE_BIENS = 'portefeuille_biens';
export const TABLE_DOSSIERS = 'transactions_immo';

export type FicheBail = Bail & Enregistrement;
export type FicheEncaissement = Encaissement & Enregistrement;

export interface DonneesLoyers {
  baux: readonly FicheBail[];
  encaissements: readonly FicheEncaissement[];
  clients: ReadonlyMap<string, Enregistrement>;
  biens: ReadonlyMap<string, Enregistrement>;
  dossiers: ReadonlyMap<string, Enregistrement>;
  /** The register of issued documents (never in training mode: training issues none). */
  documents: readonly DocumentEmis[];
  /** The owners' operations (expenses, payouts, deposits returned or withheld) that pass the checks. */
  operations: readonly (OperationProprietaire & Enregistrement)[];
  /** Stored leases and payments left out because they fail the checks. */
  illisibles: number;
}

export const TABLES_LOYERS = [MAGASIN_BAUX, MAGASIN_ENCAISSEMENTS, TABLE_CLIENTS, TABLE_BIENS, TABLE_DOSSIERS, MAGASIN_OPERATIONS_PROPRIETAIRES] as const;

type Tables = Readonly<Record<string, readonly Enregistrement[] | undefined>>;

function duMode(liste: readonly Enregistrement[] | undefined, formation: boolean): Enregistrement[] {
  return (liste ?? []).filter((e) => (e.est_formation === true) === formation);
}

function parId(liste: readonly Enregistrement[]): Map<string, Enregistrement> {
  return new Map(liste.map((e) => [e.id, e]));
}

/**
 * The records of one mode that pass a check, in one pass over the store's list (48 000 payments
 * are read on every opening of the screen), and how many failed it.
 */
function lisibles<T>(liste: readonly Enregistrement[] | undefined, formation: boolean, valide: (e: Enregistrement) => boolean): { gardes: T[]; rejetes: number } {
  const gardes: T[] = [];
  let rejetes = 0;
  for (const e of liste ?? []) {
    if ((e.est_formation === true) !== formation) continue;
    if (valide(e)) gardes.push(e as unknown as T);
    else rejetes++;
  }
  return { gardes, rejetes };
}

const tousLesBaux = () => true;

/** The rent data of a set of tables (the LAN copy, or what was read locally), for one mode. */
export function donneesDesTables(tables: Tables, formation: boolean): DonneesLoyers {
  const baux = lisibles<FicheBail>(tables[MAGASIN_BAUX], formation, (b) => validerBail(b).length === 0);
  // A payment whose lease is gone stays (money was received); every figure is computed per lease, so
  // it counts in none.
  const encaissements = lisibles<FicheEncaissement>(tables[MAGASIN_ENCAISSEMENTS], formation, (e) => validerEncaissement(e, tousLesBaux).length === 0);
  return {
    baux: baux.gardes,
    encaissements: encaissements.gardes,
    clients: parId(duMode(tables[TABLE_CLIENTS], formation)),
    biens: parId(duMode(tables[TABLE_BIENS], formation)),
    dossiers: parId(duMode(tables[TABLE_DOSSIERS], formation)),
    documents: commeDocuments(duMode(tables[MAGASIN_DOCUMENTS], formation)),
    operations: lisibles<OperationProprietaire & Enregistrement>(tables[MAGASIN_OPERATIONS_PROPRIETAIRES], formation, (o) => validerOperation(o).length === 0).gardes,
    illisibles: baux.rejetes + encaissements.rejetes,
  };
}

/** Reads the rent data from the local database; the register of documents only when asked. */
export async function lireDonneesLoyers(formation: boolean, avecDocuments = false): Promise<DonneesLoyers> {
  const tables = avecDocuments ? [...TABLES_LOYERS, MAGASIN_DOCUMENTS] : TABLES_LOYERS;
  const listes = await Promise.all(tables.map((t) => lireEnregistrements(t)));
  return donneesDesTables(Object.fromEntries(tables.map((t, i) => [t, listes[i]])), formation);
}

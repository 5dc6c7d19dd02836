// What a payout or a deposit return reads before it writes: the leases, payments and owners'
// operations of one mode (real or training) from the local database, each record checked like the
// rent screens check them, so that the amounts refused or allowed are those the screens showed.
import { MODULE5 } from '../core/catalogue/module5';
import type { Enregistrement } from '../core/definition';
import { lireEnregistrements } from '../core/lecture';
import { MAGASIN_BAUX, MAGASIN_CLIENTS, MAGASIN_ENCAISSEMENTS, MAGASIN_OPERATIONS_PROPRIETAIRES } from '../core/magasins';
import { libelleFiche } from '../core/references';
import type { Bail, Encaissement } from './bail-encaissement';
import { indexerEncaissements, type IndexEncaissements } from './imputation';
import type { OperationProprietaire } from './operations-proprietaires';
import { validerBail, validerEncaissement, validerOperation } from './validation';

/** The agency's cash book (module5). */
export const TABLE_CAISSE = MODULE5.table;

/** A write of an owner's operation refused before anything was written, with one French sentence per fault. */
export class OperationRefusee extends Error {
  readonly fautes: readonly string[];

  constructor(fautes: readonly string[]) {
    super(fautes.join(' '));
    this.name = 'OperationRefusee';
    this.fautes = fautes;
  }
}

export interface DonneesGerance {
  baux: Bail[];
  index: IndexEncaissements;
  operations: OperationProprietaire[];
  /** An owner's name as the screens show it ("(supprimé)" for a client gone). */
  nomDuClient: (id: string) => string;
  /** The cash book's records of the mode, for the numbers of new ones. */
  caisse: readonly Enregistrement[];
}

function duMode<T>(liste: readonly Enregistrement[], formation: boolean, valide: (e: Enregistrement) => boolean): T[] {
  return liste.filter((e) => (e.est_formation === true) === formation && valide(e)) as unknown as T[];
}

export async function donneesGerance(formation: boolean): Promise<DonneesGerance> {
  const [baux, encaissements, operations, clients, caisse] = await Promise.all(
    [MAGASIN_BAUX, MAGASIN_ENCAISSEMENTS, MAGASIN_OPERATIONS_PROPRIETAIRES, MAGASIN_CLIENTS, TABLE_CAISSE].map((t) => lireEnregistrements(t)),
  );
  const parId = new Map(clients!.map((c) => [c.id, c]));
  return {
    baux: duMode<Bail>(baux!, formation, (b) => validerBail(b).length === 0),
    index: indexerEncaissements(duMode<Encaissement>(encaissements!, formation, (e) => validerEncaissement(e, () => true).length === 0)),
    operations: duMode<OperationProprietaire>(operations!, formation, (o) => validerOperation(o).length === 0),
    nomDuClient: (id) => {
      const fiche = parId.get(id);
      return fiche ? libelleFiche(MAGASIN_CLIENTS, fiche) : '(supprimé)';
    },
    caisse: caisse!.filter((e) => (e.est_formation === true) === formation),
  };
}

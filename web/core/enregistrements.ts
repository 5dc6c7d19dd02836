// Saving and deleting records of the stores with the record lifecycle (the modules, leases,
// payments). Each runs in one read-write transaction over the stores written, `journal` and
// `meta`, so the records, the deletion markers and the journal entries are kept or lost together.
import { ajouterEntreesAuJournal, ajouterAuJournal, type ActionJournal, type NouvelleEntree } from './journal';
import { dansTransaction, ouvrirBase, requete } from './base';
import { nouvelUuid } from './crypto';
import type { Enregistrement } from './definition';
import { signalerEcritureFiches } from './lecture';
import { estIndelebile, estMagasinFiches, MAGASIN_BAUX, MAGASIN_DOCUMENTS, MAGASIN_ENCAISSEMENTS, MAGASIN_JOURNAL, MAGASIN_META, referencesDe } from './magasins';
import { bailActifQuiReference, bauxPeuventReferencer, libelleFiche, SuppressionRefusee, type FichesParId } from './references';
import { ecrireDansTransaction, estMarqueDansTransaction, fusionnerListes, lireDansTransaction, MOTIF_INDELEBILE, type RefusMarqueur, type Tombstone } from './tombstones';

/** A deletion of a record that is never deleted (an issued document): nothing is deleted. */
export class SuppressionInterdite extends Error {
  constructor() {
    super(MOTIF_INDELEBILE);
    this.name = 'SuppressionInterdite';
  }
}

/** Rejects a store without the record lifecycle: accounts, settings and the journal have their own code. */
export function verifierTableModule(table: string): void {
  if (!estMagasinFiches(table)) throw new Error(`La table « ${table} » n'existe pas.`);
}

/** An identifier given by the caller, as text; missing or blank means none. */
function texteOuRien(valeur: unknown): string | null {
  if (valeur === undefined || valeur === null) return null;
  const texte = String(valeur);
  return texte === '' ? null : texte;
}

function versionStockee(valeur: unknown): number {
  const n = Number(valeur);
  return Number.isFinite(n) && n > 0 ? Math.floor(n) : 0;
}

/** The facts each store's journal entries keep (journal key, record field), since the record may change afterwards. */
const FAITS_JOURNAL: Readonly<Record<string, readonly (readonly [string, string])[]>> = {
  // What the office checks a payment by and what an owner asks about later.
  [MAGASIN_ENCAISSEMENTS]: [['montant', 'montant'], ['mode', 'mode'], ['reference', 'reference_operateur'], ['etat', 'etat'], ['motif', 'motif_annulation']],
  // A document is in the journal's chain by its number and digest.
  [MAGASIN_DOCUMENTS]: [['numero', 'numero'], ['empreinte', 'empreinte'], ['etat', 'etat'], ['motif', 'motif_annulation']],
};

/**
 * The journal details of a save: its version, then the facts its store keeps in the journal
 * (a payment's amount, mode, reference, state and reason of a cancellation; a document's number
 * and digest).
 */
function detailsDeLaSauvegarde(table: string, fiche: Readonly<Record<string, unknown>>, version: number, mots: string | undefined): string {
  const details = [`version=${version}`];
  // The caller's own words (what the save is: a cancellation) come before the record's facts.
  if (mots) details.push(mots);
  for (const [cle, champ] of FAITS_JOURNAL[table] ?? []) {
    const valeur = fiche[champ];
    if ((typeof valeur === 'string' && valeur.trim() !== '') || typeof valeur === 'number') details.push(`${cle}=${String(valeur)}`);
  }
  return details.join('; ');
}

/** One record to save and the store it goes to. */
export interface Ecriture {
  table: string;
  enregistrement: Readonly<Record<string, unknown>>;
  /**
   * What the journal entry says besides the version, for a change whose facts must stay readable
   * in the journal after the record changes again (a cancelled payment's amount and reason).
   */
  detailsJournal?: string;
  /** The journal action when it is not a plain creation or modification (a document issued or cancelled). */
  action?: ActionJournal;
}

/**
 * Saves one record inside a read-write transaction over its store and `meta`, and returns what is
 * stored with the journal entry it calls for (none for a repeat or a training record).
 */
async function ecrireFiche(
  tx: IDBTransaction,
  table: string,
  enregistrement: Readonly<Record<string, unknown>>,
  utilisateur: string,
  options: OptionsEnregistrement,
  maintenant: string,
  detailsJournal: string | undefined,
  action: ActionJournal | undefined,
): Promise<{ fiche: Enregistrement; ecrit: boolean; entree: NouvelleEntree | null }> {
  const formation = options.formation === true;
  const id = texteOuRien(enregistrement['id']) ?? nouvelUuid();
  const opUuid = texteOuRien(enregistrement['op_uuid']) ?? nouvelUuid();
  const magasin = tx.objectStore(table);
  const stocke = (await requete(magasin.get(id))) as Enregistrement | undefined;
  if (stocke && stocke.op_uuid === opUuid) return { fiche: stocke, ecrit: false, entree: null };
  const version = versionStockee(stocke?.version_enregistrement) + 1;
  const nouveau: Enregistrement = {
    ...(stocke ?? {}),
    ...enregistrement,
    id,
    op_uuid: opUuid,
    version_enregistrement: version,
    cree_le: stocke?.cree_le ?? maintenant,
    modifie_le: maintenant,
    est_exemple: options.exemple ?? drapeauxStockes(stocke).est_exemple,
    est_formation: formation,
  } as Enregistrement;
  await requete(magasin.put(nouveau));
  if (formation) return { fiche: nouveau, ecrit: true, entree: null };
  // The list is read and rewritten only when this record carries a marker.
  if (await estMarqueDansTransaction(tx, table, id)) {
    const marqueurs = await lireDansTransaction(tx);
    await ecrireDansTransaction(tx, marqueurs.filter((t) => !(t.table === table && t.id === id)));
  }
  const entree: NouvelleEntree = { utilisateur, action: action ?? (stocke ? 'MODIFICATION' : 'CREATION'), cible: `${table}:${id}`, details: detailsDeLaSauvegarde(table, nouveau, version, detailsJournal) };
  return { fiche: nouveau, ecrit: true, entree };
}

/**
 * Saves several records, of one store or several, in one transaction with one journal entry per
 * record written, and returns what is stored, in the order given. All or nothing: a failure on
 * any record aborts the others and their journal entries. A record carrying the operation id
 * already stored is a repeat and changes nothing.
 */
export async function enregistrerPlusieurs(
  ecritures: readonly Ecriture[],
  utilisateur: string,
  options: OptionsEnregistrement = {},
): Promise<Enregistrement[]> {
  if (ecritures.length === 0) return [];
  for (const e of ecritures) verifierTableModule(e.table);
  const tables = [...new Set(ecritures.map((e) => e.table))];
  const { fiches, ecrits } = await dansTransaction([...tables, MAGASIN_JOURNAL, MAGASIN_META], 'readwrite', (tx) => enregistrerDansTransaction(tx, ecritures, utilisateur, options));
  signalerEcrits(ecrits);
  return fiches;
}

/** What `enregistrerDansTransaction` stored: every record in the order given, and those written by store. */
export interface EcritsTransaction {
  fiches: Enregistrement[];
  ecrits: Map<string, Enregistrement[]>;
}

/**
 * `enregistrerPlusieurs` inside a caller's read-write transaction over the stores written,
 * `journal` and `meta`, so that other writes join the same all-or-nothing step. The caller calls
 * `signalerEcrits` once the transaction has committed.
 */
export async function enregistrerDansTransaction(
  tx: IDBTransaction,
  ecritures: readonly Ecriture[],
  utilisateur: string,
  options: OptionsEnregistrement = {},
): Promise<EcritsTransaction> {
  for (const e of ecritures) verifierTableModule(e.table);
  const maintenant = new Date().toISOString();
  const ecrits = new Map<string, Enregistrement[]>();
  const fiches: Enregistrement[] = [];
  const entrees: NouvelleEntree[] = [];
  for (const { table, enregistrement, detailsJournal, action } of ecritures) {
    const r = await ecrireFiche(tx, table, enregistrement, utilisateur, options, maintenant, detailsJournal, action);
    fiches.push(r.fiche);
    if (r.ecrit) ecrits.set(table, [...(ecrits.get(table) ?? []), r.fiche]);
    if (r.entree) entrees.push(r.entree);
  }
  await ajouterEntreesAuJournal(tx, entrees);
  return { fiches, ecrits };
}

/** Tells this page's and other tabs' readers what a committed transaction wrote. */
export function signalerEcrits(ecrits: ReadonlyMap<string, readonly Enregistrement[]>): void {
  for (const [table, fiches] of ecrits) signalerEcritureFiches(table, fiches);
}

/**
 * The product's own flags for a record that comes from elsewhere (a collaborator's change, a
 * synchronisation package): never what it carries, but the stored record's, false for a new one.
 */
export function drapeauxStockes(stocke: Readonly<Record<string, unknown>> | undefined): { est_exemple: boolean; est_formation: boolean } {
  return { est_exemple: stocke?.['est_exemple'] === true, est_formation: stocke?.['est_formation'] === true };
}

/** The product's own flags of a save, never taken from the record it writes. */
export interface OptionsEnregistrement {
  /** A training record (training mode). */
  formation?: boolean;
  /**
   * Whether the record is an example: the form writes false, so that an edited example becomes an
   * ordinary record. Absent for a record that comes from elsewhere (a collaborator's change): then
   * the stored record's flag stays, false for a new one, whatever the record carries, since a
   * change marked as an example would leave the totals and go with "Effacer les exemples".
   */
  exemple?: boolean;
  /** For `enregistrer`: what the journal entry says besides the version (see `Ecriture`). */
  detailsJournal?: string;
}

/**
 * Saves a record and returns what is stored. A save that carries the operation id already
 * stored is a repeat of a save already made and changes nothing.
 */
export async function enregistrer(
  table: string,
  enregistrement: Readonly<Record<string, unknown>>,
  utilisateur: string,
  options: OptionsEnregistrement = {},
): Promise<Enregistrement> {
  const { detailsJournal, ...reste } = options;
  const ecriture: Ecriture = detailsJournal ? { table, enregistrement, detailsJournal } : { table, enregistrement };
  const [resultat] = await enregistrerPlusieurs([ecriture], utilisateur, reste);
  return resultat!;
}

/** The stores a deletion from `table` reads to refuse it: the leases and what they refer to, when they can refer to `table`. */
export function magasinsDuRefus(table: string): string[] {
  return bauxPeuventReferencer(table) ? [MAGASIN_BAUX, ...referencesDe(MAGASIN_BAUX).map((r) => r.table)] : [];
}

/** A lease's label (tenant — property) from the records it refers to, read inside a transaction over them. */
export async function libelleBailDansTransaction(tx: IDBTransaction, bail: Readonly<Record<string, unknown>>): Promise<string> {
  const lues = new Map<string, Map<string, Readonly<Record<string, unknown>>>>();
  for (const { champ, table } of referencesDe(MAGASIN_BAUX)) {
    const id = bail[champ];
    if (typeof id !== 'string' || id === '') continue;
    const fiche = (await requete(tx.objectStore(table).get(id))) as Readonly<Record<string, unknown>> | undefined;
    if (!fiche) continue;
    const parId = lues.get(table) ?? new Map();
    parId.set(id, fiche);
    lues.set(table, parId);
  }
  return libelleFiche(MAGASIN_BAUX, bail, (table): FichesParId | undefined => lues.get(table));
}

/**
 * The rule for deletions that arrive from elsewhere (a package's markers) inside a transaction over
 * the leases and what they refer to: a record an active lease refers to stays, the reason naming
 * the record and the lease. Undefined when no marker reaches a store the leases refer to.
 */
export async function refusParLesBaux(tx: IDBTransaction, tables: Iterable<string>): Promise<RefusMarqueur | undefined> {
  if (![...tables].some(bauxPeuventReferencer)) return undefined;
  const baux = (await requete(tx.objectStore(MAGASIN_BAUX).getAll())) as Record<string, unknown>[];
  return async (table, id) => {
    const bail = bailActifQuiReference(table, [id], baux);
    if (!bail) return null;
    const fiche = (await requete(tx.objectStore(table).get(id))) as Record<string, unknown> | undefined;
    const refus = new SuppressionRefusee(await libelleBailDansTransaction(tx, bail));
    return `« ${fiche ? libelleFiche(table, fiche) : id} » : ${refus.message}`;
  };
}

/**
 * Deletes records by id and marks each id deleted, also ids with no record, so that the
 * deletion still reaches other devices. Returns the number of ids given.
 *
 * Training records live beside the real ones in the same stores but are no business data: their
 * deletion writes no journal entry and no marker (a marker would travel in synchronisation
 * packages and delete a real record of the same id elsewhere), and it deletes only training
 * records, never a real record that happens to carry one of the ids.
 *
 * Rejects with `SuppressionRefusee`, deleting nothing, when an active lease (a training one for a
 * training deletion) refers to one of the ids.
 */
export async function supprimer(table: string, ids: readonly unknown[], utilisateur: string, formation = false): Promise<number> {
  if (ids.length === 0) return 0;
  verifierTableModule(table);
  if (estIndelebile(table)) throw new SuppressionInterdite();
  const maintenant = new Date().toISOString();
  const textes = ids.map((id) => String(id));
  let retires = textes;
  // A database still at a schema without leases (only ever opened so by the upgrade tests) has none to check.
  const base = await ouvrirBase();
  const lus = magasinsDuRefus(table).filter((nom) => base.objectStoreNames.contains(nom));
  await dansTransaction([...new Set([table, MAGASIN_JOURNAL, MAGASIN_META, ...lus])], 'readwrite', async (tx) => {
    // A record an active lease refers to stays, and with it every other one of the same request.
    if (lus.includes(MAGASIN_BAUX)) {
      const bail = bailActifQuiReference(table, textes, (await requete(tx.objectStore(MAGASIN_BAUX).getAll())) as Record<string, unknown>[], formation);
      if (bail) throw new SuppressionRefusee(await libelleBailDansTransaction(tx, bail));
    }
    const magasin = tx.objectStore(table);
    if (formation) {
      retires = [];
      for (const id of textes) {
        const stocke = (await requete(magasin.get(id))) as Enregistrement | undefined;
        if (stocke?.est_formation === true) {
          await requete(magasin.delete(id));
          retires.push(id);
        }
      }
      return;
    }
    for (const id of textes) magasin.delete(id);
    const nouveaux: Tombstone[] = textes.map((id) => ({ table, id, deleted_at: maintenant, deleted_by: String(utilisateur) }));
    await ecrireDansTransaction(tx, fusionnerListes(await lireDansTransaction(tx), nouveaux));
    await ajouterAuJournal(tx, utilisateur, 'SUPPRESSION_GROUPEE', table, `nb=${ids.length}`);
  });
  signalerEcritureFiches(table, [], retires);
  return ids.length;
}

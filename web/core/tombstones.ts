// Deletion markers kept for synchronisation packages: one per table and id, in order of
// deletion, the last 2000 only.
//
// A full list is a large value that the database keeps out of line, so reading it costs more than
// the rest of a save. Every write of the list therefore also stores a fresh revision stamp, and
// this page remembers the keys of the list it last read or wrote with that stamp: a save only has
// to read the small stamp to learn whether its record carries a marker. The list must only ever
// be written through `ecrireDansTransaction`, which keeps the stamp and the list together.
import { nouvelUuid } from './crypto';
import { ajouterAuJournal, MAGASIN_JOURNAL } from './journal';
import { dansTransaction, requete } from './base';
import { CLES_META, estIndelebile, estMagasinFiches, MAGASIN_META, MAGASINS_PAQUET } from './magasins';
import { signalerEcriture } from './lecture';

export interface Tombstone {
  table: string;
  id: string;
  deleted_at: string;
  deleted_by: string;
}

export const CLE_TOMBSTONES = CLES_META.tombstones;
export const MAX_TOMBSTONES = 2000;
/** The `meta` entry that changes with every write of the list. */
export const CLE_REVISION_TOMBSTONES = CLES_META.revisionTombstones;

/** The keys of the list as stored under a revision stamp, as this page last saw them. */
let memoire: { revision: string; cles: ReadonlySet<string> } | null = null;

function cleDe(t: Pick<Tombstone, 'table' | 'id'>): string {
  return `${t.table}|${t.id}`;
}

function estMarqueur(valeur: unknown): valeur is Tombstone {
  return typeof valeur === 'object' && valeur !== null && !Array.isArray(valeur);
}

/** The stored list; anything that is not a list reads as empty, and entries that are not objects are dropped. */
export function listeTombstones(valeur: unknown): Tombstone[] {
  return Array.isArray(valeur) ? valeur.filter(estMarqueur) : [];
}

/** Adds markers: a marker already present keeps its place and takes the new values; new ones go last. */
export function fusionnerListes(existants: readonly Tombstone[], entrants: readonly Tombstone[]): Tombstone[] {
  const parCle = new Map<string, Tombstone>();
  for (const t of existants) parCle.set(cleDe(t), t);
  for (const t of entrants) parCle.set(cleDe(t), t);
  const liste = [...parCle.values()];
  return liste.length > MAX_TOMBSTONES ? liste.slice(liste.length - MAX_TOMBSTONES) : liste;
}

/** Reads the list inside a transaction that covers `meta`. */
export async function lireDansTransaction(tx: IDBTransaction): Promise<Tombstone[]> {
  const entree = (await requete(tx.objectStore(MAGASIN_META).get(CLE_TOMBSTONES))) as { valeur?: unknown } | undefined;
  return listeTombstones(entree?.valeur);
}

/**
 * Stores the list with a new revision stamp. If the transaction is later aborted, the stamp
 * remembered here is found nowhere in the database and is simply never trusted.
 */
export async function ecrireDansTransaction(tx: IDBTransaction, marqueurs: readonly Tombstone[]): Promise<IDBValidKey> {
  // A store whose records are never deleted never gets a marker, whatever list is handed in.
  const liste = marqueurs.filter((t) => !estIndelebile(t.table));
  const meta = tx.objectStore(MAGASIN_META);
  const revision = nouvelUuid();
  const [cle] = await Promise.all([
    requete(meta.put({ cle: CLE_TOMBSTONES, valeur: liste })),
    requete(meta.put({ cle: CLE_REVISION_TOMBSTONES, valeur: revision })),
  ]);
  memoire = { revision, cles: new Set(liste.map(cleDe)) };
  return cle;
}

/**
 * Whether a record carries a marker, inside a transaction that covers `meta`. The list itself is
 * read only when its stamp is not the one remembered (another page wrote it, or this page has
 * not seen it yet); a list stored without a stamp is read every time.
 */
export async function estMarqueDansTransaction(tx: IDBTransaction, table: string, id: string): Promise<boolean> {
  const entree = (await requete(tx.objectStore(MAGASIN_META).get(CLE_REVISION_TOMBSTONES))) as { valeur?: unknown } | undefined;
  const revision = typeof entree?.valeur === 'string' ? entree.valeur : null;
  const cle = cleDe({ table, id });
  if (revision !== null && memoire?.revision === revision) return memoire.cles.has(cle);
  const cles = new Set((await lireDansTransaction(tx)).map(cleDe));
  if (revision !== null) memoire = { revision, cles };
  return cles.has(cle);
}

export function lireTombstones(): Promise<Tombstone[]> {
  return dansTransaction(MAGASIN_META, 'readonly', lireDansTransaction);
}

/** Merges incoming markers into the stored list and returns the stored list. */
export function fusionnerTombstones(entrants: readonly Tombstone[]): Promise<Tombstone[]> {
  return dansTransaction(MAGASIN_META, 'readwrite', async (tx) => {
    const liste = fusionnerListes(await lireDansTransaction(tx), listeTombstones(entrants));
    await ecrireDansTransaction(tx, liste);
    return liste;
  });
}

/** An incoming deletion the caller's rules refuse, and why (French). */
export interface MarqueurRefuse {
  table: string;
  id: string;
  motif: string;
}

/** The caller's rule on an incoming deletion of a present record: why it is refused, or null. */
export type RefusMarqueur = (table: string, id: string) => Promise<string | null>;

export const MOTIF_INDELEBILE = 'Un document émis ne se supprime jamais : il reste au registre, annulé au besoin.';

/** Beyond this many markers for one store, its keys are read at once. */
const LOT_MARQUEURS = 200;

/** Whether a marker names a record of a store of records that a deletion can reach. */
function viseUnEnregistrement(t: Tombstone): boolean {
  return estMagasinFiches(t.table) && t.id !== undefined && t.id !== null && String(t.id) !== '';
}

/**
 * Applies incoming deletions inside a read-write transaction that covers every store of packages,
 * `meta` and `journal`: deletes the records they name, merges the whole list into the stored one
 * and journals `SYNC_TOMBSTONES` when something was deleted. Returns the number deleted and the
 * stored list after the merge. Markers are applied without comparing times. A deletion `refuser`
 * refuses keeps its record and leaves its marker out of the list, and is returned with its reason.
 */
export async function appliquerTombstonesDansTransaction(
  tx: IDBTransaction,
  entrants: readonly Tombstone[],
  utilisateur: string,
  refuser?: RefusMarqueur,
): Promise<{ supprimes: number; liste: Tombstone[]; tables: string[]; refusees: MarqueurRefuse[] }> {
  const liste = listeTombstones(entrants);
  const stockee = await lireDansTransaction(tx);
  const refusees: MarqueurRefuse[] = [];
  if (liste.length === 0) return { supprimes: 0, liste: stockee, tables: [], refusees };
  let supprimes = 0;
  const tables = new Set<string>();
  // Markers naming the same record count once; a forged package may repeat one a hundred
  // thousand times.
  const cibles = new Map<string, Set<string>>();
  for (const t of liste.filter(viseUnEnregistrement)) {
    const ids = cibles.get(t.table) ?? new Set<string>();
    ids.add(String(t.id));
    cibles.set(t.table, ids);
  }
  for (const [table, ids] of cibles) {
    const magasin = tx.objectStore(table);
    // Many markers are checked against one read of the store's keys rather than a request each.
    const presentes = ids.size > LOT_MARQUEURS ? new Set((await requete(magasin.getAllKeys())).filter((k) => typeof k === 'string')) : null;
    for (const id of ids) {
      const present = presentes ? presentes.has(id) : (await requete(magasin.getKey(id))) !== undefined;
      if (!present) continue;
      const motif = estIndelebile(table) ? MOTIF_INDELEBILE : refuser ? await refuser(table, id) : null;
      if (motif !== null) {
        refusees.push({ table, id, motif });
        continue;
      }
      magasin.delete(id);
      tables.add(table);
      supprimes++;
    }
  }
  // A refused deletion leaves no marker here either, or it would travel on and hold the record back.
  const gardes = refusees.length === 0 ? liste : liste.filter((t) => !refusees.some((r) => r.table === t.table && r.id === String(t.id)));
  const fusion = fusionnerListes(stockee, gardes);
  await ecrireDansTransaction(tx, fusion);
  if (supprimes > 0) await ajouterAuJournal(tx, utilisateur, 'SYNC_TOMBSTONES', 'sync_locale', `nb=${supprimes}`);
  return { supprimes, liste: fusion, tables: [...tables], refusees };
}

/**
 * Applies the deletions of a synchronisation package in one transaction: the deletions, the
 * merged list and the journal entry are kept or lost together. Returns how many records were
 * actually deleted.
 */
export async function appliquerTombstones(entrants: readonly Tombstone[], utilisateur: string): Promise<number> {
  if (listeTombstones(entrants).length === 0) return 0;
  const r = await dansTransaction([...MAGASINS_PAQUET, MAGASIN_META, MAGASIN_JOURNAL], 'readwrite', (tx) =>
    appliquerTombstonesDansTransaction(tx, entrants, utilisateur),
  );
  signalerEcriture(r.tables);
  return r.supprimes;
}

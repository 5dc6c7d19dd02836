// Whole-store reads of module records, kept in memory until a write touches the store: here,
// or in another tab of the same origin, which announces its writes on a broadcast channel.
import { dansTransaction, requete } from './base';
import type { Enregistrement } from './definition';

const NOM_CANAL = 'korvel-ecritures-v1';

interface Entree {
  generation: number;
  lecture: Promise<readonly Enregistrement[]> | null;
  /** The list once read, while it is current. */
  valeur: readonly Enregistrement[] | null;
}

const memoire = new Map<string, Entree>();
let canal: BroadcastChannel | null | undefined;

function entree(table: string): Entree {
  let e = memoire.get(table);
  if (!e) {
    e = { generation: 0, lecture: null, valeur: null };
    memoire.set(table, e);
  }
  return e;
}

function oublier(tables: Iterable<string>): void {
  for (const table of tables) {
    const e = entree(table);
    e.generation++;
    e.lecture = null;
    e.valeur = null;
  }
}

function canalEcritures(): BroadcastChannel | null {
  if (canal !== undefined) return canal;
  const Canal = (globalThis as { BroadcastChannel?: typeof BroadcastChannel }).BroadcastChannel;
  canal = Canal ? new Canal(NOM_CANAL) : null;
  if (canal) {
    canal.onmessage = (evenement: MessageEvent) => {
      const tables = (evenement.data as { tables?: unknown } | null)?.tables;
      if (Array.isArray(tables)) oublier(tables.filter((t): t is string => typeof t === 'string'));
    };
    // The channel must not keep a Node process alive.
    (canal as { unref?: () => void }).unref?.();
  }
  return canal;
}

/** Called after every committed write to module stores. */
export function signalerEcriture(tables: Iterable<string>): void {
  const liste = [...tables];
  if (liste.length === 0) return;
  oublier(liste);
  canalEcritures()?.postMessage({ tables: liste });
}

/** Where `id` stands in a list kept in key order, as the store returns it. */
function rang(liste: readonly Enregistrement[], id: string): number {
  let bas = 0;
  let haut = liste.length;
  while (bas < haut) {
    const milieu = (bas + haut) >> 1;
    if (liste[milieu]!.id < id) bas = milieu + 1;
    else haut = milieu;
  }
  return bas;
}

/**
 * Called after a committed write of known records of one store. The list in memory takes them in
 * place of a new read of the whole store, which would cost a store of thousands of records a full
 * read after every save; the records left alone stay the same objects. Other tabs forget the store.
 */
export function signalerEcritureFiches(table: string, ecrits: readonly Enregistrement[], supprimes: readonly string[] = []): void {
  canalEcritures()?.postMessage({ tables: [table] });
  const e = entree(table);
  const avant = e.valeur;
  e.generation++;
  if (!avant) {
    e.lecture = null;
    return;
  }
  let liste = avant.slice();
  if (supprimes.length > 0) {
    const retires = new Set(supprimes);
    liste = liste.filter((x) => !retires.has(x.id));
  }
  for (const ecrit of ecrits) {
    const copie = { ...ecrit };
    const r = rang(liste, copie.id);
    if (liste[r]?.id === copie.id) liste[r] = copie;
    else liste.splice(r, 0, copie);
  }
  const valeur = Object.freeze(liste) as readonly Enregistrement[];
  e.valeur = valeur;
  e.lecture = Promise.resolve(valeur);
}

/** Forgets everything read (a new database, a test case). */
export function viderMemoireLectures(): void {
  oublier([...memoire.keys()]);
}

/**
 * Every record of a module store. The array is shared by all callers until the next write and
 * must not be changed.
 */
export function lireEnregistrements(table: string): Promise<readonly Enregistrement[]> {
  canalEcritures();
  const e = entree(table);
  if (e.lecture) return e.lecture;
  const generation = e.generation;
  const lecture = dansTransaction(table, 'readonly', (tx) =>
    requete(tx.objectStore(table).getAll() as IDBRequest<Enregistrement[]>),
  ).then((liste) => Object.freeze(liste) as readonly Enregistrement[]);
  e.lecture = lecture;
  // A write during the read, or a failed read, leaves nothing behind in memory.
  lecture.then(
    (liste) => {
      if (e.generation !== generation) {
        if (e.lecture === lecture) e.lecture = null;
      } else if (e.lecture === lecture) {
        e.valeur = liste;
      }
    },
    () => {
      if (e.lecture === lecture) e.lecture = null;
    },
  );
  return lecture;
}

/** How many records a store holds, without reading them (whether any document was issued yet). */
export function compterEnregistrements(table: string): Promise<number> {
  return dansTransaction(table, 'readonly', (tx) => requete(tx.objectStore(table).count()));
}

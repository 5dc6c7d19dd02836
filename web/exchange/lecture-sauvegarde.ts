// The backup's content as compact JSON in UTF-8, the bytes of JSON.stringify(contenuSauvegarde(…)).
// Reading a store and writing its JSON is most of an export's time, so where the page can have a
// worker the stores are shared out between the page's thread and one worker, each reading its
// share in its own transaction. This page's writes are held back until both transactions are
// open, so that they read the same state.
import { IDENTIFIANT_PAQUET, dansTransaction, requete, retenirEcritures } from '../core/base';
import { TABLES_CATALOGUE } from '../core/catalogue';
import type { Structure } from '../core/parametres';
import type { MessageLecteur } from './lecture.worker';

/** How long the worker may take to open its transaction before the page reads every store itself. */
const DELAI_OUVERTURE_MS = 3000;

function concatener(parties: readonly Uint8Array[]): Uint8Array {
  const sortie = new Uint8Array(parties.reduce((t, x) => t + x.length, 0));
  let p = 0;
  for (const x of parties) {
    sortie.set(x, p);
    p += x.length;
  }
  return sortie;
}

/** Reads `tables` in this page in one transaction; `ouverte` runs once the transaction exists. */
function lireIci(tables: readonly string[], parties: Map<string, Uint8Array>, ouverte: () => void = () => undefined): Promise<void> {
  const encodeur = new TextEncoder();
  return dansTransaction([...tables], 'readonly', (tx) => {
    ouverte();
    return Promise.all(
      tables.map(async (table) => {
        const liste = await requete(tx.objectStore(table).getAll() as IDBRequest<unknown[]>);
        parties.set(table, encodeur.encode(`,${JSON.stringify(table)}:${JSON.stringify(liste)}`));
      }),
    ).then(() => undefined);
  });
}

/** The stores' record counts, only to share the work out evenly (a stale count costs nothing). */
function compter(): Promise<number[]> {
  return dansTransaction([...TABLES_CATALOGUE], 'readonly', (tx) => Promise.all(TABLES_CATALOGUE.map((t) => requete(tx.objectStore(t).count()))));
}

/** Largest first, each store to the thread with the fewer records so far; the worker's share. */
function partageTravailleur(comptes: readonly number[]): string[] {
  const ordre = TABLES_CATALOGUE.map((table, i) => ({ table, n: comptes[i] ?? 0 })).sort((a, b) => b.n - a.n);
  let ici = 0;
  let travailleur = 0;
  const part: string[] = [];
  for (const { table, n } of ordre) {
    if (travailleur < ici) {
      part.push(table);
      travailleur += n;
    } else ici += n;
  }
  return part;
}

/** Reads the worker's share; resolves false when it could not open its transaction in time. */
async function lireAvecTravailleur(parties: Map<string, Uint8Array>): Promise<boolean> {
  const comptes = await compter();
  const part = partageTravailleur(comptes);
  if (part.length === 0) return false;
  let travailleur: Worker;
  try {
    travailleur = new Worker(new URL('./lecture.worker.ts', import.meta.url), { type: 'module' });
  } catch {
    return false;
  }
  const rouvrir = retenirEcritures();
  try {
    let signalerOuverture = (_ouverte: boolean) => undefined as void;
    const ouverture = new Promise<boolean>((resoudre) => (signalerOuverture = resoudre));
    let signalerFin = (_ok: boolean) => undefined as void;
    const fin = new Promise<boolean>((resoudre) => (signalerFin = resoudre));
    const recus = new Map<string, Uint8Array>();
    travailleur.onmessage = (m: MessageEvent<MessageLecteur>) => {
      if (m.data.type === 'ouverte') signalerOuverture(true);
      else if (m.data.type === 'table') {
        recus.set(m.data.table, m.data.octets);
        if (recus.size === part.length) signalerFin(true);
      } else {
        signalerOuverture(false);
        signalerFin(false);
      }
    };
    travailleur.onerror = () => {
      signalerOuverture(false);
      signalerFin(false);
    };
    const delai = setTimeout(() => signalerOuverture(false), DELAI_OUVERTURE_MS);
    travailleur.postMessage({ tables: part });
    const ouverte = await ouverture;
    clearTimeout(delai);
    if (!ouverte) return false;
    const ici = TABLES_CATALOGUE.filter((t) => !part.includes(t));
    const [, ok] = await Promise.all([lireIci(ici, parties, rouvrir), fin]);
    if (!ok) return false;
    for (const [table, octets] of recus) parties.set(table, octets);
    return true;
  } finally {
    rouvrir();
    travailleur.terminate();
  }
}

/**
 * The content's bytes: each store's list turned into text and bytes as soon as it is read, then
 * dropped. Where the worker fails at any point, the page reads every store again itself; `suivi`
 * tells on how many threads it was read.
 */
export async function clairSauvegarde(structure: Structure, maintenant = new Date(), suivi?: { fils: number }): Promise<Uint8Array> {
  const parties = new Map<string, Uint8Array>();
  const processeurs = typeof navigator === 'undefined' ? 1 : navigator.hardwareConcurrency || 1;
  const enParallele = typeof Worker !== 'undefined' && processeurs > 1 && (await lireAvecTravailleur(parties).catch(() => false));
  if (suivi) suivi.fils = enParallele ? 2 : 1;
  if (!enParallele) {
    parties.clear();
    await lireIci(TABLES_CATALOGUE, parties);
  }
  const encodeur = new TextEncoder();
  return concatener([
    encodeur.encode(`{"application":${JSON.stringify(IDENTIFIANT_PAQUET)},"exporte_le":${JSON.stringify(maintenant.toISOString())},"structure":${JSON.stringify(structure)}`),
    ...TABLES_CATALOGUE.map((table) => parties.get(table)!),
    encodeur.encode('}'),
  ]);
}

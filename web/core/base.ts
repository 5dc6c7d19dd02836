// The application's IndexedDB database: name, schema and the small helpers every operation uses.
import { cheminIndex, indexParValeur, magasinsDeVersion, VERSION_SCHEMA } from './magasins';

export { indexDuModule } from './magasins';

export const IDENTIFIANT_PAQUET = 'com.korvel.agence_immobiliere';
export const NOM_BASE = `korvel_${IDENTIFIANT_PAQUET.replace(/[^A-Za-z0-9]/g, '_')}`;
/** The schema version: every store of `magasins.ts` with the version that created it. */
export const VERSION_BASE = VERSION_SCHEMA;

let fabrique: IDBFactory | null = null;
let versionOuverte = VERSION_BASE;
let connexion: Promise<IDBDatabase> | null = null;

/**
 * Chooses the IndexedDB implementation (tests give each case a fresh one) and drops the open
 * connection. `version` opens the schema of an earlier version, for the tests of an upgrade.
 */
export function utiliserFabrique(nouvelle: IDBFactory | null, version = VERSION_BASE): void {
  void fermerBase();
  fabrique = nouvelle;
  versionOuverte = version;
}

/** Closes the shared connection; resolves once it is closed. */
export async function fermerBase(): Promise<void> {
  const ouverte = connexion;
  connexion = null;
  if (ouverte) await ouverte.then((db) => db.close(), () => undefined);
}

/**
 * Brings a database up to `version` inside its upgrade transaction: creates every store and index
 * of that version that it lacks, and leaves every store it holds, with its records, as it is.
 */
function creerSchema(db: IDBDatabase, tx: IDBTransaction, version: number): void {
  for (const m of magasinsDeVersion(version)) {
    const magasin = db.objectStoreNames.contains(m.nom) ? tx.objectStore(m.nom) : db.createObjectStore(m.nom, { keyPath: m.cle });
    for (const i of m.index) if (!magasin.indexNames.contains(i)) magasin.createIndex(i, cheminIndex(i), { multiEntry: indexParValeur(i) });
  }
}

/** The open database, opened once and shared. */
export function ouvrirBase(): Promise<IDBDatabase> {
  if (connexion) return connexion;
  const source = fabrique ?? (globalThis as { indexedDB?: IDBFactory }).indexedDB;
  if (!source) return Promise.reject(new Error('Base de données locale indisponible sur cet appareil.'));
  const ouverture = new Promise<IDBDatabase>((resolve, reject) => {
    const version = versionOuverte;
    const requete = source.open(NOM_BASE, version);
    requete.onupgradeneeded = () => creerSchema(requete.result, requete.transaction!, version);
    requete.onsuccess = () => {
      const db = requete.result;
      // Another tab asking for a newer schema gets the database instead of waiting forever.
      db.onversionchange = () => {
        db.close();
        if (connexion === ouverture) connexion = null;
      };
      resolve(db);
    };
    requete.onerror = () => reject(requete.error ?? new Error('Ouverture de la base de données impossible.'));
    requete.onblocked = () => reject(new Error('La base de données est bloquée par un autre onglet de l\'application.'));
  });
  connexion = ouverture;
  ouverture.catch(() => {
    if (connexion === ouverture) connexion = null;
  });
  return ouverture;
}

/** Set while this page's new writing transactions wait (see retenirEcritures). */
let porteEcritures: Promise<void> | null = null;

/**
 * Holds this page's new writing transactions back until the returned function is called (at the
 * latest after `delaiMs`, so that a reader that never answers cannot stop every save): readers
 * that open their transactions meanwhile, here and in workers, all see the same state, since a
 * transaction sees every writing transaction created before it and none created after it.
 */
export function retenirEcritures(delaiMs = 5000): () => void {
  let ouvrir = () => undefined as void;
  const porte = new Promise<void>((resoudre) => (ouvrir = resoudre));
  const precedente = porteEcritures;
  const cetteFois = precedente ? Promise.all([precedente, porte]).then(() => undefined) : porte;
  porteEcritures = cetteFois;
  const minuterie = setTimeout(() => rouvrir(), delaiMs);
  const rouvrir = () => {
    clearTimeout(minuterie);
    ouvrir();
    if (porteEcritures === cetteFois) porteEcritures = null;
  };
  return rouvrir;
}

/** Promise of one request; awaiting it inside a transaction keeps the transaction alive. */
export function requete<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

/**
 * Runs `travail` in one transaction and resolves with its result once the transaction has
 * committed. `travail` may await requests of this transaction only: any other wait (Web Crypto,
 * timers) lets the transaction commit early. A failure anywhere aborts the whole transaction.
 */
export async function dansTransaction<T>(
  magasins: string | string[],
  mode: IDBTransactionMode,
  travail: (tx: IDBTransaction) => Promise<T> | T,
): Promise<T> {
  const db = await ouvrirBase();
  if (mode === 'readwrite') while (porteEcritures) await porteEcritures;
  const tx = db.transaction(magasins, mode);
  const fin = new Promise<void>((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onabort = () => reject(tx.error ?? new Error('Opération annulée par la base de données.'));
    tx.onerror = (evenement) => {
      reject((evenement.target as IDBRequest | null)?.error ?? tx.error ?? new Error('Erreur de la base de données.'));
    };
  });
  fin.catch(() => undefined);
  let resultat: T;
  try {
    resultat = await travail(tx);
  } catch (erreur) {
    try {
      tx.abort();
    } catch {
      // Already finished or aborted.
    }
    throw erreur;
  }
  await fin;
  if (mode === 'readwrite') generation++;
  return resultat;
}

let generation = 0;

/**
 * Counts the write transactions committed by this page. Whoever mirrors the database elsewhere
 * (the LAN share's snapshot) compares it with the count it last saw instead of re-reading
 * everything.
 */
export function generationEcritures(): number {
  return generation;
}

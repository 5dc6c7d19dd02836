// The audit journal: every change that matters appends one entry whose digest covers its own
// content and the digest of the entry before it, so that editing, inserting or removing an
// entry later breaks the chain at that point. Nothing in the application edits or deletes an entry.
import { MAGASIN_JOURNAL } from './magasins';
import { dansTransaction, requete } from './base';
import { sha256HexSynchrone, nouvelUuid, sha256_hex } from './crypto';

export { sha256_hex };

export type ActionJournal =
  | 'INITIALISATION'
  | 'CREATION'
  | 'MODIFICATION'
  | 'SUPPRESSION_GROUPEE'
  | 'GENERATION_EXEMPLES'
  | 'EFFACEMENT_EXEMPLES'
  | 'RESTAURATION_SAUVEGARDE'
  | 'SYNC_TOMBSTONES'
  | 'IMPORT_PAQUET_SYNC'
  | 'CONFLIT_RESOLU_LOCAL'
  | 'CONFLIT_RESOLU_DISTANT'
  | 'MAJ_PARAMETRES'
  | 'DEMARRAGE_WIFI_LOCAL'
  | 'ARRET_WIFI_LOCAL'
  | 'AJOUT_COLLABORATEUR'
  | 'REVOCATION_COLLAB'
  | 'REACTIVATION_COLLAB'
  | 'REVOCATION_APPAREIL_WIFI'
  | 'INVITATION_VALIDEE'
  | 'REFUS_MODIFICATION_WIFI'
  | 'EMISSION_DOCUMENT'
  | 'ANNULATION_DOCUMENT';

export interface EntreeJournal {
  id: string;
  horodatage: string;
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
  hash_precedent: string;
  hash_courant: string;
}

export interface VerificationJournal {
  intact: boolean;
  total: number;
  anomalieIndex?: number;
}

export { MAGASIN_JOURNAL };
/** The value the chain starts from. */
export const EMPREINTE_INITIALE = '0'.repeat(64);

type ContenuEntree = Pick<EntreeJournal, 'hash_precedent' | 'horodatage' | 'utilisateur' | 'action' | 'cible' | 'details'>;

/** The digest of an entry: its previous digest and its fields joined by "|", in a fixed order. */
export function empreinteEntree(e: ContenuEntree): string {
  return sha256HexSynchrone(`${e.hash_precedent}|${e.horodatage}|${e.utilisateur}|${e.action}|${e.cible}|${e.details}`);
}

/**
 * The stamp of a new entry: now, or one millisecond after the last entry when the clock has
 * not moved past it, so that the order of stamps is the order of writing.
 */
export function horodatageSuivant(dernier: string | undefined, maintenant: Date = new Date()): string {
  const present = maintenant.toISOString();
  if (dernier === undefined || present > dernier) return present;
  const ms = Date.parse(dernier);
  return Number.isFinite(ms) ? new Date(ms + 1).toISOString() : present;
}

/** What a new entry says; its stamp and digests come from the entry before it. */
export interface NouvelleEntree {
  utilisateur: string;
  action: ActionJournal;
  cible: string;
  details: string;
}

function entreeApres(dernier: EntreeJournal | undefined, e: NouvelleEntree): EntreeJournal {
  const contenu: ContenuEntree = {
    hash_precedent: dernier ? String(dernier.hash_courant) : EMPREINTE_INITIALE,
    horodatage: horodatageSuivant(dernier ? String(dernier.horodatage) : undefined),
    utilisateur: String(e.utilisateur),
    action: e.action,
    cible: String(e.cible),
    details: String(e.details),
  };
  return { id: nouvelUuid(), ...contenu, hash_courant: empreinteEntree(contenu) };
}

/**
 * Appends one entry inside a read-write transaction that covers `journal`. The transaction
 * serialises appends, and the digest is computed synchronously so the transaction stays open.
 */
export async function ajouterAuJournal(
  tx: IDBTransaction,
  utilisateur: string,
  action: ActionJournal,
  cible: string,
  details: string,
): Promise<EntreeJournal> {
  const [entree] = await ajouterEntreesAuJournal(tx, [{ utilisateur, action, cible, details }]);
  return entree!;
}

/**
 * Appends several entries in their order inside a read-write transaction that covers `journal`.
 * The last entry is read once and each new one chains on the one before it, so a batch of writes
 * costs one round trip to the database instead of two per entry.
 */
export async function ajouterEntreesAuJournal(tx: IDBTransaction, nouvelles: readonly NouvelleEntree[]): Promise<EntreeJournal[]> {
  if (nouvelles.length === 0) return [];
  const magasin = tx.objectStore(MAGASIN_JOURNAL);
  const curseur = await requete(magasin.index('horodatage').openCursor(null, 'prev'));
  let dernier = curseur?.value as EntreeJournal | undefined;
  const entrees: EntreeJournal[] = [];
  let ajout: IDBRequest | null = null;
  for (const e of nouvelles) {
    dernier = entreeApres(dernier, e);
    entrees.push(dernier);
    // A failed add aborts the transaction, which rejects the whole write.
    ajout = magasin.add(dernier);
  }
  await requete(ajout!);
  return entrees;
}

/** Appends one entry in a transaction of its own; for actions that are not record writes. */
export function journaliser(utilisateur: string, action: ActionJournal, cible: string, details: string): Promise<EntreeJournal> {
  return dansTransaction(MAGASIN_JOURNAL, 'readwrite', (tx) => ajouterAuJournal(tx, utilisateur, action, cible, details));
}

/** Entries read per request while verifying. */
const LOT_VERIFICATION = 4000;

/**
 * Checks the chain over all entries in stamp order; reports the first bad position, repairs
 * nothing.
 */
export function verifier_journal(): Promise<VerificationJournal> {
  return verifierParLots(LOT_VERIFICATION);
}

/** Number of entries at the end of a sorted batch that carry its last stamp. */
function egauxEnFin(lu: readonly EntreeJournal[], dernier: string): number {
  let n = 0;
  while (n < lu.length && String(lu[lu.length - 1 - n]!.horodatage) === dernier) n++;
  return n;
}

/**
 * The entries are read in batches, the next batch being requested before the current one is
 * hashed, so that reading and hashing overlap. A batch starts at the last stamp seen, inclusive,
 * and skips the entries with that stamp already checked, so equal stamps are never lost.
 */
export function verifierParLots(taille: number): Promise<VerificationJournal> {
  return dansTransaction(MAGASIN_JOURNAL, 'readonly', async (tx) => {
    const index = tx.objectStore(MAGASIN_JOURNAL).index('horodatage');
    const Plage = (globalThis as { IDBKeyRange?: typeof IDBKeyRange }).IDBKeyRange;
    const compte = requete(index.count());
    const lire = (depuis: string | null, dejaVus: number): Promise<EntreeJournal[]> =>
      Plage
        ? requete(index.getAll(depuis === null ? null : Plage.lowerBound(depuis), dejaVus + taille) as IDBRequest<EntreeJournal[]>)
        : requete(index.getAll() as IDBRequest<EntreeJournal[]>);
    let attendu = EMPREINTE_INITIALE;
    let position = 0;
    let enCours = lire(null, 0);
    let dejaVus = 0;
    for (;;) {
      const lu = await enCours;
      const fin = !Plage || lu.length < dejaVus + taille;
      const dernier = lu.length > 0 ? String(lu[lu.length - 1]!.horodatage) : '';
      const suivants = lu.length > 0 ? egauxEnFin(lu, dernier) : 0;
      if (!fin) {
        enCours = lire(dernier, suivants);
        // Left unawaited when an anomaly ends the check early.
        enCours.catch(() => undefined);
      }
      for (let i = dejaVus; i < lu.length; i++, position++) {
        const e = lu[i]!;
        if (e.hash_precedent !== attendu || empreinteEntree(e) !== e.hash_courant) {
          return { intact: false, total: await compte, anomalieIndex: position };
        }
        attendu = e.hash_courant;
      }
      if (fin) return { intact: true, total: await compte };
      dejaVus = suivants;
    }
  });
}

/** The latest entries, newest first (the journal screen shows 80). */
export function lireEntreesRecentes(nombre = 80): Promise<EntreeJournal[]> {
  return dansTransaction(MAGASIN_JOURNAL, 'readonly', async (tx) => {
    const entrees: EntreeJournal[] = [];
    if (nombre <= 0) return entrees;
    const index = tx.objectStore(MAGASIN_JOURNAL).index('horodatage');
    await new Promise<void>((resolve, reject) => {
      const req = index.openCursor(null, 'prev');
      req.onerror = () => reject(req.error);
      req.onsuccess = () => {
        const c = req.result;
        if (!c) return resolve();
        entrees.push(c.value as EntreeJournal);
        if (entrees.length >= nombre) resolve();
        else c.continue();
      };
    });
    return entrees;
  });
}

// Synchronisation packages: two installations exchange their records (`MAGASINS_PAQUET`) and deletion markers
// as a plain JSON file. An import is checked whole first and then applied in one transaction, so
// a bad file or a failing write changes nothing; records both sides changed from the same version
// go to the conflict queue instead of being overwritten.
import { dansTransaction, requete } from '../core/base';
import { nouvelUuid } from '../core/crypto';
import type { Enregistrement } from '../core/definition';
import { enregistrerFichier } from '../core/enregistrement-fichier';
import { drapeauxStockes, refusParLesBaux } from '../core/enregistrements';
import type { ResultatFichier } from '../core/fichiers';
import { ajouterAuJournal, MAGASIN_JOURNAL } from '../core/journal';
import { signalerEcriture } from '../core/lecture';
import { auPlusNiveaux, ficheDansLesLimites, nommerFiches, TEXTE_LIMITES_FICHE, type FicheNommee } from '../core/limites';
import { MAGASIN_BAUX, MAGASIN_META, MAGASINS_PAQUET } from '../core/magasins';
import { DonneesRefusees } from '../core/refus';
import { ecrire, lire, stockageLocal } from '../core/stockage-web';
import { appliquerTombstonesDansTransaction, ecrireDansTransaction, lireDansTransaction, lireTombstones, type Tombstone } from '../core/tombstones';
import type { Conflit } from './conflits';
import { controlerArrivees, magasinsControles } from '../loyers/validation';
import { lireTablesModules } from './sauvegarde-chiffree';

export const MESSAGE_PAQUET_INVALIDE = 'Fichier de synchronisation invalide.';
const CLE_APPAREIL = 'korvel-appareil-v1';

export interface Paquet {
  version_format: 1;
  appareil_emetteur: string;
  genere_le: string;
  tables: Record<string, Enregistrement[]>;
  tombstones: Tombstone[];
}

/** A short name of this installation, drawn once; nothing reads it on import. */
export function identifiantAppareil(): string {
  const stocke = lire(stockageLocal(), CLE_APPAREIL);
  if (stocke) return stocke;
  const nouveau = `poste-${nouvelUuid().slice(0, 8)}`;
  ecrire(stockageLocal(), CLE_APPAREIL, nouveau);
  return nouveau;
}

/**
 * Every record of the package stores but training ones, and the whole deletion list. A record beyond the bounds
 * of a record (stored before they were enforced) is left out and listed in `ecartees`: every
 * import would refuse a package that held it.
 */
export async function construirePaquet(maintenant = new Date(), ecartees: FicheNommee[] = []): Promise<Paquet> {
  const toutes = await lireTablesModules(MAGASINS_PAQUET);
  const tables: Record<string, Enregistrement[]> = {};
  for (const table of MAGASINS_PAQUET) {
    tables[table] = (toutes[table] as Enregistrement[]).filter((e) => {
      if (e.est_formation === true) return false;
      if (ficheDansLesLimites(e)) return true;
      ecartees.push({ table, id: String(e.id) });
      return false;
    });
  }
  return { version_format: 1, appareil_emetteur: identifiantAppareil(), genere_le: maintenant.toISOString(), tables, tombstones: await lireTombstones() };
}

export function nomFichierPaquet(ms: number): string {
  return `sync-imm-${ms}.json`;
}

/** How a package is saved: its bytes, which the host receives as they are. */
export type EnregistrerOctets = (nomFichier: string, typeMime: string, octets: Uint8Array, ouvrirApres: boolean) => Promise<ResultatFichier>;

export async function exporterPaquet(enregistrer: EnregistrerOctets = enregistrerFichier): Promise<string> {
  const ecartees: FicheNommee[] = [];
  const paquet = await construirePaquet(new Date(), ecartees);
  const r: ResultatFichier = await enregistrer(nomFichierPaquet(Date.parse(paquet.genere_le)), 'application/json', new TextEncoder().encode(JSON.stringify(paquet, null, 2)), false);
  if (!r.ok) return r.message;
  const message = `Paquet de synchronisation exporté (incluant ${paquet.tombstones.length} suppression(s)). ${r.message}`;
  return ecartees.length === 0 ? message : `${message} ${ecartees.length} fiche(s) hors limites (${TEXTE_LIMITES_FICHE}) non exportée(s) : ${nommerFiches(ecartees)}.`;
}

function estObjet(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function idValide(v: unknown): boolean {
  return (typeof v === 'string' && v !== '') || (typeof v === 'number' && Number.isFinite(v));
}

/** A version absent, or a finite number: an endless or textual one cannot be compared or raised. */
function versionValide(v: unknown): boolean {
  return v === undefined || v === null || (typeof v === 'number' && Number.isFinite(v));
}

/** The refusal of a package holding a record beyond the bounds, which names that record. */
export function messageFicheHorsLimites(fiche: FicheNommee): string {
  return `${MESSAGE_PAQUET_INVALIDE} La fiche ${nommerFiches([fiche])} dépasse les limites d'une fiche (${TEXTE_LIMITES_FICHE}).`;
}

interface PaquetLu {
  tables: Map<string, Record<string, unknown>[]>;
  tombstones: Tombstone[];
}

/**
 * The package checked whole: an object whose `tables` is an object, each package store in it a
 * list of objects with a non-empty `id` and a readable version, each within the bounds of a record,
 * and `tombstones` a list of flat objects (absent means none). Throws on anything else, naming the
 * first record beyond the bounds; properties of other names are ignored.
 */
export function validerPaquet(valeur: unknown): PaquetLu {
  if (!estObjet(valeur) || !estObjet(valeur['tables'])) throw new Error(MESSAGE_PAQUET_INVALIDE);
  const source = valeur['tables'];
  const tables = new Map<string, Record<string, unknown>[]>();
  for (const table of MAGASINS_PAQUET) {
    if (!(table in source)) continue;
    const liste = source[table];
    if (!Array.isArray(liste) || !liste.every((e) => estObjet(e) && idValide(e['id']) && versionValide(e['version_enregistrement']))) {
      throw new Error(MESSAGE_PAQUET_INVALIDE);
    }
    // Records beyond the bounds are refused whole, as a collaborator's change is: stored, they
    // would be served to phones and sent again in every package of this installation.
    const horsLimites = (liste as Record<string, unknown>[]).find((e) => !ficheDansLesLimites(e));
    if (horsLimites) throw new Error(messageFicheHorsLimites({ table, id: String(horsLimites['id']) }));
    tables.set(table, liste as Record<string, unknown>[]);
  }
  const marqueurs = valeur['tombstones'] ?? [];
  if (!Array.isArray(marqueurs) || !marqueurs.every((m) => estObjet(m) && auPlusNiveaux(m, 2))) throw new Error(MESSAGE_PAQUET_INVALIDE);
  return { tables, tombstones: marqueurs as unknown as Tombstone[] };
}

function version(e: Readonly<Record<string, unknown>>): number {
  const n = Number(e['version_enregistrement']);
  return Number.isFinite(n) ? n : 0;
}

const IGNORES = new Set(['modifie_le', 'op_uuid']);

function memeValeur(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  return JSON.stringify(a) === JSON.stringify(b);
}

/**
 * Whether two records differ once `modifie_le` and `op_uuid` are set aside: field by field, so
 * that the order in which a device wrote the keys does not count as a change, and without
 * serialising whole records (an import of an equal database compares every record).
 */
export function differentes(a: Readonly<Record<string, unknown>>, b: Readonly<Record<string, unknown>>): boolean {
  let communes = 0;
  for (const cle in a) {
    if (IGNORES.has(cle)) continue;
    if (!(cle in b) || !memeValeur(a[cle], b[cle])) return true;
    communes++;
  }
  for (const cle in b) if (!IGNORES.has(cle)) communes--;
  return communes !== 0;
}

export interface Classement {
  ajoutes: Record<string, unknown>[];
  remplaces: Record<string, unknown>[];
  conflits: Conflit[];
}

/**
 * An incoming record with the product's own flags of the local one (false for a new record):
 * a package never makes a record an example or a training record, nor the reverse. Copied only
 * when they differ.
 */
function avecDrapeauxLocaux(entrant: Record<string, unknown>, local: Readonly<Record<string, unknown>> | undefined): Record<string, unknown> {
  const drapeaux = drapeauxStockes(local);
  return entrant['est_exemple'] === drapeaux.est_exemple && entrant['est_formation'] === drapeaux.est_formation ? entrant : { ...entrant, ...drapeaux };
}

/** Incoming records against the local ones of a table, in package order. */
export function classer(locaux: readonly Readonly<Record<string, unknown>>[] | ReadonlyMap<string, Readonly<Record<string, unknown>>>, recus: readonly Record<string, unknown>[], table: string): Classement {
  const parId = locaux instanceof Map ? locaux : new Map((locaux as readonly Readonly<Record<string, unknown>>[]).map((e) => [String(e['id']), e]));
  const r: Classement = { ajoutes: [], remplaces: [], conflits: [] };
  for (const recu of recus) {
    const id = String(recu['id']);
    const local = parId.get(id);
    const entrant = avecDrapeauxLocaux(recu, local);
    if (!local) r.ajoutes.push(entrant);
    else if (version(entrant) > version(local)) r.remplaces.push(entrant);
    else if (version(entrant) === version(local) && differentes(entrant, local)) {
      r.conflits.push({ table, id, local, distant: entrant, source: 'paquet' });
    }
  }
  return r;
}

export interface ResultatImportPaquet {
  ajoutes: number;
  remplaces: number;
  supprimes: number;
  conflits: Conflit[];
  /** The deletions left out, each naming its record and why (a record an active lease refers to). */
  suppressionsRefusees: string[];
  message: string;
}

/**
 * Whether an incoming record is held back by a local deletion: it is, unless it was changed
 * after the deletion (then it comes back and the marker goes).
 */
function retenuParSuppression(entrant: Record<string, unknown>, marqueur: Tombstone | undefined): boolean {
  if (!marqueur) return false;
  const modifie = Date.parse(String(entrant['modifie_le'] ?? ''));
  const supprime = Date.parse(String(marqueur.deleted_at ?? ''));
  return !(Number.isFinite(modifie) && (!Number.isFinite(supprime) || modifie > supprime));
}

export const ENTETE_PAQUET_REFUSE = "Fichier de synchronisation refusé, rien n'a été importé :";

/**
 * The rent cycle's checks of the leases and payments of a package: a payment's lease is one of
 * the package, one held here, or one deleted here or by the package. A deleted lease's payments
 * stay (the money was received; they count in no due), so a later change to one of them, cancelled
 * on the other device say, still comes in.
 */
async function controlerLoyers(tx: IDBTransaction, tables: ReadonlyMap<string, readonly unknown[]>, marqueurs: readonly Tombstone[]): Promise<void> {
  if (!magasinsControles(tables.keys())) return;
  const connus = new Set((await requete(tx.objectStore(MAGASIN_BAUX).getAllKeys())).map(String));
  for (const m of [...(await lireDansTransaction(tx)), ...marqueurs]) if (m.table === MAGASIN_BAUX) connus.add(String(m.id));
  const fautes = controlerArrivees(tables, (id) => connus.has(id));
  if (fautes.length > 0) throw new DonneesRefusees(ENTETE_PAQUET_REFUSE, fautes);
}

/**
 * Applies a package's text: its deletions, then its new and newer records, in one transaction
 * with one journal entry for the records written. Rejects with the invalid-file message on any
 * failure, or with the faults of leases and payments the rules refuse, having changed nothing.
 * The caller queues the conflicts.
 */
export async function importerPaquet(texte: string, utilisateur: string): Promise<ResultatImportPaquet> {
  let lu: PaquetLu;
  try {
    lu = validerPaquet(JSON.parse(texte));
  } catch (erreur) {
    // The check's own refusals may name the record at fault; anything else is the plain message.
    throw erreur instanceof Error && erreur.message.startsWith(MESSAGE_PAQUET_INVALIDE) ? erreur : new Error(MESSAGE_PAQUET_INVALIDE);
  }
  const qui = utilisateur || 'proprietaire';
  const touchees = new Set<string>();
  try {
    const r = await dansTransaction([...MAGASINS_PAQUET, MAGASIN_META, MAGASIN_JOURNAL], 'readwrite', async (tx) => {
      await controlerLoyers(tx, lu.tables, lu.tombstones);
      // A deletion of a record an active lease refers to is skipped and reported, as on this computer.
      const refuser = await refusParLesBaux(tx, lu.tombstones.map((m) => String(m.table)));
      const t = await appliquerTombstonesDansTransaction(tx, lu.tombstones, qui, refuser);
      for (const table of t.tables) touchees.add(table);
      const marqueurs = new Map(t.liste.map((m) => [`${m.table}|${m.id}`, m]));
      const revenus = new Set<string>();
      let ajoutes = 0;
      let remplaces = 0;
      const conflits: Conflit[] = [];
      for (const table of MAGASINS_PAQUET) {
        const entrants = lu.tables.get(table);
        if (!entrants) continue;
        const magasin = tx.objectStore(table);
        const locaux = (await requete(magasin.getAll())) as Record<string, unknown>[];
        const gardes = entrants.filter((e) => {
          const cle = `${table}|${String(e['id'])}`;
          if (retenuParSuppression(e, marqueurs.get(cle))) return false;
          if (marqueurs.has(cle)) revenus.add(cle);
          return true;
        });
        const c = classer(new Map(locaux.map((e) => [String(e['id']), e])), gardes, table);
        for (const e of c.ajoutes) magasin.put(e);
        for (const e of c.remplaces) magasin.put(e);
        if (c.ajoutes.length + c.remplaces.length > 0) touchees.add(table);
        ajoutes += c.ajoutes.length;
        remplaces += c.remplaces.length;
        conflits.push(...c.conflits);
      }
      if (revenus.size > 0) await ecrireDansTransaction(tx, (await lireDansTransaction(tx)).filter((m) => !revenus.has(`${m.table}|${m.id}`)));
      if (ajoutes + remplaces > 0) await ajouterAuJournal(tx, qui, 'IMPORT_PAQUET_SYNC', 'sync_locale', `ajoutes=${ajoutes};maj=${remplaces}`);
      return { ajoutes, remplaces, supprimes: t.supprimes, conflits, suppressionsRefusees: t.refusees.map((m) => m.motif) };
    });
    const refusees = r.suppressionsRefusees.length > 0 ? ` ${r.suppressionsRefusees.length} suppression(s) non appliquée(s) : ${r.suppressionsRefusees.join(' ')}` : '';
    return {
      ...r,
      message: `Synchronisation : ${r.ajoutes} ajouté(s), ${r.remplaces} mis à jour, ${r.supprimes} supprimé(s), ${r.conflits.length} conflit(s) à arbitrer.${refusees}`,
    };
  } catch (erreur) {
    throw new Error(erreur instanceof DonneesRefusees ? erreur.message : MESSAGE_PAQUET_INVALIDE, { cause: erreur });
  } finally {
    signalerEcriture(touchees);
  }
}

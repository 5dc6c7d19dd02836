// The snapshot the principal device hands its LAN server: the settings, the accounts, the
// invitations, every store of the LAN copy (`MAGASINS_PARTAGE`) without its training records, and
// the deletion markers. Its tables are the only ones the server accepts phones' changes to.
import { IDENTIFIANT_PAQUET } from '../core/base';
import type { Enregistrement } from '../core/definition';
import { NOM_APPLICATION, VERSION_APPLICATION } from '../core/identite';
import { lireEnregistrements } from '../core/lecture';
import { MAGASINS_PARTAGE } from '../core/magasins';
import { lireStructure, type Structure } from '../core/parametres';
import { lireTombstones, type Tombstone } from '../core/tombstones';
import { lireComptes } from '../security/comptes';
import type { Compte } from '../security/roles';
import { lireInvitations } from '../security/invitations';

export interface SourcesSnapshot {
  structure: Structure;
  comptes: readonly Compte[];
  invitations: readonly unknown[];
  tables: ReadonlyMap<string, readonly Enregistrement[]>;
  tombstones: readonly Tombstone[];
}

/** An invitation with `expire_le_ms`, taken from `expire_le` when missing, as the server checks it. */
function avecExpiration(invitation: unknown): unknown {
  if (!invitation || typeof invitation !== 'object') return invitation;
  const copie = { ...(invitation as Record<string, unknown>) };
  if (typeof copie['expire_le_ms'] !== 'number') {
    const ms = Date.parse(String(copie['expire_le'] ?? ''));
    if (Number.isFinite(ms)) copie['expire_le_ms'] = ms;
  }
  return copie;
}

// A store's list stays the same array until a write touches the store, and a save replaces only
// its own record in it: the JSON texts are kept beside the lists and the records, so a publication
// after one change writes out only that record.
const textesTables = new WeakMap<readonly Enregistrement[], string>();
const textesFiches = new WeakMap<Enregistrement, string>();

function texteFiche(e: Enregistrement): string {
  let texte = textesFiches.get(e);
  if (texte === undefined) {
    texte = JSON.stringify(e);
    textesFiches.set(e, texte);
  }
  return texte;
}

function texteTable(liste: readonly Enregistrement[]): string {
  let texte = textesTables.get(liste);
  if (texte === undefined) {
    const parties: string[] = [];
    for (const e of liste) if (e.est_formation !== true) parties.push(texteFiche(e));
    texte = `[${parties.join(',')}]`;
    textesTables.set(liste, texte);
  }
  return texte;
}

function texteTete(s: SourcesSnapshot): string {
  return JSON.stringify({
    app_nom: NOM_APPLICATION,
    app_version: VERSION_APPLICATION,
    identifiant_paquet: IDENTIFIANT_PAQUET,
    structure: s.structure,
    comptes: s.comptes,
    invitations: s.invitations.map(avecExpiration),
  }).slice(0, -1);
}

/** The snapshot's JSON text; the stores follow the registry's order. */
export function texteSnapshot(s: SourcesSnapshot): string {
  const tables = MAGASINS_PARTAGE.map((table) => `${JSON.stringify(table)}:${texteTable(s.tables.get(table) ?? [])}`).join(',');
  return `${texteTete(s)},"tables":{${tables}},"tombstones":${JSON.stringify(s.tombstones)}}`;
}

/** What the server holds of one store after a publication: each record's text by id. */
interface StorePublie {
  liste: readonly Enregistrement[];
  textes: ReadonlyMap<string, string>;
}

/** What the server holds after the publication `nom` (named by the server). */
export interface EtatPublie {
  nom: string;
  stores: ReadonlyMap<string, StorePublie>;
}

function storePublie(liste: readonly Enregistrement[]): StorePublie {
  const textes = new Map<string, string>();
  for (const e of liste) if (e.est_formation !== true) textes.set(e.id, texteFiche(e));
  return { liste, textes };
}

/** The stores as a whole publication of `s` hands them to the server. */
export function storesPublies(s: SourcesSnapshot): Map<string, StorePublie> {
  return new Map(MAGASINS_PARTAGE.map((table) => [table, storePublie(s.tables.get(table) ?? [])]));
}

export interface Changements {
  texte: string;
  stores: Map<string, StorePublie>;
  fiches: number;
}

/**
 * The changes since `publie`: the settings, accounts, invitations and deletion markers whole (they
 * are small), and per store only the records whose text changed and the ids that left. A store
 * whose list is the one already published costs nothing; another costs a lookup per record.
 */
export function texteChangements(s: SourcesSnapshot, publie: EtatPublie): Changements {
  const stores = new Map<string, StorePublie>();
  const ecrites: string[] = [];
  const supprimees: string[] = [];
  let fiches = 0;
  for (const table of MAGASINS_PARTAGE) {
    const liste = s.tables.get(table) ?? [];
    const avant = publie.stores.get(table);
    if (avant && avant.liste === liste) {
      stores.set(table, avant);
      continue;
    }
    const apres = storePublie(liste);
    stores.set(table, apres);
    const textes: string[] = [];
    for (const [id, texte] of apres.textes) if (avant?.textes.get(id) !== texte) textes.push(texte);
    const partis: string[] = [];
    for (const id of avant?.textes.keys() ?? []) if (!apres.textes.has(id)) partis.push(JSON.stringify(id));
    fiches += textes.length + partis.length;
    if (textes.length > 0) ecrites.push(`${JSON.stringify(table)}:[${textes.join(',')}]`);
    if (partis.length > 0) supprimees.push(`${JSON.stringify(table)}:[${partis.join(',')}]`);
  }
  const texte = `${texteTete(s)},"tables":{${ecrites.join(',')}},"supprimes":{${supprimees.join(',')}},"tombstones":${JSON.stringify(s.tombstones)}}`;
  return { texte, stores, fiches };
}

/** Reads everything the snapshot holds from the local database. */
export async function lireSourcesSnapshot(): Promise<SourcesSnapshot> {
  const [structure, comptes, invitations, tombstones, ...listes] = await Promise.all([
    lireStructure(),
    lireComptes(),
    lireInvitations(),
    lireTombstones(),
    ...MAGASINS_PARTAGE.map((table) => lireEnregistrements(table)),
  ]);
  return { structure, comptes, invitations, tombstones, tables: new Map(MAGASINS_PARTAGE.map((table, i) => [table, listes[i] ?? []])) };
}

export async function construireSnapshot(): Promise<string> {
  return texteSnapshot(await lireSourcesSnapshot());
}

// The snapshot the principal device hands its LAN server: the settings, the accounts, the
// invitations, every module store without its training records, and the deletion markers.
import { CATALOGUE } from '../core/catalogue';
import { IDENTIFIANT_PAQUET } from '../core/base';
import type { Enregistrement } from '../core/definition';
import { NOM_APPLICATION, VERSION_APPLICATION } from '../core/identite';
import { lireEnregistrements } from '../core/lecture';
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

/** The snapshot's JSON text; the stores follow the catalogue's order. */
export function texteSnapshot(s: SourcesSnapshot): string {
  const tete = JSON.stringify({
    app_nom: NOM_APPLICATION,
    app_version: VERSION_APPLICATION,
    identifiant_paquet: IDENTIFIANT_PAQUET,
    structure: s.structure,
    comptes: s.comptes,
    invitations: s.invitations.map(avecExpiration),
  });
  const tables = CATALOGUE.map((d) => `${JSON.stringify(d.table)}:${texteTable(s.tables.get(d.table) ?? [])}`).join(',');
  return `${tete.slice(0, -1)},"tables":{${tables}},"tombstones":${JSON.stringify(s.tombstones)}}`;
}

/** Reads everything the snapshot holds from the local database. */
export async function lireSourcesSnapshot(): Promise<SourcesSnapshot> {
  const [structure, comptes, invitations, tombstones, ...listes] = await Promise.all([
    lireStructure(),
    lireComptes(),
    lireInvitations(),
    lireTombstones(),
    ...CATALOGUE.map((d) => lireEnregistrements(d.table)),
  ]);
  return { structure, comptes, invitations, tombstones, tables: new Map(CATALOGUE.map((d, i) => [d.table, listes[i] ?? []])) };
}

export async function construireSnapshot(): Promise<string> {
  return texteSnapshot(await lireSourcesSnapshot());
}

// Every store of the application's IndexedDB database, once: its key, its indexes, the schema
// version that created it, whether it holds records with their lifecycle, and where its records
// travel. The schema, backups and restores, synchronisation packages, the LAN copy, the pull of
// the collaborators' changes and the menu's module list all read this table, so that a new store
// reaches each of them by one line here, and a store reaches none of them unless it says so.
import { CATALOGUE } from './catalogue';
import { MODULE1 } from './catalogue/module1';
import { MODULE3 } from './catalogue/module3';
import { MODULE4 } from './catalogue/module4';
import type { DefinitionModule } from './definition';

/** A field of a store's records that holds the `id` of a record of another store. */
export interface ReferenceMagasin {
  readonly champ: string;
  readonly table: string;
}

export interface DescriptionMagasin {
  readonly nom: string;
  /** The key path: `id` for records, `cle` for named values. */
  readonly cle: 'id' | 'cle';
  readonly index: readonly string[];
  /** The schema version that created it; opening an older database creates it. */
  readonly depuis: number;
  /**
   * Records with their lifecycle: metadata, versions, `op_uuid`, a journal entry per change,
   * deletion markers and training records (`est_formation`).
   */
  readonly fiches: boolean;
  /** Its records are a store of the backup's content. */
  readonly sauvegarde: boolean;
  /** Its records are a table of synchronisation packages. */
  readonly paquet: boolean;
  /**
   * Its records are a table of the LAN copy, which makes it one the LAN server accepts phones'
   * changes to (the server's whitelist is the snapshot's tables). Settings, accounts, invitations
   * and deletion markers travel in the snapshot's own fields, never as tables.
   */
  readonly partage: boolean;
  /** A module of the menu, with its catalogue definition. */
  readonly module: boolean;
  /** Its fields that refer to records of other stores. */
  readonly references: readonly ReferenceMagasin[];
  /**
   * Its records are never deleted, by anyone or anything: a deletion is refused, no deletion
   * marker is ever written for one, and a marker arriving from elsewhere removes none.
   */
  readonly indelebile: boolean;
}

export const MAGASIN_COMPTES = 'comptes';
export const MAGASIN_PARAMETRES = 'parametres';
export const MAGASIN_JOURNAL = 'journal';
export const MAGASIN_META = 'meta';
export const MAGASIN_FORMATION = 'formation';
export const MAGASIN_BAUX = 'baux';
export const MAGASIN_ENCAISSEMENTS = 'encaissements';
/** What the agency does with an owner's money besides collecting rent: expenses, payouts, deposits returned or withheld. */
export const MAGASIN_OPERATIONS_PROPRIETAIRES = 'operations_proprietaires';
/** The register of issued rent documents (notices, receipts, quittances, reminders). */
export const MAGASIN_DOCUMENTS = 'documents_emis';
/** The module stores other records refer to: rental files, properties, clients. */
export const MAGASIN_DOSSIERS = MODULE1.table;
export const MAGASIN_BIENS = MODULE3.table;
export const MAGASIN_CLIENTS = MODULE4.table;

/** The named values of `meta`. */
export const CLES_META = Object.freeze({
  /** The deletion markers that packages and the LAN copy carry. */
  tombstones: 'tombstones_sync',
  /** Changes with every write of the markers, so that a save reads the list only when it changed. */
  revisionTombstones: 'tombstones_sync_revision',
  /** The team's invitations. */
  invitations: 'invitations_equipe',
  /** The collaborators' changes pulled from the LAN server and not all applied yet. */
  tireesWifi: 'wifi_mutations_tirees',
});

/** The named values of `parametres`. */
export const CLES_PARAMETRES = Object.freeze({
  /** The organisation settings. */
  structure: 'structure',
});

/**
 * An index over several fields is named by them joined with "+" (`serie+rang`): its key is the
 * list of their values, so a cursor reads the highest of the second within one value of the first.
 * A name starting with "*" (`*encaissements`) indexes each value of a list field.
 */
export function cheminIndex(nom: string): string | string[] {
  const champ = nom.replace(/^\*/, '');
  return champ.includes('+') ? champ.split('+') : champ;
}

/** Whether an index holds one entry per value of a list field. */
export function indexParValeur(nom: string): boolean {
  return nom.startsWith('*');
}

/** Secondary indexes of a module store: metadata first, then the first four list columns. */
export function indexDuModule(definition: DefinitionModule): string[] {
  const noms = ['cree_le', 'est_exemple', 'est_formation', ...definition.colonnes.slice(0, 4)];
  return [...new Set(noms.filter((n) => n !== '' && n !== 'id'))];
}

const DE_FICHES = { cle: 'id', fiches: true, sauvegarde: true, paquet: true, partage: true, indelebile: false } as const;
const INTERNE = { fiches: false, sauvegarde: false, paquet: false, partage: false, module: false, references: [], indelebile: false } as const;

/** The reference fields of a module definition. */
function referencesDuModule(definition: DefinitionModule): ReferenceMagasin[] {
  return definition.champs.flatMap((c) => (c.type === 'reference' && c.reference ? [{ champ: c.cle, table: c.reference.table }] : []));
}

const ENTREES: DescriptionMagasin[] = [
    ...CATALOGUE.map((d): DescriptionMagasin => ({ ...DE_FICHES, nom: d.table, index: indexDuModule(d), depuis: 1, module: true, references: referencesDuModule(d) })),
    {
      ...DE_FICHES, nom: MAGASIN_BAUX, index: ['cree_le', 'est_exemple', 'est_formation', 'locataire', 'proprietaire', 'bien', 'etat'], depuis: 2, module: false,
      references: [
        { champ: 'locataire', table: MAGASIN_CLIENTS },
        { champ: 'proprietaire', table: MAGASIN_CLIENTS },
        { champ: 'bien', table: MAGASIN_BIENS },
        { champ: 'dossier', table: MAGASIN_DOSSIERS },
      ],
    },
    {
      ...DE_FICHES, nom: MAGASIN_ENCAISSEMENTS, index: ['cree_le', 'est_exemple', 'est_formation', 'bail', 'date_paiement', 'etat'], depuis: 2, module: false,
      references: [{ champ: 'bail', table: MAGASIN_BAUX }],
    },
    {
      ...DE_FICHES, nom: MAGASIN_OPERATIONS_PROPRIETAIRES, index: ['cree_le', 'est_exemple', 'est_formation', 'proprietaire', 'bail', 'date', 'sorte', 'etat'], depuis: 3, module: false,
      references: [
        { champ: 'proprietaire', table: MAGASIN_CLIENTS },
        { champ: 'bien', table: MAGASIN_BIENS },
        { champ: 'bail', table: MAGASIN_BAUX },
      ],
    },
    {
      // Phones read it to verify a document; only the owner's computer writes it.
      ...DE_FICHES, nom: MAGASIN_DOCUMENTS, index: ['cree_le', 'est_exemple', 'est_formation', 'numero', 'bail', 'etat', 'serie+rang', '*encaissements'], depuis: 3, module: false, indelebile: true,
      references: [
        { champ: 'bail', table: MAGASIN_BAUX },
        { champ: 'locataire', table: MAGASIN_CLIENTS },
        { champ: 'proprietaire', table: MAGASIN_CLIENTS },
      ],
    },
    { ...INTERNE, nom: MAGASIN_COMPTES, cle: 'id', index: ['identifiant', 'role', 'actif'], depuis: 1 },
    { ...INTERNE, nom: MAGASIN_PARAMETRES, cle: 'cle', index: [], depuis: 1 },
    { ...INTERNE, nom: MAGASIN_JOURNAL, cle: 'id', index: ['horodatage', 'action', 'cible'], depuis: 1 },
    { ...INTERNE, nom: MAGASIN_META, cle: 'cle', index: [], depuis: 1 },
    { ...INTERNE, nom: MAGASIN_FORMATION, cle: 'id', index: ['apprenant_id', 'module_id', 'etat'], depuis: 1 },
];

/** Every store, the modules first in catalogue order; frozen, since every part of the application reads it. */
export const MAGASINS: readonly DescriptionMagasin[] = Object.freeze(
  ENTREES.map((m) => Object.freeze({ ...m, index: Object.freeze([...m.index]), references: Object.freeze(m.references.map((r) => Object.freeze({ ...r }))) })),
);

/** The schema version: the newest store's. */
export const VERSION_SCHEMA = Math.max(...MAGASINS.map((m) => m.depuis));

function noms(garder: (m: DescriptionMagasin) => boolean): readonly string[] {
  return Object.freeze(MAGASINS.filter(garder).map((m) => m.nom));
}

/** Stores of records with their lifecycle, in registry order (the modules first). */
export const MAGASINS_FICHES = noms((m) => m.fiches);
/** The menu's modules, in catalogue order. */
export const MAGASINS_MODULES = noms((m) => m.module);
export const MAGASINS_SAUVEGARDE = noms((m) => m.sauvegarde);
export const MAGASINS_PAQUET = noms((m) => m.paquet);
export const MAGASINS_PARTAGE = noms((m) => m.partage);

const FICHES: ReadonlySet<string> = new Set(MAGASINS_FICHES);

/** Whether a name is a store of records with their lifecycle (what a save, a deletion or a marker may reach). */
export function estMagasinFiches(nom: string): boolean {
  return FICHES.has(nom);
}

const INDELEBILES: ReadonlySet<string> = new Set(MAGASINS.filter((m) => m.indelebile).map((m) => m.nom));

/** Whether a store's records are never deleted (the register of issued documents). */
export function estIndelebile(nom: string): boolean {
  return INDELEBILES.has(nom);
}

/** The stores a database of the given schema version holds. */
export function magasinsDeVersion(version: number): readonly DescriptionMagasin[] {
  return MAGASINS.filter((m) => m.depuis <= version);
}

/** The reference fields of a store's records (none for an unknown name). */
export function referencesDe(nom: string): readonly ReferenceMagasin[] {
  return MAGASINS.find((m) => m.nom === nom)?.references ?? [];
}

/** The fields of `depuis`'s records that refer to records of `vers`. */
export function champsVers(depuis: string, vers: string): string[] {
  return referencesDe(depuis)
    .filter((r) => r.table === vers)
    .map((r) => r.champ);
}

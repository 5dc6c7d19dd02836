// References between records: a field that holds the `id` of a record of another store is shown by
// a label a person recognises that record by (a client's name, a property's designation), chosen
// in a picker searchable on that label, and shown "(supprimé)" once the record is gone, so that a
// list, a form or a document never breaks on a reference.
import { definitionParTable } from './catalogue';
import type { DefinitionChamp } from './definition';
import { MAGASIN_BAUX, MAGASIN_BIENS, MAGASIN_CLIENTS, MAGASIN_DOSSIERS, MAGASIN_ENCAISSEMENTS, MAGASIN_OPERATIONS_PROPRIETAIRES, champsVers, referencesDe } from './magasins';
import { formaterMontant } from './montants';
import { normaliserRecherche } from './vue';

/** What a reference to a record that no longer exists shows. */
export const LIBELLE_SUPPRIME = '(supprimé)';

type Fiche = Readonly<Record<string, unknown>>;

/** The records of a store by id, as a caller holds them. */
export type FichesParId = ReadonlyMap<string, Fiche>;

/** The records of another store, for the label of a record made of references (a lease). */
export type FichesDe = (table: string) => FichesParId | undefined;

/** A value as shown text: strings trimmed, finite numbers as digits, anything else nothing. */
function texte(valeur: unknown): string {
  if (typeof valeur === 'string') return valeur.trim();
  if (typeof valeur === 'number' && Number.isFinite(valeur)) return String(valeur);
  return '';
}

/** The non-empty texts of the fields, joined. */
function joindre(fiche: Fiche, champs: readonly string[], separateur: string): string {
  return champs
    .map((c) => texte(fiche[c]))
    .filter((t) => t !== '')
    .join(separateur);
}

/** How a store's records are named: the fields of the label, and of a detail that tells two alike apart. */
interface Nommage {
  libelle: (fiche: Fiche, fichesDe?: FichesDe) => string;
  detail: (fiche: Fiche) => string;
}

function parChamps(libelle: readonly string[], detail: readonly string[]): Nommage {
  return { libelle: (f) => joindre(f, libelle, ' — '), detail: (f) => joindre(f, detail, ' · ') };
}

/** A lease is its tenant and its property; without their records, its kind and start date. */
function libelleBail(bail: Fiche, fichesDe?: FichesDe): string {
  if (fichesDe) {
    const locataire = libelleReference(MAGASIN_CLIENTS, bail['locataire'], fichesDe(MAGASIN_CLIENTS));
    const bien = libelleReference(MAGASIN_BIENS, bail['bien'], fichesDe(MAGASIN_BIENS));
    const nom = [locataire, bien].filter((t) => t !== '').join(' — ');
    if (nom !== '') return nom;
  }
  const type = texte(bail['type_bail']);
  const debut = texte(bail['date_debut']);
  if (type !== '' && debut !== '') return `Bail ${type} du ${debut}`;
  return debut !== '' ? `Bail du ${debut}` : type !== '' ? `Bail ${type}` : '';
}

/** A dated amount (a payment, an owner's operation): its date — its amount, and what it is when given. */
function libelleDate(champDate: string, sorte?: string): (e: Fiche) => string {
  return (e) => {
    const montant = typeof e['montant'] === 'number' && Number.isFinite(e['montant']) ? formaterMontant(e['montant']) : '';
    return [sorte ? texte(e[sorte]) : '', texte(e[champDate]), montant].filter((t) => t !== '').join(' — ');
  };
}

// Modules not named here (mandates, cash) go by their first non-empty list column, their code.
const NOMMAGES: ReadonlyMap<string, Nommage> = new Map([
  [MAGASIN_CLIENTS, parChamps(['nom_complet'], ['code_contact', 'telephone', 'ville_quartier'])],
  [MAGASIN_BIENS, parChamps(['designation'], ['code_bien', 'categorie_bien'])],
  [MAGASIN_DOSSIERS, parChamps(['numero_dossier', 'bien_concerne'], ['nom_client', 'type_transaction'])],
  [MAGASIN_BAUX, { libelle: libelleBail, detail: (f) => joindre(f, ['etat', 'date_debut'], ' · ') }],
  [MAGASIN_ENCAISSEMENTS, { libelle: libelleDate('date_paiement'), detail: (f) => joindre(f, ['nature', 'mode', 'etat'], ' · ') }],
  [MAGASIN_OPERATIONS_PROPRIETAIRES, { libelle: libelleDate('date', 'sorte'), detail: (f) => joindre(f, ['mode', 'etat'], ' · ') }],
]);

/** The first non-empty list column of a module's record. */
function premiereColonne(table: string, fiche: Fiche): string {
  for (const colonne of definitionParTable(table)?.colonnes ?? []) {
    const t = texte(fiche[colonne]);
    if (t !== '') return t;
  }
  return '';
}

/**
 * The label a person recognises a record by: the store's naming fields, else the first non-empty
 * list column, else the id. `fichesDe` gives the records of other stores for a record named by its
 * references (a lease: tenant — property).
 */
export function libelleFiche(table: string, fiche: Fiche, fichesDe?: FichesDe): string {
  if (fiche === null || typeof fiche !== 'object') return '';
  return NOMMAGES.get(table)?.libelle(fiche, fichesDe) || premiereColonne(table, fiche) || texte(fiche['id']);
}

/** What tells two records of the same label apart in the picker (a code, a telephone). */
export function detailFiche(table: string, fiche: Fiche): string {
  if (fiche === null || typeof fiche !== 'object') return '';
  return NOMMAGES.get(table)?.detail(fiche) ?? '';
}

/** The label of the record a reference holds: '' for none, "(supprimé)" for a record that is not there. */
export function libelleReference(table: string, id: unknown, fiches: FichesParId | undefined, fichesDe?: FichesDe): string {
  const cle = texte(id);
  if (cle === '') return '';
  const fiche = fiches?.get(cle);
  return fiche ? libelleFiche(table, fiche, fichesDe) : LIBELLE_SUPPRIME;
}

/** The records of a store by id. */
export function indexerFiches(fiches: Iterable<Fiche>): Map<string, Fiche> {
  const index = new Map<string, Fiche>();
  for (const f of fiches) {
    const id = f && typeof f === 'object' ? texte(f['id']) : '';
    if (id !== '') index.set(id, f);
  }
  return index;
}

/** The records a screen read for its reference fields, by store. */
export type FichesReferencees = ReadonlyMap<string, FichesParId>;

/**
 * The stores a screen reads to show and choose its reference fields: those they point to, and
 * those that name the records pointed to (a lease is named by its tenant and its property).
 */
export function tablesReferencees(champs: readonly DefinitionChamp[]): string[] {
  const tables = new Set<string>();
  for (const c of champs) {
    const cible = c.type === 'reference' ? c.reference?.table : undefined;
    if (!cible) continue;
    tables.add(cible);
    for (const r of referencesDe(cible)) tables.add(r.table);
  }
  return [...tables];
}

/**
 * The shown text of a reference field's value in a list, a record view or a document: the label
 * of the record, "(supprimé)" when it is gone, '' for none and while its store is not read yet.
 */
export function texteReference(champ: DefinitionChamp, valeur: unknown, fiches: FichesReferencees | undefined): string {
  const table = champ.reference?.table ?? '';
  const parId = fiches?.get(table);
  if (!parId) return '';
  return libelleReference(table, valeur, parId, (t) => fiches?.get(t));
}

export interface OptionReference {
  id: string;
  libelle: string;
  detail?: string;
}

const collation = new Intl.Collator('fr', { sensitivity: 'base', numeric: true });

/** The records a reference may hold, sorted by label in French order (then detail, then id). */
export function optionsReference(table: string, fiches: Iterable<Fiche>, fichesDe?: FichesDe): OptionReference[] {
  const options: OptionReference[] = [];
  for (const f of fiches) {
    if (!f || typeof f !== 'object') continue;
    const id = texte(f['id']);
    if (id === '') continue;
    const detail = detailFiche(table, f);
    options.push(detail === '' ? { id, libelle: libelleFiche(table, f, fichesDe) } : { id, libelle: libelleFiche(table, f, fichesDe), detail });
  }
  return options.sort((a, b) => collation.compare(a.libelle, b.libelle) || collation.compare(a.detail ?? '', b.detail ?? '') || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}

/** The options whose label or detail holds every word of the search, without case or accents. */
export function filtrerOptions(options: readonly OptionReference[], recherche: string): OptionReference[] {
  const mots = normaliserRecherche(recherche).split(/\s+/).filter((m) => m !== '');
  if (mots.length === 0) return [...options];
  return options.filter((o) => {
    const cible = normaliserRecherche(`${o.libelle} ${o.detail ?? ''}`);
    return mots.every((m) => cible.includes(m));
  });
}

/** The state of a lease that keeps the records it refers to from being deleted. */
export const ETAT_BAIL_ACTIF = 'Actif';

/** The refusal of a deletion: a record an active lease refers to stays, and so does every other one asked. */
export class SuppressionRefusee extends Error {
  constructor(libelleBail: string) {
    super(`Suppression impossible : cette fiche est utilisée par le bail actif « ${libelleBail} ».`);
    this.name = 'SuppressionRefusee';
  }
}

/** Whether the leases' references can reach records of `table` at all (most stores: no need to read the leases). */
export function bauxPeuventReferencer(table: string): boolean {
  return champsVers(MAGASIN_BAUX, table).length > 0;
}

/**
 * The first active lease, of the same kind as the deletion (training or real), that refers to one
 * of `ids` of `table`; undefined when none does.
 */
export function bailActifQuiReference(table: string, ids: Iterable<string>, baux: Iterable<Fiche>, formation = false): Fiche | undefined {
  const champs = champsVers(MAGASIN_BAUX, table);
  if (champs.length === 0) return undefined;
  const vises = new Set(ids);
  if (vises.size === 0) return undefined;
  for (const bail of baux) {
    if (!bail || typeof bail !== 'object' || bail['etat'] !== ETAT_BAIL_ACTIF) continue;
    if ((bail['est_formation'] === true) !== formation) continue;
    if (champs.some((c) => vises.has(texte(bail[c])))) return bail;
  }
  return undefined;
}

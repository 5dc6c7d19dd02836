// References between records: a field that holds the `id` of a record of another store is shown by
// a label a person recognises that record by (a client's name, a property's designation), chosen
// in a picker searchable on that label, and shown "(supprimé)" once the record is gone, so that a
// list, a form or a document never breaks on a reference.
import { definitionParTable } from './catalogue';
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
    const locataire = libelleReference('clients_immo', bail['locataire'], fichesDe('clients_immo'));
    const bien = libelleReference('portefeuille_biens', bail['bien'], fichesDe('portefeuille_biens'));
    const nom = [locataire, bien].filter((t) => t !== '').join(' — ');
    if (nom !== '') return nom;
  }
  const type = texte(bail['type_bail']);
  const debut = texte(bail['date_debut']);
  if (type !== '' && debut !== '') return `Bail ${type} du ${debut}`;
  return debut !== '' ? `Bail du ${debut}` : type !== '' ? `Bail ${type}` : '';
}

function libelleEncaissement(e: Fiche): string {
  const date = texte(e['date_paiement']);
  const montant = typeof e['montant'] === 'number' && Number.isFinite(e['montant']) ? formaterMontant(e['montant']) : '';
  return [date, montant].filter((t) => t !== '').join(' — ');
}

const NOMMAGES: Readonly<Record<string, Nommage>> = {
  clients_immo: parChamps(['nom_complet'], ['code_contact', 'telephone', 'ville_quartier']),
  portefeuille_biens: parChamps(['designation'], ['code_bien', 'categorie_bien']),
  transactions_immo: parChamps(['numero_dossier', 'bien_concerne'], ['nom_client', 'type_transaction']),
  mandats_baremes: parChamps(['code_mandat', 'intitule_mandat'], ['nom_proprietaire']),
  caisse_immo: parChamps(['numero_piece', 'libelle_operation'], ['date_operation']),
  baux: { libelle: libelleBail, detail: (f) => joindre(f, ['etat', 'date_debut'], ' · ') },
  encaissements: { libelle: libelleEncaissement, detail: (f) => joindre(f, ['nature', 'mode', 'etat'], ' · ') },
};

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
  const nommage = Object.hasOwn(NOMMAGES, table) ? NOMMAGES[table] : undefined;
  return nommage?.libelle(fiche, fichesDe) || premiereColonne(table, fiche) || texte(fiche['id']);
}

/** What tells two records of the same label apart in the picker (a code, a telephone). */
export function detailFiche(table: string, fiche: Fiche): string {
  if (fiche === null || typeof fiche !== 'object') return '';
  const nommage = Object.hasOwn(NOMMAGES, table) ? NOMMAGES[table] : undefined;
  return nommage?.detail(fiche) ?? '';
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

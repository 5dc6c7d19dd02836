// The shape of a module definition. Definitions are plain data: the default value of a field,
// a computed field and an indicator name one of the rules of regles.ts with its parameters.

export type TypeChamp = 'texte' | 'textarea' | 'date' | 'select' | 'statut' | 'entier' | 'montant' | 'calcule' | 'reference';

/** Default value of a field for a new record. */
export type RegleAuto =
  | { regle: 'code'; prefixe: string } // <PREFIX>-<YYYY>-<last four digits of the time in ms>
  | { regle: 'aujourdhui' }; // today's date as DD/MM/YYYY

/** Computed value from the record's other values (each read as a number, missing as 0). */
export type RegleCalcul =
  | { regle: 'produit'; facteurs: readonly [string, string] } // max(0, a × b)
  | { regle: 'resteApresVersement'; facteurs: readonly [string, string]; verse: string } // max(0, max(0, a × b) − verse)
  | { regle: 'difference'; de: string; moins: string }; // de − moins, not clamped

/** Value of an indicator over a list of records. */
export type RegleIndicateur =
  | { regle: 'somme'; champ: string } // sum of the field, records whose statut is "Annulée" left out
  | { regle: 'nombre' } // number of records
  | { regle: 'nombreAvecStatut'; statut: string } // number of records whose statut is this one
  | { regle: 'alerteStock'; statut: string; quantite: string; seuil: string }; // statut is this one, or quantite ≤ seuil

export interface DefinitionChamp {
  cle: string;
  libelle: string;
  type: TypeChamp;
  obligatoire?: boolean;
  court?: boolean;
  auto?: RegleAuto;
  options?: readonly string[];
  calcule?: RegleCalcul;
  /** For a `reference` field: the store of the record whose `id` it holds. */
  reference?: { table: string };
}

export interface Indicateur {
  libelle: string;
  estMontant: boolean;
  formule: RegleIndicateur;
  unite?: string;
}

export interface DocumentModule {
  id: string;
  nom: string;
  format: 'A4';
  signable: boolean;
}

export type ValeursExemple = Readonly<Record<string, string | number>>;

export interface DefinitionModule {
  id: string;
  nom: string;
  nomCourt?: string;
  icone: string;
  table: string;
  objetCentral: string;
  champs: readonly DefinitionChamp[];
  colonnes: readonly string[];
  triDefaut: { colonne: string; sens: 'asc' | 'desc' };
  indicateurs: readonly Indicateur[];
  documents: readonly DocumentModule[];
  parametres: readonly never[];
  exemples: readonly ValeursExemple[];
}

/** A stored record: field values under the field keys plus the metadata of the database. */
export interface Enregistrement {
  id: string;
  op_uuid: string;
  version_enregistrement: number;
  cree_le: string;
  modifie_le: string;
  est_exemple: boolean;
  est_formation: boolean;
  [cle: string]: unknown;
}

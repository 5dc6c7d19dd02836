// The document request: the one input of every A4 document (PDF, preview, print), and how the
// module screen turns records into one: a record sheet, a list report, a blank entry form.
import { aujourdhui } from '../core/dates';
import type { DefinitionChamp, DefinitionModule, Enregistrement } from '../core/definition';
import { estChampMontant } from '../core/modele';
import { formaterMontant, lireNombre } from '../core/montants';
import type { Structure } from '../core/parametres';
import { texteReference, type FichesReferencees } from '../core/references';
import { geometrie, libelleOrientation, type AlignementH, type Densite, type Orientation, type TypeDocument } from './geometrie';
import { LIGNE_ENTETE, resoudreAlignement, type Alignement, type MiseEnPage } from './mise-en-page';

/** The organisation settings a document uses. */
export type StructureDocument = Pick<
  Structure,
  | 'nomOrganisme' | 'niveaux' | 'mentionsDroite' | 'villeSignature' | 'signataireTitre' | 'signataireNom' | 'signataireFonction'
  | 'afficherLogo' | 'logoDataUrl' | 'apposerSignature' | 'signatureDataUrl' | 'apposerCachet' | 'cachetDataUrl'
> & { devise?: string };

/**
 * A free block of a document beside its one table: a paragraph (a letter's body, a notice boxed),
 * label–value lines (parties, a two-column amounts block) or the verification corner (a QR code of
 * a short text with its lines beside it).
 */
export type BlocDocument =
  | { genre: 'paragraphe'; texte: string; gras?: boolean; italique?: boolean; alignement?: 'left' | 'center' | 'right' | 'justify'; encadre?: boolean; petit?: boolean }
  | { genre: 'sous-titre'; texte: string }
  | { genre: 'rubriques'; lignes: { libelle: string; valeur: string; fort?: boolean }[]; valeursADroite?: boolean; largeur?: number }
  | { genre: 'verification'; texteQr: string; lignes: string[] }
  | BlocBarres;

/**
 * A bar chart drawn as vector shapes: one group of bars per label (a month), one bar per series,
 * a legend, the scale on the left and the labels under the groups.
 */
export interface BlocBarres {
  genre: 'barres';
  libelles: string[];
  series: { nom: string; couleur: string; valeurs: number[] }[];
  /** The scale's unit after its figures ("FCFA"). */
  unite?: string;
  /** The plot's height in points. */
  hauteur?: number;
}

export interface RequeteDocument {
  titre: string;
  /** A line under the title (a letter's level, an owner's name). */
  sousTitre?: string;
  /** Blocks drawn before the table, between it and the signature, and under the signature. */
  blocsAvant?: BlocDocument[];
  blocsApres?: BlocDocument[];
  blocsFin?: BlocDocument[];
  reference?: string;
  dateDocument: string;
  structure: StructureDocument;
  entetes: string[];
  lignes: string[][];
  ligneTotaux?: string[];
  alignements?: AlignementH[];
  alignementsEntetes?: Alignement[];
  alignementsCellules?: Alignement[][];
  largeursColonnes?: string[];
  densiteTableau?: Densite;
  signable: boolean;
  orientation?: Orientation;
}

export const VIDE = '—';

function texte(valeur: unknown): string {
  return valeur === undefined || valeur === null ? '' : String(valeur);
}

/** A field's value as printed: a reference by its record's label ("(supprimé)" when gone). */
function texteChamp(champ: DefinitionChamp | undefined, valeur: unknown, references: FichesReferencees | undefined): string {
  return champ?.type === 'reference' ? texteReference(champ, valeur, references) : texte(valeur);
}

/** The first list column's value, else the first 8 characters of the id. */
function referenceDe(definition: DefinitionModule, e: Enregistrement): string {
  const premiere = definition.colonnes[0];
  const valeur = premiere === undefined ? '' : texte(e[premiere]).trim();
  return valeur !== '' ? valeur : texte(e.id).slice(0, 8);
}

export interface DemandeDocument {
  definition: DefinitionModule;
  structure: StructureDocument;
  cibles: readonly Enregistrement[];
  titre: string;
  orientation: Orientation;
  typeDocument: 'fiche' | 'liste';
  miseEnPage: MiseEnPage;
  maintenant?: Date;
  /** The records the reference fields point to, for their labels. */
  references?: FichesReferencees;
}

/** A record sheet for one record of a `fiche` request, a list report otherwise. Always signable. */
export function construireRequeteDocument(d: DemandeDocument): RequeteDocument {
  const base = {
    titre: d.titre,
    dateDocument: aujourdhui(d.maintenant),
    structure: d.structure,
    signable: true,
    orientation: d.orientation,
  };
  const devise = d.structure.devise || 'FCFA';
  const seule = d.cibles[0];
  if (d.typeDocument === 'fiche' && d.cibles.length === 1 && seule) return { ...base, ...ficheEnregistrement(d.definition, seule, d.orientation, devise, d.references) };
  return { ...base, ...rapportListe(d.definition, d.cibles, d.orientation, d.miseEnPage, devise, d.references) };
}

function ficheEnregistrement(definition: DefinitionModule, e: Enregistrement, orientation: Orientation, devise: string, references: FichesReferencees | undefined) {
  const paires = definition.champs.map((c): [string, string] => {
    if (estChampMontant(c)) return [c.libelle, formaterMontant(e[c.cle], devise)];
    const t = texteChamp(c, e[c.cle], references).trim();
    return [c.libelle, t === '' ? VIDE : t];
  });
  const reference = referenceDe(definition, e);
  if (orientation === 'portrait') {
    return {
      reference,
      entetes: ['Rubrique', 'Information enregistrée'],
      lignes: paires.map(([l, v]) => [l, v]),
      alignements: ['left', 'left'] as AlignementH[],
      largeursColonnes: ['34%', '66%'],
    };
  }
  const n = Math.ceil(paires.length / 2);
  const lignes: string[][] = [];
  for (let i = 0; i < n; i++) {
    const droite = paires[i + n];
    lignes.push([...paires[i]!, ...(droite ?? ['', ''])]);
  }
  return {
    reference,
    entetes: ['Rubrique', 'Information', 'Rubrique', 'Information'],
    lignes,
    alignements: ['left', 'left', 'left', 'left'] as AlignementH[],
    largeursColonnes: ['19%', '31%', '19%', '31%'],
  };
}

/** The list columns, widened in landscape with further short fields up to the page's maximum. */
export function colonnesRapport(definition: DefinitionModule, orientation: Orientation): string[] {
  const max = geometrie(orientation).maxColonnes;
  const cles = [...definition.colonnes];
  if (orientation === 'landscape') {
    for (const c of definition.champs) {
      if (cles.length >= max) break;
      if (c.type !== 'textarea' && !cles.includes(c.cle)) cles.push(c.cle);
    }
  }
  return cles.slice(0, max);
}

function rapportListe(definition: DefinitionModule, cibles: readonly Enregistrement[], orientation: Orientation, m: MiseEnPage, devise: string, references: FichesReferencees | undefined) {
  const cles = colonnesRapport(definition, orientation);
  const champs = cles.map((cle) => definition.champs.find((c) => c.cle === cle));
  const alignementsEntetes = cles.map((cle, i) => resoudreAlignement(m, LIGNE_ENTETE, cle, champs[i]?.type));
  const montants = champs.map((c) => (c ? estChampMontant(c) : false));
  const lignes = cibles.map((e) => cles.map((cle, i) => (montants[i] ? formaterMontant(e[cle], devise) : texteChamp(champs[i], e[cle], references))));
  const alignementsCellules = cibles.map((e) => cles.map((cle, i) => resoudreAlignement(m, e.id, cle, champs[i]?.type)));
  const requete: Omit<RequeteDocument, 'titre' | 'dateDocument' | 'structure' | 'signable'> = {
    entetes: cles.map((cle, i) => champs[i]?.libelle ?? cle),
    lignes,
    alignements: alignementsEntetes.map((a) => a.h),
    alignementsEntetes,
    alignementsCellules,
    densiteTableau: m.densiteGlobale,
  };
  if (montants.some(Boolean) && cibles.length >= 2) {
    requete.ligneTotaux = cles.map((cle, i) => {
      if (i === 0) return `TOTAL (${cibles.length})`;
      if (!montants[i]) return '';
      return formaterMontant(cibles.reduce((s, e) => s + lireNombre(e[cle]), 0), devise);
    });
  }
  const seule = cibles[0];
  if (cibles.length === 1 && seule) {
    const premiere = cles[0];
    const valeur = premiere === undefined ? '' : texte(seule[premiere]).trim();
    requete.reference = valeur !== '' ? valeur : texte(seule.id).slice(0, 8);
  }
  return requete;
}

/** A form to fill in by hand in the field: numbered empty rows under the module's input fields. */
export function requeteFicheVierge(definition: DefinitionModule, structure: StructureDocument, orientation: Orientation, maintenant?: Date): RequeteDocument {
  const g = geometrie(orientation);
  const champs = definition.champs.filter((c) => c.type !== 'calcule').slice(0, g.maxChampsVierge);
  const lignes: string[][] = [];
  for (let i = 1; i <= g.lignesVierge; i++) lignes.push([String(i), ...champs.map(() => ''), '[ ]', '']);
  return {
    titre: `Fiche de saisie vierge — ${definition.nom}`,
    dateDocument: aujourdhui(maintenant),
    structure,
    entetes: ['Repère', ...champs.map((c) => c.libelle), 'Reporté', 'Réf. app'],
    lignes,
    signable: false,
    orientation,
  };
}

export function nomFichierDocument(moduleId: string, orientation: Orientation, maintenant: Date = new Date()): string {
  return `${moduleId}-${orientation}-${maintenant.getTime()}.pdf`;
}

export function nomFichierVierge(moduleId: string, orientation: Orientation): string {
  return `fiche-vierge-${moduleId}-${orientation}.pdf`;
}

/** The module screen's line after an export: the saving message, else a sentence of its own. */
export function messageExport(r: { ok: boolean; message?: string }, orientation: Orientation): string {
  const libelle = libelleOrientation(orientation);
  if (r.message) return `${r.message} (${libelle})`;
  return r.ok ? `Export PDF terminé (${libelle}).` : "Échec de l'export PDF.";
}

export function messageFicheVierge(r: { ok: boolean; message?: string }, orientation: Orientation): string {
  const libelle = libelleOrientation(orientation);
  if (r.message) return `${r.message} (${libelle})`;
  return r.ok ? `Fiche vierge PDF générée (${libelle}).` : 'Échec fiche vierge.';
}

export function messageErreurExport(erreur: unknown): string {
  return `Erreur export PDF : ${erreur instanceof Error ? erreur.message : String(erreur)}`;
}

export type { TypeDocument };

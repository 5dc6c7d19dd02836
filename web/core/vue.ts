// The list of a module screen, computed from one whole-store read: the records of the current
// mode in loading order, then status filter, search, sort and indicators. What does not depend
// on the search (sorted orders, search texts) is computed once per read, so a keystroke costs one
// pass over the records.
import { cleTriDate } from './dates';
import type { DefinitionModule, Enregistrement } from './definition';
import { lireEnregistrements } from './lecture';
import { estChampMontant } from './modele';
import { contributionIndicateur } from './regles';
import { lireNombre } from './montants';

export const TOUS_LES_STATUTS = 'TOUS';

export interface CriteresVue {
  recherche: string;
  statut: string;
  tri: { colonne: string; sens: 'asc' | 'desc' } | null;
}

export interface VueModule {
  enregistrements: readonly Enregistrement[];
  indicateurs: readonly number[];
  /** Every listed record is an example (the list heading says so). */
  seulementExemples: boolean;
}

/** The loaded records of one module and mode, with what is derived from them once. */
export interface LectureModule {
  definition: DefinitionModule;
  /** Newest change first; records without `modifie_le` last. */
  enregistrements: readonly Enregistrement[];
  textesRecherche?: string[];
  ordres: Map<string, Int32Array>;
  /** What each loaded record adds to each indicator, and which records are examples. */
  contributions?: { parIndicateur: Float64Array[]; exemple: Uint8Array };
}

/** Accent- and case-insensitive form of a text; the search text is trimmed as well. */
export function normaliserRecherche(texte: string): string {
  return texte.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

function texteDe(valeur: unknown): string {
  return valeur === undefined || valeur === null ? '' : String(valeur);
}

export function preparerLecture(definition: DefinitionModule, tous: readonly Enregistrement[], formation: boolean): LectureModule {
  const retenus = tous.filter((e) => (e.est_formation === true) === formation);
  const avecDate = retenus.filter((e) => typeof e.modifie_le === 'string');
  const sansDate = retenus.filter((e) => typeof e.modifie_le !== 'string');
  avecDate.sort((a, b) => (a.modifie_le < b.modifie_le ? 1 : a.modifie_le > b.modifie_le ? -1 : 0));
  return { definition, enregistrements: [...avecDate, ...sansDate], ordres: new Map() };
}

const collation = new Intl.Collator('fr');

/** Positions of the loaded records in sort order; stable, so ties keep the loading order. */
function ordreDeTri(lecture: LectureModule, colonne: string, sens: 'asc' | 'desc'): Int32Array {
  const cle = `${colonne}|${sens}`;
  const connu = lecture.ordres.get(cle);
  if (connu) return connu;
  const liste = lecture.enregistrements;
  const champ = lecture.definition.champs.find((c) => c.cle === colonne);
  const signe = sens === 'desc' ? -1 : 1;
  const positions = Array.from({ length: liste.length }, (_, i) => i);
  if (champ && (estChampMontant(champ) || champ.type === 'entier')) {
    const valeurs = liste.map((e) => lireNombre(e[colonne]));
    positions.sort((a, b) => signe * (valeurs[a]! - valeurs[b]!));
  } else if (champ?.type === 'date') {
    const valeurs = liste.map((e) => cleTriDate(texteDe(e[colonne])));
    positions.sort((a, b) => signe * (valeurs[a]! < valeurs[b]! ? -1 : valeurs[a]! > valeurs[b]! ? 1 : 0));
  } else {
    const valeurs = liste.map((e) => texteDe(e[colonne]));
    positions.sort((a, b) => signe * collation.compare(valeurs[a]!, valeurs[b]!));
  }
  const ordre = Int32Array.from(positions);
  lecture.ordres.set(cle, ordre);
  return ordre;
}

const ASCII = /^\p{ASCII}*$/u;

/** The search texts of the first `suivant` loaded records, while the rest wait for idle time. */
interface TextesEnCours {
  textes: string[];
  suivant: number;
  dejaVues: Map<string, string>;
}

const enCours = new WeakMap<LectureModule, TextesEnCours>();

/**
 * Builds the search texts of up to `nombre` more records of a read; true once every record has
 * its text. Values repeat a lot (statuses, options, dates) and most are plain ASCII, which only
 * needs lower case. A screen calls it in idle time after its first paint, a slice at a time, so
 * that neither the opening nor the first search character pays for a large store.
 */
export function avancerTextesRecherche(lecture: LectureModule, nombre: number): boolean {
  if (lecture.textesRecherche) return true;
  let etat = enCours.get(lecture);
  if (!etat) enCours.set(lecture, (etat = { textes: [], suivant: 0, dejaVues: new Map() }));
  const { textes, dejaVues } = etat;
  const normaliser = (valeur: unknown): string => {
    const texte = texteDe(valeur);
    if (ASCII.test(texte)) return texte.toLowerCase();
    let forme = dejaVues.get(texte);
    if (forme === undefined) dejaVues.set(texte, (forme = normaliserRecherche(texte)));
    return forme;
  };
  const liste = lecture.enregistrements;
  const fin = Math.min(liste.length, etat.suivant + nombre);
  for (let i = etat.suivant; i < fin; i++) textes.push(Object.values(liste[i]!).map(normaliser).join(' '));
  etat.suivant = fin;
  if (fin < liste.length) return false;
  lecture.textesRecherche = textes;
  enCours.delete(lecture);
  return true;
}

/** The search text of every loaded record; what idle time has not built yet is built now. */
function textesRecherche(lecture: LectureModule): string[] {
  avancerTextesRecherche(lecture, Infinity);
  return lecture.textesRecherche!;
}

function contributions(lecture: LectureModule): NonNullable<LectureModule['contributions']> {
  if (lecture.contributions) return lecture.contributions;
  const liste = lecture.enregistrements;
  const exemple = Uint8Array.from(liste, (e) => (e.est_exemple === true ? 1 : 0));
  const parIndicateur = lecture.definition.indicateurs.map((ind) => Float64Array.from(liste, (e) => contributionIndicateur(ind.formule, e)));
  return (lecture.contributions = { parIndicateur, exemple });
}

/**
 * The listed records and the indicators over them. Indicators leave the examples out, unless every
 * listed record is one; they add up contributions kept per loaded record, in list order, so a
 * keystroke does not read every listed record's fields again.
 */
export function calculerVue(lecture: LectureModule, criteres: CriteresVue): VueModule {
  const { definition, enregistrements: charges } = lecture;
  const filtreStatut = definition.champs.some((c) => c.type === 'statut') && criteres.statut !== TOUS_LES_STATUTS ? criteres.statut : null;
  const recherche = normaliserRecherche(criteres.recherche).trim();
  const textes = recherche === '' ? null : textesRecherche(lecture);
  const ordre = criteres.tri ? ordreDeTri(lecture, criteres.tri.colonne, criteres.tri.sens) : null;
  const { parIndicateur, exemple } = contributions(lecture);
  const nombreIndicateurs = parIndicateur.length;
  const reels = new Float64Array(nombreIndicateurs);
  const tous = new Float64Array(nombreIndicateurs);
  let nombreReels = 0;
  const listes: Enregistrement[] = [];
  for (let k = 0; k < charges.length; k++) {
    const i = ordre ? ordre[k]! : k;
    const e = charges[i]!;
    if (filtreStatut !== null && texteDe(e['statut']) !== filtreStatut) continue;
    if (textes && !textes[i]!.includes(recherche)) continue;
    listes.push(e);
    const estReel = exemple[i] === 0;
    if (estReel) nombreReels++;
    for (let n = 0; n < nombreIndicateurs; n++) {
      const c = parIndicateur[n]![i]!;
      tous[n] = tous[n]! + c;
      if (estReel) reels[n] = reels[n]! + c;
    }
  }
  const indicateurs = Array.from(nombreReels > 0 ? reels : tous);
  return {
    enregistrements: listes,
    indicateurs,
    seulementExemples: listes.length > 0 && nombreReels === 0,
  };
}

const preparees = new WeakMap<readonly Enregistrement[], Map<string, LectureModule>>();

/**
 * The module's records of the current mode, read once and kept until a write touches the store;
 * the same read gives the same object, with its sorted orders and search texts.
 */
export async function lireModule(definition: DefinitionModule, formation = false): Promise<LectureModule> {
  const tous = await lireEnregistrements(definition.table);
  let parMode = preparees.get(tous);
  if (!parMode) preparees.set(tous, (parMode = new Map()));
  const cle = `${definition.id}|${formation}`;
  let lecture = parMode.get(cle);
  if (!lecture) parMode.set(cle, (lecture = preparerLecture(definition, tous, formation)));
  return lecture;
}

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
  // One pass reads each record's mode and date; the sort then compares the dates it kept.
  const avecDate: Enregistrement[] = [];
  const dates: string[] = [];
  const sansDate: Enregistrement[] = [];
  for (const e of tous) {
    if ((e.est_formation === true) !== formation) continue;
    const date: unknown = e.modifie_le;
    if (typeof date === 'string') {
      avecDate.push(e);
      dates.push(date);
    } else {
      sansDate.push(e);
    }
  }
  const ordre = Array.from({ length: avecDate.length }, (_, i) => i);
  ordre.sort((a, b) => (dates[a]! < dates[b]! ? 1 : dates[a]! > dates[b]! ? -1 : 0));
  const enregistrements = ordre.map((i) => avecDate[i]!);
  for (const e of sansDate) enregistrements.push(e);
  return { definition, enregistrements, ordres: new Map() };
}

const collation = new Intl.Collator('fr');

const CODE_ZERO = 48;
const CODE_BARRE = 47;

/**
 * Date sort keys as numbers (YYYYMMDD, an empty date before any other), in the order of the texts
 * cleTriDate gives; null when a value is neither empty nor DD/MM/YYYY, and the column then sorts by
 * those texts. Reading the digits makes no match arrays nor key texts, and the default sort runs
 * on every opening from disk.
 */
function clesDatesNumeriques(liste: readonly Enregistrement[], colonne: string): Float64Array | null {
  const cles = new Float64Array(liste.length);
  const chiffre = (t: string, i: number) => {
    const c = t.charCodeAt(i) - CODE_ZERO;
    return c >= 0 && c <= 9 ? c : NaN;
  };
  for (let i = 0; i < liste.length; i++) {
    const t = texteDe(liste[i]![colonne]);
    if (t === '') {
      cles[i] = -1;
      continue;
    }
    if (t.length !== 10 || t.charCodeAt(2) !== CODE_BARRE || t.charCodeAt(5) !== CODE_BARRE) return null;
    const annee = ((chiffre(t, 6) * 10 + chiffre(t, 7)) * 10 + chiffre(t, 8)) * 10 + chiffre(t, 9);
    const cle = annee * 10000 + (chiffre(t, 3) * 10 + chiffre(t, 4)) * 100 + chiffre(t, 0) * 10 + chiffre(t, 1);
    if (Number.isNaN(cle)) return null;
    cles[i] = cle;
  }
  return cles;
}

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
    const numeriques = clesDatesNumeriques(liste, colonne);
    if (numeriques) {
      positions.sort((a, b) => signe * (numeriques[a]! - numeriques[b]!));
    } else {
      const valeurs = liste.map((e) => cleTriDate(texteDe(e[colonne])));
      positions.sort((a, b) => signe * (valeurs[a]! < valeurs[b]! ? -1 : valeurs[a]! > valeurs[b]! ? 1 : 0));
    }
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
  const regles = lecture.definition.indicateurs.map((ind) => ind.formule);
  const exemple = new Uint8Array(liste.length);
  const parIndicateur = regles.map(() => new Float64Array(liste.length));
  // Plain loops: TypedArray.from with a mapping function goes through the iterator, several times slower.
  for (let i = 0; i < liste.length; i++) {
    const e = liste[i]!;
    exemple[i] = e.est_exemple === true ? 1 : 0;
    for (let n = 0; n < regles.length; n++) parIndicateur[n]![i] = contributionIndicateur(regles[n]!, e);
  }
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

// Training progress: one record per learner and module in the `formation` store, holding the best
// note, the certificate reference (fixed at the first attempt) and the dates of success and issue
// (fixed at the first passing attempt). The marking is pure; reading and writing are separate.
import { dansTransaction, requete } from '../core/base';
import { CATALOGUE } from '../core/catalogue';
import { aujourdhui } from '../core/dates';
import type { DefinitionModule } from '../core/definition';
import { CODE_APPLICATION } from '../core/identite';
import { lireEnregistrements } from '../core/lecture';
import { MAGASIN_FORMATION } from '../core/magasins';
import { NOMBRE_QUESTIONS, POINTS_PAR_QUESTION, questionsEvaluation, SEUIL_REUSSITE } from './questions';

export { MAGASIN_FORMATION };

export interface EnregistrementFormation {
  id: string;
  apprenant_id: string;
  module_id: string;
  etat: 'reussi' | 'en_cours';
  note: number;
  date_reussite?: string;
  date_delivrance?: string;
  reference: string;
}

/** What the screen knows of one module for the learner; a missing note means "not evaluated". */
export interface ProgresModule {
  note?: number;
  dateReussite?: string;
  dateDelivrance?: string;
  reference?: string;
}

export type Progression = ReadonlyMap<string, ProgresModule>;

/** The last four digits of a time in milliseconds, as references carry them. */
function quatreChiffres(ms: number): string {
  return String(Math.floor(ms)).slice(-4);
}

export function referenceCertificat(moduleId: string, ms: number = Date.now()): string {
  return `CERT-${CODE_APPLICATION}-${moduleId.toUpperCase()}-${quatreChiffres(ms)}`;
}

export function referenceDiplome(ms: number = Date.now()): string {
  return `DIPL-${CODE_APPLICATION}-${quatreChiffres(ms)}`;
}

export function idProgres(apprenant: string, moduleId: string): string {
  return `${apprenant}::${moduleId}`;
}

const texte = (v: unknown): string | undefined => (typeof v === 'string' ? v : undefined);

/**
 * The learner's progress from stored records. Records of another learner or without a module id
 * are left out; a note that is not a number counts as not evaluated, so that a damaged record
 * never breaks the screen.
 */
export function progressionDepuis(enregistrements: readonly unknown[], apprenant: string): Map<string, ProgresModule> {
  const progression = new Map<string, ProgresModule>();
  for (const brut of enregistrements) {
    if (!brut || typeof brut !== 'object') continue;
    const e = brut as Record<string, unknown>;
    if (e['apprenant_id'] !== apprenant || typeof e['module_id'] !== 'string') continue;
    const p: ProgresModule = {};
    const note = e['note'];
    if (typeof note === 'number' && Number.isFinite(note)) p.note = note;
    const dateReussite = texte(e['date_reussite']);
    const dateDelivrance = texte(e['date_delivrance']);
    const reference = texte(e['reference']);
    if (dateReussite !== undefined) p.dateReussite = dateReussite;
    if (dateDelivrance !== undefined) p.dateDelivrance = dateDelivrance;
    if (reference !== undefined) p.reference = reference;
    progression.set(e['module_id'], p);
  }
  return progression;
}

export function estReussi(p: ProgresModule | undefined): boolean {
  return p?.note !== undefined && p.note >= SEUIL_REUSSITE;
}

/** Modules of the list that have passed. */
export function nombreReussis(modules: readonly DefinitionModule[], progression: Progression): number {
  return modules.filter((m) => estReussi(progression.get(m.id))).length;
}

/** The diploma is earned once every module (at least one) has passed. */
export function diplomeAcquis(modules: readonly DefinitionModule[], progression: Progression): boolean {
  return modules.length > 0 && nombreReussis(modules, progression) === modules.length;
}

/**
 * The progress line. Two accounts with the same full name share one progress (the learner key is
 * the full name); the account's identifier beside it tells the person at the screen which
 * account is signed in.
 */
export function ligneProgression(apprenant: string, identifiant: string, reussis: number, total: number): string {
  const qui = identifiant && identifiant !== apprenant ? `${apprenant} (${identifiant})` : apprenant;
  return `Apprenant : ${qui} · Progression : ${reussis} module(s) réussi(s) sur ${total} (seuil de réussite : ${SEUIL_REUSSITE}/20).`;
}

export type Badge = { texte: 'À commencer' | 'Réussi' | 'À reprendre'; couleur: 'orange' | 'vert' };

export function badgeModule(p: ProgresModule | undefined): Badge {
  if (p?.note === undefined) return { texte: 'À commencer', couleur: 'orange' };
  return estReussi(p) ? { texte: 'Réussi', couleur: 'vert' } : { texte: 'À reprendre', couleur: 'orange' };
}

export const MESSAGE_INCOMPLET = `Répondez à l'ensemble des ${NOMBRE_QUESTIONS} questions avant de valider votre évaluation.`;

/** Question id → index of the chosen option. */
export type Reponses = Readonly<Record<string, number>>;

export type ResultatNotation =
  | { complet: false; message: string }
  | { complet: true; score: number; bonnes: number; enregistrement: EnregistrementFormation; message: string };

/**
 * Marks a submitted evaluation. The stored note is the best so far; the reference is created at
 * the first attempt and then kept; the dates are set by the first attempt that passes and then
 * kept. The message judges this attempt's score, not the stored note.
 */
export function noterEvaluation(entree: {
  definition: DefinitionModule;
  apprenant: string;
  reponses: Reponses;
  precedent: ProgresModule | undefined;
  maintenant?: Date;
}): ResultatNotation {
  const { definition, apprenant, reponses, precedent } = entree;
  const maintenant = entree.maintenant ?? new Date();
  const questions = questionsEvaluation(definition);
  if (questions.some((q) => typeof reponses[q.id] !== 'number')) return { complet: false, message: MESSAGE_INCOMPLET };
  const bonnes = questions.filter((q) => reponses[q.id] === q.bonneIndex).length;
  const score = POINTS_PAR_QUESTION * bonnes;
  const note = Math.max(precedent?.note ?? 0, score);
  const jour = aujourdhui(maintenant);
  const enregistrement: EnregistrementFormation = {
    id: idProgres(apprenant, definition.id),
    apprenant_id: apprenant,
    module_id: definition.id,
    etat: note >= SEUIL_REUSSITE ? 'reussi' : 'en_cours',
    note,
    reference: precedent?.reference ?? referenceCertificat(definition.id, maintenant.getTime()),
  };
  const dateReussite = note >= SEUIL_REUSSITE ? (precedent?.dateReussite ?? jour) : precedent?.dateReussite;
  const dateDelivrance = note >= SEUIL_REUSSITE ? (precedent?.dateDelivrance ?? jour) : precedent?.dateDelivrance;
  if (dateReussite !== undefined) enregistrement.date_reussite = dateReussite;
  if (dateDelivrance !== undefined) enregistrement.date_delivrance = dateDelivrance;
  const message =
    score >= SEUIL_REUSSITE
      ? `Évaluation réussie pour « ${definition.nom} » : ${score}/20 (${bonnes}/${NOMBRE_QUESTIONS} bonnes réponses). Certificat officiel débloqué !`
      : `Note obtenue : ${score}/20 (${bonnes}/${NOMBRE_QUESTIONS}). Le seuil requis est de ${SEUIL_REUSSITE}/20 — relisez le guide et réessayez.`;
  return { complet: true, score, bonnes, enregistrement, message };
}

/** Every stored progress record (all learners); the screen keeps its learner's. */
export function lireEnregistrementsFormation(): Promise<unknown[]> {
  return dansTransaction(MAGASIN_FORMATION, 'readonly', (tx) => requete(tx.objectStore(MAGASIN_FORMATION).getAll()));
}

export async function lireProgression(apprenant: string): Promise<Map<string, ProgresModule>> {
  return progressionDepuis(await lireEnregistrementsFormation(), apprenant);
}

/** Writes one record, replacing any earlier one for the same learner and module. */
export async function ecrireProgres(e: EnregistrementFormation): Promise<void> {
  await dansTransaction(MAGASIN_FORMATION, 'readwrite', (tx) => requete(tx.objectStore(MAGASIN_FORMATION).put(e)));
}

/** Training records per module id, read from the module stores. */
export async function compterFichesFormation(modules: readonly DefinitionModule[] = CATALOGUE): Promise<Record<string, number>> {
  const paires = await Promise.all(
    modules.map(async (m) => {
      let n = 0;
      for (const e of await lireEnregistrements(m.table)) if (e.est_formation === true) n++;
      return [m.id, n] as const;
    }),
  );
  return Object.fromEntries(paires);
}

// Screens of the shell, the history of locations and the order in which a back request is handled.
import type { Ecran } from './ecrans';

export interface Emplacement {
  ecran: Ecran;
  /** Set only for the `module` screen. */
  moduleId: string | null;
}

export const TAILLE_HISTOIRE = 40;

export function memeEmplacement(a: Emplacement, b: Emplacement): boolean {
  return a.ecran === b.ecran && a.moduleId === b.moduleId;
}

/** The history after leaving `courant` for `cible`: unchanged when both are the same place. */
export function pousserHistoire(pile: readonly Emplacement[], courant: Emplacement, cible: Emplacement): Emplacement[] {
  if (memeEmplacement(courant, cible)) return [...pile];
  return [...pile, courant].slice(-TAILLE_HISTOIRE);
}

/** What is open when a back request arrives. */
export interface EtatRetour {
  calendrierOuvert: boolean;
  gardeOuverte: boolean;
  sauvegardeOuverte: boolean;
  conflitsEnAttente: boolean;
  tiroirOuvert: boolean;
}

export type EtapeRetour = 'calendrier' | 'garde' | 'sauvegarde' | 'conflits' | 'tiroir' | 'module';

/** The first of the steps before going back that applies, or `module` (ask the module screen first). */
export function etapeRetour(e: EtatRetour): EtapeRetour {
  if (e.calendrierOuvert) return 'calendrier';
  if (e.gardeOuverte) return 'garde';
  if (e.sauvegardeOuverte) return 'sauvegarde';
  if (e.conflitsEnAttente) return 'conflits';
  if (e.tiroirOuvert) return 'tiroir';
  return 'module';
}

/** Going back: the last location of the history, else the dashboard, else nowhere (null). */
export function revenir(pile: readonly Emplacement[], courant: Emplacement): { pile: Emplacement[]; cible: Emplacement } | null {
  const precedent = pile[pile.length - 1];
  if (precedent) return { pile: pile.slice(0, -1), cible: precedent };
  if (courant.ecran !== 'accueil') return { pile: [], cible: { ecran: 'accueil', moduleId: null } };
  return null;
}

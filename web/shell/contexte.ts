// What the shell hands to every screen it shows. A screen is a component of one prop, the
// context; the registry of ecrans.tsx maps each screen name to its component.
import type { Structure } from '../core/parametres';
import type { Compte, Permissions } from '../security/roles';
import type { Comptes } from './comptages';
import type { Densite } from '../ui/densite';
import type { Ecran } from './ecrans';
import type { Enregistrement } from '../core/definition';
import type { SoumettreMutation } from './module/operations';

export type VueModule = 'liste' | 'formulaire' | 'detail';

export interface ContexteEcran {
  compte: Compte;
  permissions: Permissions;
  structure: Structure;
  secondaire: boolean;
  /** On a secondary device, whether the principal device answered the last call; false elsewhere. */
  wifiEnLigne: boolean;
  telephone: boolean;
  /** The current module (the first of the catalogue until one is opened). */
  moduleId: string;
  formation: boolean;
  comptages: Comptes;
  densite: Densite;
  ouvrirModule(moduleId: string): void;
  ouvrirEcran(ecran: Ecran, reinitialiser?: boolean): void;
  /** After any save, deletion or import: refreshes the record counts. */
  donneesModifiees(): void;
  /** On a secondary device: the principal device's tables and where changes go; else null. */
  donneesSecondaire: { tables: Readonly<Record<string, readonly Enregistrement[]>>; soumettre: SoumettreMutation } | null;
  /** The module screen reports unsaved input and its current view. */
  formulaireModifie(modifie: boolean): void;
  vueModuleChangee(vue: VueModule): void;
  /** A calendar popover opened or closed: a back request then closes it first. */
  calendrierOuvert(ouvert: boolean): void;
  entrerFormation(moduleId: string): void;
  /** Settings edits, in memory at once. */
  modifierStructure(s: Structure): void;
  /** Stores the settings with a `MAJ_PARAMETRES` journal entry. */
  enregistrerStructure(s: Structure): Promise<void>;
  appliquerDensite(valeurs: { hauteurChampPx: number; espacementLibellePx: number }): void;
}

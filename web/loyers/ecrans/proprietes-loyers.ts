// What the shell hands to the rent screens, and the views inside them. The screens know nothing
// of the shell: they get the account, the device's mode and a few callbacks through these props.
import type { Enregistrement } from '../../core/definition';
import type { Structure } from '../../core/parametres';
import type { Permissions } from '../../security/roles';
import type { DonneesLoyers } from './donnees';

/** A change sent to the owner's computer from a collaborator's device (same shape as the modules'). */
export type MutationLoyers = { type: 'upsert'; table: string; record: Enregistrement; base_version?: number } | { type: 'delete'; table: string; id: string };
export interface ReponseMutationLoyers {
  ok: boolean;
  horsLigne?: boolean;
  conflit?: boolean;
  record?: Enregistrement;
  message?: string;
}
export type SoumettreLoyers = (mutation: MutationLoyers) => Promise<ReponseMutationLoyers>;

/** The tabs of the rent screen. */
export const ONGLETS = [
  { cle: 'echeancier', libelle: 'Échéancier' },
  { cle: 'impayes', libelle: 'Impayés' },
  { cle: 'baux', libelle: 'Baux' },
  { cle: 'encaissements', libelle: 'Encaissements' },
  { cle: 'documents', libelle: 'Documents' },
  { cle: 'proprietaires', libelle: 'Propriétaires' },
] as const;
export type Onglet = (typeof ONGLETS)[number]['cle'];

/** Where the rent screen is: a tab, a lease's page, or a form over them. */
export type VueLoyers =
  | { type: 'onglet'; onglet: Onglet }
  | { type: 'bail'; id: string }
  | { type: 'formulaireBail'; id: string | null; dossier?: string }
  | { type: 'formulaireEncaissement'; id: string | null; bail?: string };

export interface ProprietesLoyers {
  /** The acting account's identifier (the journal's author). */
  utilisateur: string;
  permissions: Permissions;
  formation: boolean;
  telephone: boolean;
  /** On a collaborator's device: the owner's tables from the LAN copy and where changes go. */
  secondaire: { tables: Readonly<Record<string, readonly Enregistrement[] | undefined>>; soumettre: SoumettreLoyers } | null;
  /** The organisation settings: the documents' texts and images, the reminders' and deposits' delays. */
  structure: Structure;
  /** Days after the due date before "En retard". */
  delaiGrace: number;
  /** The fee rate a new lease starts with, in percent. */
  tauxHonorairesDefaut: number;
  /** Where the screen opens (a form asked for by another screen), else the Échéancier. */
  vueInitiale?: VueLoyers;
  /** After any write: the shell refreshes its counts. */
  donneesModifiees(): void;
  /** Unsaved input in a form, so that leaving asks first. */
  formulaireModifie(modifie: boolean): void;
  /** A list, a form or a record page: the shell hides its bottom bar out of lists. */
  vueChangee(vue: 'liste' | 'formulaire' | 'detail'): void;
}

/** What each view of the rent screen receives. */
export interface PropsVueLoyers {
  proprietes: ProprietesLoyers;
  donnees: DonneesLoyers;
  /** Today as a day number (see `jours.ts`), fixed while the screen is open. */
  aujourdhui: number;
  naviguer(vue: VueLoyers): void;
  /** After a write: reads the stores again and tells the shell. */
  apresEcriture(): Promise<void>;
}

// What a module screen shows and holds, as one state and the actions that change it. Pure: the
// screen reads storage, scrolls, saves and deletes around it, and passes in what those gave.
import type { DefinitionModule, Enregistrement } from '../../core/definition';
import { recalculer } from '../../core/modele';
import { TOUS_LES_STATUTS } from '../../core/vue';
import { versionDeBase, type Valeurs } from './fiche';
import { basculerSelection, toutSelectionner, triApresClic } from './liste';

export type VueEcran = 'liste' | 'formulaire' | 'fiche';

export type Tri = { colonne: string; sens: 'asc' | 'desc' } | null;

/** The records a delete confirmation names, and how it names them. */
export interface Suppression {
  ids: string[];
  libelle: string;
}

export interface EtatEcran {
  vue: VueEcran;
  recherche: string;
  statut: string;
  tri: Tri;
  /** Record ids, in the order they were chosen. */
  selection: string[];
  /** The record the form edits; none for a new record. */
  edite: Enregistrement | null;
  /** The edited record's version when the form opened. */
  versionBase: number;
  valeurs: Valeurs;
  /** Error message of each field, by field key. */
  erreurs: Record<string, string>;
  sale: boolean;
  /** The record the detail view shows. */
  courant: Enregistrement | null;
  /** The information line; empty when there is none. */
  message: string;
  /** The unsaved-changes dialog is open. */
  nonEnregistre: boolean;
  suppression: Suppression | null;
  /** The record id of the open phone action sheet. */
  feuille: string | null;
  /** The folded tools of a narrow list are open. */
  outilsOuverts: boolean;
  /** A save or a deletion is under way. */
  occupe: boolean;
}

/** What a back request, or a dialog's own close, can close; `vue` leaves the form or the detail view. */
export type Fermable = 'nonEnregistre' | 'outils' | 'suppression' | 'apercu' | 'feuille' | 'vue';

export type ActionEcran =
  | { type: 'rechercher'; recherche: string }
  | { type: 'filtrer'; statut: string }
  | { type: 'effacerFiltres' }
  | { type: 'trier'; colonne: string }
  | { type: 'basculerSelection'; id: string }
  | { type: 'toutSelectionner'; listes: readonly Enregistrement[] }
  | { type: 'basculerOutils' }
  | { type: 'ouvrirFeuille'; id: string }
  | { type: 'ouvrirFiche'; enregistrement: Enregistrement }
  /** The form on a new record (`edite` null) or on `edite`, with the values it starts from. */
  | { type: 'ouvrirFormulaire'; edite: Enregistrement | null; valeurs: Valeurs }
  | { type: 'changer'; definition: DefinitionModule; cle: string; valeur: unknown }
  | { type: 'erreursFormulaire'; erreurs: Record<string, string> }
  | { type: 'debutOperation' }
  /** The saved record (the list has been reloaded), or none when the save failed; a conflict abandons the form. */
  | { type: 'enregistrementTermine'; message: string; enregistrement: Enregistrement | null; conflit?: boolean }
  | { type: 'demanderSuppression'; suppression: Suppression }
  | { type: 'suppressionTerminee'; supprimes: readonly string[] }
  /** "Retour", "Annuler", "Fermer" and "Retour à la liste" of the form and the detail view. */
  | { type: 'quitter' }
  /** "Abandonner": back to the list without saving; a new record's draft stays. */
  | { type: 'abandonner' }
  | { type: 'fermer'; quoi: Exclude<Fermable, 'apercu'> }
  | { type: 'message'; message: string };

export function etatInitial(memoire: { recherche: string; statut: string; tri: Tri }): EtatEcran {
  return {
    vue: 'liste',
    recherche: memoire.recherche,
    statut: memoire.statut,
    tri: memoire.tri,
    selection: [],
    edite: null,
    versionBase: 1,
    valeurs: {},
    erreurs: {},
    sale: false,
    courant: null,
    message: '',
    nonEnregistre: false,
    suppression: null,
    feuille: null,
    outilsOuverts: false,
    occupe: false,
  };
}

function versListe(e: EtatEcran): EtatEcran {
  return { ...e, sale: false, nonEnregistre: false, edite: null, vue: 'liste' };
}

function sans(erreurs: Record<string, string>, cle: string): Record<string, string> {
  if (!(cle in erreurs)) return erreurs;
  const { [cle]: _, ...reste } = erreurs;
  return reste;
}

function fermer(e: EtatEcran, quoi: Exclude<Fermable, 'apercu'>): EtatEcran {
  switch (quoi) {
    case 'nonEnregistre':
      return { ...e, nonEnregistre: false };
    case 'outils':
      return { ...e, outilsOuverts: false };
    case 'suppression':
      return { ...e, suppression: null };
    case 'feuille':
      return { ...e, feuille: null };
    case 'vue':
      return reduireEcran(e, { type: 'quitter' });
  }
}

export function reduireEcran(e: EtatEcran, a: ActionEcran): EtatEcran {
  switch (a.type) {
    case 'rechercher':
      return { ...e, recherche: a.recherche };
    case 'filtrer':
      return { ...e, statut: a.statut };
    case 'effacerFiltres':
      return { ...e, recherche: '', statut: TOUS_LES_STATUTS };
    case 'trier':
      return { ...e, tri: triApresClic(e.tri, a.colonne) };
    case 'basculerSelection':
      return { ...e, selection: basculerSelection(e.selection, a.id) };
    case 'toutSelectionner':
      return { ...e, selection: toutSelectionner(e.selection, a.listes) };
    case 'basculerOutils':
      return { ...e, outilsOuverts: !e.outilsOuverts };
    case 'ouvrirFeuille':
      return { ...e, feuille: a.id };
    case 'ouvrirFiche':
      return { ...e, feuille: null, courant: a.enregistrement, vue: 'fiche' };
    case 'ouvrirFormulaire':
      return {
        ...e,
        valeurs: a.valeurs,
        edite: a.edite,
        versionBase: a.edite ? versionDeBase(a.edite) : 1,
        erreurs: {},
        sale: false,
        nonEnregistre: false,
        suppression: null,
        feuille: null,
        vue: 'formulaire',
      };
    case 'changer':
      // The field's old error no longer describes what is typed now.
      return {
        ...e,
        valeurs: recalculer(a.definition, { ...e.valeurs, [a.cle]: a.valeur }),
        erreurs: sans(e.erreurs, a.cle),
        sale: true,
      };
    case 'erreursFormulaire':
      return { ...e, erreurs: a.erreurs, nonEnregistre: false };
    case 'debutOperation':
      return { ...e, occupe: true };
    case 'enregistrementTermine': {
      // A failed save leaves the form as it is, so that nothing typed is lost; a saved record
      // becomes the current one and the list, reloaded by then, comes back.
      const fin = { ...e, occupe: false, nonEnregistre: false, message: a.message };
      if (!a.enregistrement) return a.conflit ? versListe(fin) : fin;
      return versListe({ ...fin, suppression: null, feuille: null, courant: a.enregistrement });
    }
    case 'demanderSuppression':
      return { ...e, feuille: null, suppression: a.suppression };
    case 'suppressionTerminee': {
      const partis = new Set(a.supprimes);
      const suivant = { ...e, occupe: false, suppression: null, selection: e.selection.filter((id) => !partis.has(id)) };
      return e.vue === 'fiche' && e.courant && partis.has(e.courant.id) ? versListe(suivant) : suivant;
    }
    case 'quitter':
      return e.vue === 'formulaire' && e.sale ? { ...e, nonEnregistre: true } : versListe(e);
    case 'abandonner':
      return versListe(e);
    case 'fermer':
      return fermer(e, a.quoi);
    case 'message':
      return { ...e, message: a.message };
  }
}

/**
 * What a back request closes first, or null when the screen has nothing to close and the shell may
 * go back. The A4 preview belongs to the documents side; `apercuOuvert` says whether it is open.
 */
export function premierAFermer(e: EtatEcran, apercuOuvert: boolean): Fermable | null {
  if (e.nonEnregistre) return 'nonEnregistre';
  if (e.outilsOuverts) return 'outils';
  if (e.suppression) return 'suppression';
  if (apercuOuvert) return 'apercu';
  if (e.feuille) return 'feuille';
  if (e.vue !== 'liste') return 'vue';
  return null;
}

/** The form reports itself dirty to the shell exactly while it is shown with unsaved changes. */
export function formulaireSale(e: EtatEcran): boolean {
  return e.vue === 'formulaire' && e.sale;
}

/** A new record's draft follows its values once they have been changed; an edit keeps none. */
export function brouillonAEcrire(e: EtatEcran): Valeurs | null {
  return e.vue === 'formulaire' && e.sale && !e.edite ? e.valeurs : null;
}

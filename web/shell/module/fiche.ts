// The record form of a module screen without its drawing: the values of a new or edited record,
// the draft of a new record kept across visits, and the checks made before saving.
import { validerDate } from '../../core/dates';
import type { DefinitionModule, Enregistrement } from '../../core/definition';
import { recalculer, valeursParDefaut } from '../../core/modele';
import type { StockageWeb } from '../../core/stockage-web';

export type Valeurs = Record<string, unknown>;
type StockageCles = StockageWeb;

/** The draft of a new record: one for ordinary work, another for training, per module. */
export function cleBrouillon(moduleId: string, formation: boolean): string {
  return `korvel-draft-${moduleId}-${formation ? 'form' : 'op'}`;
}

/** The stored draft's values, or none when it is missing or unreadable. */
export function lireBrouillon(stockage: StockageCles | null, cle: string): Valeurs | null {
  try {
    const texte = stockage?.getItem(cle);
    if (!texte) return null;
    const valeur: unknown = JSON.parse(texte);
    return valeur && typeof valeur === 'object' && !Array.isArray(valeur) ? (valeur as Valeurs) : null;
  } catch {
    return null;
  }
}

export function ecrireBrouillon(stockage: StockageCles | null, cle: string, valeurs: Valeurs): void {
  try {
    stockage?.setItem(cle, JSON.stringify(valeurs));
  } catch {
    // A draft that cannot be kept is only a convenience lost.
  }
}

export function effacerBrouillon(stockage: StockageCles | null, cle: string): void {
  try {
    stockage?.removeItem(cle);
  } catch {
    // Nothing to undo.
  }
}

function estVide(valeur: unknown): boolean {
  return valeur === undefined || valeur === null || valeur === '';
}

/** A draft value the form can show: text or a finite number; anything else is dropped. */
function valeurAffichable(valeur: unknown): valeur is string | number {
  return typeof valeur === 'string' || (typeof valeur === 'number' && Number.isFinite(valeur));
}

/** Values of a new-record form: the draft, with the defaults filling what it leaves empty. */
export function valeursNouvelle(definition: DefinitionModule, brouillon: Valeurs | null, maintenant: Date = new Date()): Valeurs {
  const defauts = valeursParDefaut(definition, maintenant);
  const valeurs: Valeurs = {};
  for (const champ of definition.champs) {
    const b = brouillon?.[champ.cle];
    valeurs[champ.cle] = valeurAffichable(b) && !estVide(b) ? b : defauts[champ.cle];
  }
  return recalculer(definition, valeurs);
}

/** Values of an edit form: each field of the record (missing as empty text) and its id. */
export function valeursEdition(definition: DefinitionModule, enregistrement: Readonly<Enregistrement>): Valeurs {
  const valeurs: Valeurs = {};
  for (const champ of definition.champs) {
    const v = enregistrement[champ.cle];
    valeurs[champ.cle] = v === undefined || v === null ? '' : v;
  }
  valeurs['id'] = enregistrement.id;
  return valeurs;
}

/** The version a form started from: the record's, or 1 when it has none. */
export function versionDeBase(enregistrement: Readonly<Enregistrement>): number {
  const n = Number(enregistrement.version_enregistrement);
  return Number.isFinite(n) && n >= 1 ? n : 1;
}

function estBlanc(valeur: unknown): boolean {
  return valeur === undefined || valeur === null || String(valeur).trim() === '';
}

/** The error of each field that stops a save, by field key; empty when the form may be saved. */
export function validerFiche(definition: DefinitionModule, valeurs: Valeurs): Record<string, string> {
  const recalculees = recalculer(definition, valeurs);
  const erreurs: Record<string, string> = {};
  for (const champ of definition.champs) {
    const v = recalculees[champ.cle];
    if (champ.obligatoire && champ.type !== 'calcule' && estBlanc(v)) {
      erreurs[champ.cle] = `Le champ « ${champ.libelle} » est obligatoire.`;
    } else if (champ.type === 'date' && !estBlanc(v)) {
      const r = validerDate(String(v));
      if (!r.valide) erreurs[champ.cle] = r.message;
    } else if ((champ.type === 'entier' || champ.type === 'montant') && !estVide(v) && Number(v) < 0) {
      erreurs[champ.cle] = `Le champ « ${champ.libelle} » ne peut pas être négatif.`;
    }
  }
  return erreurs;
}

// What every module screen, export and document derives from a definition: defaults of a new
// record, computed values, indicator values and the rules that classify fields.
import { aujourdhui } from './dates';
import type { DefinitionChamp, DefinitionModule, Indicateur } from './definition';
import { formaterMontant } from './montants';
import { generateurValeursAuto, valeurAuto, valeurCalculee, valeurIndicateur, type GenerateurValeursAuto } from './regles';

/** Field values of a new record, in definition order. */
export function valeursParDefaut(definition: DefinitionModule, maintenant: Date = new Date()): Record<string, unknown> {
  const valeurs: Record<string, unknown> = {};
  for (const champ of definition.champs) {
    if (champ.auto) valeurs[champ.cle] = valeurAuto(champ.auto, maintenant);
    else if (champ.type === 'date') valeurs[champ.cle] = aujourdhui(maintenant);
    else if ((champ.type === 'statut' || champ.type === 'select') && champ.options && champ.options.length > 0) {
      valeurs[champ.cle] = champ.options[0];
    } else valeurs[champ.cle] = '';
  }
  return valeurs;
}

/** Automatic values for new records made together, whose codes differ from those the `fiches` hold. */
export function valeursAutoHors(definition: DefinitionModule, fiches: readonly Readonly<Record<string, unknown>>[]): GenerateurValeursAuto {
  const cles = definition.champs.filter((c) => c.auto?.regle === 'code').map((c) => c.cle);
  return generateurValeursAuto(fiches.flatMap((e) => cles.map((cle) => e[cle])));
}

/** A copy of the values with every computed field recomputed, in definition order. */
export function recalculer<T extends Record<string, unknown>>(definition: DefinitionModule, valeurs: T): T {
  const resultat: Record<string, unknown> = { ...valeurs };
  for (const champ of definition.champs) {
    if (champ.type === 'calcule' && champ.calcule) resultat[champ.cle] = valeurCalculee(champ.calcule, resultat);
  }
  return resultat as T;
}

/**
 * The records the indicators are computed over: the listed records without the examples, unless
 * every listed record is an example.
 */
export function ensembleEvaluation<T extends Readonly<Record<string, unknown>>>(listes: readonly T[]): readonly T[] {
  const reels = listes.filter((e) => e['est_exemple'] !== true);
  return reels.length > 0 ? reels : listes;
}

export function evaluerIndicateur(indicateur: Indicateur, enregistrements: readonly Readonly<Record<string, unknown>>[]): number {
  return valeurIndicateur(indicateur.formule, enregistrements);
}

/** Text of an indicator card: amount format, or the number with its unit. */
export function texteIndicateur(indicateur: Indicateur, valeur: number, devise = 'FCFA'): string {
  if (indicateur.estMontant) return formaterMontant(valeur, devise);
  return indicateur.unite ? `${valeur} ${indicateur.unite}` : String(valeur);
}

function contientUn(cle: string, morceaux: readonly string[]): boolean {
  return morceaux.some((m) => cle.includes(m));
}

const CLES_MONTANT = ['total', 'reste', 'valeur', 'montant', 'cout', 'recette'];
const CLES_COLONNE_ARGENT = ['montant', 'solde', 'total', 'verse', 'attendu', 'arriere', 'avance', 'cout', 'prix', 'part_'];
const CLES_EXCLUES_ARGENT = ['moyenne', 'pct'];
const CLES_LIBELLE_DEVISE = ['montant', 'solde', 'total', 'part_', 'reste', 'arriere', 'avance', 'cout', 'prix'];
const CLES_EXCLUES_DEVISE = ['moyenne', 'pct', 'pourcent'];
const DEVISES_DANS_LIBELLE = ['FCFA', 'XAF', 'XOF', 'CDF', 'F CFA'];

/** Shown in amount format in lists, the detail view, documents and summaries; sorted as numbers. */
export function estChampMontant(champ: DefinitionChamp): boolean {
  return champ.type === 'montant' || (champ.type === 'calcule' && contientUn(champ.cle, CLES_MONTANT));
}

/** Chosen and totalled among the phone list's columns. */
export function estColonneArgent(champ: DefinitionChamp): boolean {
  if (champ.type === 'montant') return true;
  if (champ.type !== 'calcule') return false;
  const cle = champ.cle.toLowerCase();
  return contientUn(cle, CLES_COLONNE_ARGENT) && !contientUn(cle, CLES_EXCLUES_ARGENT);
}

/** The shortened label of the form and the detail view gets " (<devise>)". */
export function aLibelleDevise(champ: DefinitionChamp): boolean {
  if (champ.type === 'montant') return true;
  if (champ.type !== 'calcule') return false;
  if (contientUn(champ.libelle, DEVISES_DANS_LIBELLE)) return true;
  const cle = champ.cle.toLowerCase();
  return contientUn(cle, CLES_LIBELLE_DEVISE) && !contientUn(cle, CLES_EXCLUES_DEVISE);
}

const PROPRIETES_REFERENCE = [
  'numero_evenement', 'numero_contrat', 'immatriculation', 'nom_complet', 'designation', 'libelle',
  'numero_dossier', 'code_client', 'code_produit', 'reference_article', 'numero', 'id',
];

/** The name of a record in action sheets, button names and confirmations. */
export function referenceAffichee(enregistrement: Readonly<Record<string, unknown>>): string {
  for (const cle of PROPRIETES_REFERENCE) {
    const valeur = enregistrement[cle];
    if (valeur === undefined || valeur === null) continue;
    const texte = String(valeur).trim();
    if (texte !== '') return texte;
  }
  return '';
}

// The table layout of a module: alignment and spacing per column and per cell, the default
// alignment of a column, how a cell's alignment is resolved, and the per-module store.
import type { TypeChamp } from '../core/definition';
import { stockageLocal } from '../core/stockage-web';
import { estDensite, type AlignementH, type AlignementV, type Densite, type StockageCles } from './geometrie';

export interface Alignement {
  h: AlignementH;
  v: AlignementV;
  pad: Densite;
}

export type AlignementPartiel = Partial<Alignement>;

export interface MiseEnPage {
  densiteGlobale: Densite;
  colonnes: Record<string, AlignementPartiel>;
  cellules: Record<string, AlignementPartiel>;
}

export const CLE_MISES_EN_PAGE = 'korvel-table-align-v1';
export const LIGNE_ENTETE = '__header__';

export function miseEnPageParDefaut(): MiseEnPage {
  return { densiteGlobale: 'normal', colonnes: {}, cellules: {} };
}

export function cleCellule(ligne: string, colonne: string): string {
  return `${ligne}::${colonne}`;
}

const NUMERIQUE_CALCULE = [
  'total', 'reste', 'valeur', 'montant', 'cout', 'recette', 'solde', 'net', 'brut', 'prix', 'part', 'ecart', 'arriere', 'avance',
  'moyenne', 'note', 'taux', 'qte', 'quantite', 'nb', 'nombre',
];
const NUMERIQUE_AUTRE = [
  'montant', 'prix', 'total', 'reste', 'solde', 'tarif', 'cout', 'recette', 'salaire', 'frais', 'ecolage', 'acompte', 'versement', 'qte',
  'quantite', 'moyenne',
];
const DEBUTS_IDENTIFIANT = /^(code|ref|reference|numero|num|matricule|immatriculation|prefixe|identifiant)/i;
const DEBUT_ID = /^id(?![A-Za-z0-9_])/i;

/** Numbers to the right, dates, statuses and codes centred, everything else to the left. */
export function alignementParDefaut(cle: string, type: TypeChamp | string | undefined): AlignementH {
  const bas = cle.toLowerCase();
  const contient = (liste: readonly string[]) => liste.some((m) => bas.includes(m));
  if (type === 'montant' || type === 'decimal' || type === 'entier') return 'right';
  if (type === 'calcule' ? contient(NUMERIQUE_CALCULE) : contient(NUMERIQUE_AUTRE)) return 'right';
  if (type === 'date' || type === 'statut') return 'center';
  const nette = cle.trim();
  if (DEBUTS_IDENTIFIANT.test(nette) || DEBUT_ID.test(nette)) return 'center';
  if (contient(['date', 'statut', 'etat'])) return 'center';
  return 'left';
}

/** The column's setting, else the defaults: what every cell of the column has without its own. */
export function resoudreColonne(miseEnPage: MiseEnPage, colonne: string, type: TypeChamp | string | undefined): Alignement {
  const col = miseEnPage.colonnes[colonne];
  return { h: col?.h ?? alignementParDefaut(colonne, type), v: col?.v ?? 'middle', pad: col?.pad ?? miseEnPage.densiteGlobale ?? 'normal' };
}

/** The cell's own setting, else its column's, else the defaults. */
export function resoudreAlignement(miseEnPage: MiseEnPage, ligne: string, colonne: string, type: TypeChamp | string | undefined): Alignement {
  const cellule = miseEnPage.cellules[cleCellule(ligne, colonne)];
  const col = resoudreColonne(miseEnPage, colonne, type);
  return { h: cellule?.h ?? col.h, v: cellule?.v ?? col.v, pad: cellule?.pad ?? col.pad };
}

function estH(v: unknown): v is AlignementH {
  return v === 'left' || v === 'center' || v === 'right';
}
function estV(v: unknown): v is AlignementV {
  return v === 'top' || v === 'middle' || v === 'bottom';
}

function estObjet(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function nettoyerEntrees(brut: unknown): Record<string, AlignementPartiel> {
  const resultat: Record<string, AlignementPartiel> = {};
  if (!estObjet(brut)) return resultat;
  for (const [cle, entree] of Object.entries(brut)) {
    if (!estObjet(entree)) continue;
    const propre: AlignementPartiel = {};
    if (estH(entree['h'])) propre.h = entree['h'];
    if (estV(entree['v'])) propre.v = entree['v'];
    if (estDensite(entree['pad'])) propre.pad = entree['pad'];
    if (Object.keys(propre).length > 0) resultat[cle] = propre;
  }
  return resultat;
}

/** Keeps only what the table can use; anything else in a stored layout is dropped. */
export function nettoyerMiseEnPage(brut: unknown): MiseEnPage {
  if (!estObjet(brut)) return miseEnPageParDefaut();
  return {
    densiteGlobale: estDensite(brut['densiteGlobale']) ? brut['densiteGlobale'] : 'normal',
    colonnes: nettoyerEntrees(brut['colonnes']),
    cellules: nettoyerEntrees(brut['cellules']),
  };
}

export function nombrePersonnalisations(m: MiseEnPage): number {
  return Object.keys(m.cellules).length + Object.keys(m.colonnes).length + (m.densiteGlobale !== 'normal' ? 1 : 0);
}

function lireMagasin(stockage: StockageCles | null): Record<string, MiseEnPage> {
  try {
    const texte = stockage?.getItem(CLE_MISES_EN_PAGE);
    if (!texte) return {};
    const brut: unknown = JSON.parse(texte);
    if (!estObjet(brut)) return {};
    const resultat: Record<string, MiseEnPage> = {};
    for (const [id, m] of Object.entries(brut)) resultat[id] = nettoyerMiseEnPage(m);
    return resultat;
  } catch {
    return {};
  }
}

export function chargerMiseEnPage(moduleId: string, stockage: StockageCles | null = stockageLocal()): MiseEnPage {
  return lireMagasin(stockage)[moduleId] ?? miseEnPageParDefaut();
}

export function enregistrerMiseEnPage(moduleId: string, miseEnPage: unknown, stockage: StockageCles | null = stockageLocal()): MiseEnPage {
  const propre = nettoyerMiseEnPage(miseEnPage);
  const magasin = { ...lireMagasin(stockage), [moduleId]: propre };
  try {
    stockage?.setItem(CLE_MISES_EN_PAGE, JSON.stringify(magasin));
  } catch {
    // The layout still applies on this screen until it is left.
  }
  return propre;
}

export function reinitialiserMiseEnPage(moduleId: string, stockage: StockageCles | null = stockageLocal()): MiseEnPage {
  return enregistrerMiseEnPage(moduleId, miseEnPageParDefaut(), stockage);
}

export function modifierCellule(m: MiseEnPage, ligne: string, colonne: string, patch: AlignementPartiel): MiseEnPage {
  const cle = cleCellule(ligne, colonne);
  return { ...m, cellules: { ...m.cellules, [cle]: { ...m.cellules[cle], ...patch } } };
}

export function modifierColonne(m: MiseEnPage, colonne: string, patch: AlignementPartiel): MiseEnPage {
  return { ...m, colonnes: { ...m.colonnes, [colonne]: { ...m.colonnes[colonne], ...patch } } };
}

export function modifierDensite(m: MiseEnPage, densite: Densite): MiseEnPage {
  return { ...m, densiteGlobale: densite };
}

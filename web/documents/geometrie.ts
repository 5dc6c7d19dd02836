// Page geometry of the two A4 orientations, the table densities, and the orientation remembered
// for each kind of document.
import { stockageLocal, type StockageWeb } from '../core/stockage-web';

export type Orientation = 'portrait' | 'landscape';
export type TypeDocument = 'fiche' | 'liste' | 'vierge' | 'contrat';
export type CleOrientation = TypeDocument | 'derniere';
export type Densite = 'compact' | 'normal' | 'confort';
export type AlignementH = 'left' | 'center' | 'right';
export type AlignementV = 'top' | 'middle' | 'bottom';

export const CLE_ORIENTATIONS = 'korvel-doc-orientation-v1';
export const DENSITES: readonly Densite[] = ['compact', 'normal', 'confort'];

export interface Geometrie {
  largeurPt: number;
  hauteurPt: number;
  largeurUtilePt: number;
  margePt: number;
  margeCssMm: number;
  maxColonnes: number;
  maxChampsVierge: number;
  taillePolicePt: number;
  lignesVierge: number;
}

const GEOMETRIES: Readonly<Record<Orientation, Geometrie>> = {
  portrait: {
    largeurPt: 595.28, hauteurPt: 841.89, largeurUtilePt: 539, margePt: 28, margeCssMm: 12,
    maxColonnes: 6, maxChampsVierge: 5, taillePolicePt: 9, lignesVierge: 12,
  },
  landscape: {
    largeurPt: 841.89, hauteurPt: 595.28, largeurUtilePt: 786, margePt: 28, margeCssMm: 10,
    maxColonnes: 9, maxChampsVierge: 8, taillePolicePt: 8.5, lignesVierge: 10,
  },
};

export function geometrie(orientation: Orientation): Geometrie {
  return GEOMETRIES[orientation === 'landscape' ? 'landscape' : 'portrait'];
}

export interface MesuresDensite {
  paddingHPt: number;
  paddingVPt: number;
  paddingCss: string;
  unite: number;
}

export const MESURES_DENSITE: Readonly<Record<Densite, MesuresDensite>> = {
  compact: { paddingHPt: 3.5, paddingVPt: 3, paddingCss: '6px 9px', unite: 1.5 },
  normal: { paddingHPt: 5, paddingVPt: 4.8, paddingCss: '10px 12px', unite: 2.5 },
  confort: { paddingHPt: 7.5, paddingVPt: 7.2, paddingCss: '14px 16px', unite: 4 },
};

export function estDensite(v: unknown): v is Densite {
  return v === 'compact' || v === 'normal' || v === 'confort';
}

/** Horizontal cell padding of the PDF: a little tighter in portrait, never below 3.5. */
export function paddingHorizontalPt(densite: Densite, orientation: Orientation): number {
  const base = MESURES_DENSITE[densite].paddingHPt;
  return orientation === 'portrait' ? Math.max(3.5, base - 0.5) : base;
}

export function libelleOrientation(o: Orientation): string {
  return o === 'landscape' ? 'Paysage (A4 horizontal)' : 'Portrait (A4 vertical)';
}

/** "Portrait" or "Paysage", as the buttons and several messages read. */
export function nomOrientation(o: Orientation): string {
  return o === 'landscape' ? 'Paysage' : 'Portrait';
}

/** "A4 Portrait" or "A4 Paysage", as page footers read. */
export function formatA4(o: Orientation): string {
  return `A4 ${nomOrientation(o)}`;
}

export function estOrientation(v: unknown): v is Orientation {
  return v === 'portrait' || v === 'landscape';
}

export type Orientations = Record<CleOrientation, Orientation>;

export function orientationsParDefaut(): Orientations {
  return { fiche: 'portrait', liste: 'landscape', vierge: 'landscape', contrat: 'portrait', derniere: 'portrait' };
}

export type StockageCles = StockageWeb;

export function lireOrientations(stockage: StockageCles | null = stockageLocal()): Orientations {
  const resultat = orientationsParDefaut();
  let brut: unknown;
  try {
    const texte = stockage?.getItem(CLE_ORIENTATIONS);
    if (!texte) return resultat;
    brut = JSON.parse(texte);
  } catch {
    return resultat;
  }
  if (!brut || typeof brut !== 'object' || Array.isArray(brut)) return resultat;
  for (const cle of Object.keys(resultat) as CleOrientation[]) {
    const v = (brut as Record<string, unknown>)[cle];
    if (estOrientation(v)) resultat[cle] = v;
  }
  return resultat;
}

/** Remembers the orientation of one kind, and as the most recent choice of all. */
export function ecrireOrientation(type: TypeDocument, orientation: Orientation, stockage: StockageCles | null = stockageLocal()): Orientations {
  const suivantes = { ...lireOrientations(stockage), [type]: orientation, derniere: orientation };
  try {
    stockage?.setItem(CLE_ORIENTATIONS, JSON.stringify(suivantes));
  } catch {
    // The choice still applies to this document; it is only not remembered.
  }
  return suivantes;
}

export function reinitialiserOrientations(stockage: StockageCles | null = stockageLocal()): Orientations {
  try {
    stockage?.removeItem(CLE_ORIENTATIONS);
  } catch {
    // Nothing stored that could be removed: the defaults apply anyway.
  }
  return orientationsParDefaut();
}

export function orientationDe(type: CleOrientation, stockage: StockageCles | null = stockageLocal()): Orientation {
  return lireOrientations(stockage)[type];
}

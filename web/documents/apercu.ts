// The A4 preview without its drawing: sheet size, pages of rows, and the zoom rules.
import { libelleOrientation, type Orientation } from './geometrie';

export const ZOOM_MIN = 0.2;
export const ZOOM_MAX = 2;
export const PAS_ZOOM = 0.12;

export type ModeZoom = 'width' | 'page' | 'manual';

/** A4 at 96 pixels per inch. */
export function tailleFeuille(o: Orientation): { largeur: number; hauteur: number } {
  return o === 'landscape' ? { largeur: 1123, hauteur: 794 } : { largeur: 794, hauteur: 1123 };
}

export function lignesParPage(o: Orientation): number {
  return o === 'landscape' ? 10 : 16;
}

export function nombrePages(lignes: number, o: Orientation): number {
  return Math.max(1, Math.ceil(lignes / lignesParPage(o)));
}

export function bornerZoom(z: number): number {
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, z));
}

/** "−" and "+": a fixed step, rounded to thousandths, within the bounds. */
export function zoomPas(z: number, sens: 1 | -1): number {
  return bornerZoom(Math.round((z + sens * PAS_ZOOM) * 1000) / 1000);
}

export interface MesuresScene {
  largeurScene: number;
  hauteurScene: number;
  largeurFeuille: number;
  hauteurAjustee: number;
}

/** The zoom of a mode for the stage's size; the current zoom is kept when the change is tiny. */
export function zoomAjuste(mode: ModeZoom, actuel: number, m: MesuresScene): number {
  if (mode === 'manual') return bornerZoom(actuel);
  const largeur = Math.max(240, m.largeurScene - 20);
  const hauteur = Math.max(240, m.hauteurScene - 20);
  let z = Math.min(1, largeur / m.largeurFeuille);
  if (mode === 'page') z = Math.min(z, hauteur / m.hauteurAjustee);
  z = bornerZoom(Math.round(z * 10000) / 10000);
  return Math.abs(z - actuel) > 0.004 ? z : actuel;
}

export function sousTitre(o: Orientation, colonnes: number): string {
  const dimensions = o === 'landscape' ? '297 × 210 mm' : '210 × 297 mm';
  return `Format ${libelleOrientation(o)} (${dimensions})${colonnes > 0 ? ` · ${colonnes} colonnes` : ''}`;
}

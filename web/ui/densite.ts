// Form density: field height and label gap, per mode (wide screen or phone), per device and per
// account, in local storage. Any stored shape is tolerated; the mode's defaults fill the gaps.
import { ecrire, lire, type StockageWeb } from '../core/stockage-web';

export interface Densite {
  hauteurChampPx: number;
  espacementLibellePx: number;
  personnaliseParUtilisateur: boolean;
  versionSchema: 2;
}

export const CLE_DENSITE = 'korvel-form-affichage';
export const CLE_DENSITE_TELEPHONE = 'korvel-form-affichage-android';
export const HAUTEUR_MIN = 40;
export const HAUTEUR_MAX = 56;
export const ECART_MIN = 2;
export const ECART_MAX = 16;

export function densiteParDefaut(telephone: boolean): Densite {
  return telephone
    ? { hauteurChampPx: 40, espacementLibellePx: 2, personnaliseParUtilisateur: false, versionSchema: 2 }
    : { hauteurChampPx: 44, espacementLibellePx: 8, personnaliseParUtilisateur: false, versionSchema: 2 };
}

export function clesDensite(telephone: boolean, compteId: string | null): { appareil: string; compte: string | null } {
  const appareil = telephone ? CLE_DENSITE_TELEPHONE : CLE_DENSITE;
  return { appareil, compte: compteId ? `${appareil}-${compteId}` : null };
}

function borner(valeur: unknown, min: number, max: number, defaut: number): number {
  const n = typeof valeur === 'number' ? valeur : typeof valeur === 'string' && valeur.trim() !== '' ? Number(valeur) : NaN;
  if (!Number.isFinite(n)) return defaut;
  return Math.min(max, Math.max(min, Math.round(n)));
}

function objetStocke(stockage: StockageWeb | null, cle: string | null): Record<string, unknown> | null {
  if (!cle) return null;
  const texte = lire(stockage, cle);
  if (texte === null) return null;
  try {
    const v = JSON.parse(texte) as unknown;
    return typeof v === 'object' && v !== null && !Array.isArray(v) ? (v as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

/** Clamped values of any stored object, the mode's defaults for what is missing or not a number. */
export function bornerDensite(objet: Record<string, unknown> | null, telephone: boolean): Densite {
  const d = densiteParDefaut(telephone);
  if (!objet) return d;
  return {
    hauteurChampPx: borner(objet['hauteurChampPx'], HAUTEUR_MIN, HAUTEUR_MAX, d.hauteurChampPx),
    espacementLibellePx: borner(objet['espacementLibellePx'], ECART_MIN, ECART_MAX, d.espacementLibellePx),
    personnaliseParUtilisateur: objet['personnaliseParUtilisateur'] === true,
    versionSchema: 2,
  };
}

/**
 * The density in force: the account's key, then the device's, then the defaults. In phone mode
 * the wide-screen defaults 44/8, stored without the customised mark, become 40/2 and are
 * written back.
 */
export function lireDensite(stockage: StockageWeb | null, telephone: boolean, compteId: string | null): Densite {
  const cles = clesDensite(telephone, compteId);
  const objet = objetStocke(stockage, cles.compte) ?? objetStocke(stockage, cles.appareil);
  const densite = bornerDensite(objet, telephone);
  if (
    telephone &&
    objet &&
    objet['personnaliseParUtilisateur'] !== true &&
    objet['hauteurChampPx'] === 44 &&
    objet['espacementLibellePx'] === 8
  ) {
    const reecrite = densiteParDefaut(true);
    ecrireDensite(stockage, reecrite, telephone, compteId);
    return reecrite;
  }
  return densite;
}

export function ecrireDensite(stockage: StockageWeb | null, densite: Densite, telephone: boolean, compteId: string | null): void {
  const cles = clesDensite(telephone, compteId);
  const texte = JSON.stringify({
    hauteurChampPx: densite.hauteurChampPx,
    espacementLibellePx: densite.espacementLibellePx,
    personnaliseParUtilisateur: densite.personnaliseParUtilisateur,
    versionSchema: 2,
  });
  ecrire(stockage, cles.appareil, texte);
  if (cles.compte) ecrire(stockage, cles.compte, texte);
}

/**
 * Applies new values: clamps them, sets the two root variables and stores them, the customised
 * mark carried over from what was stored.
 */
export function appliquerDensite(
  stockage: StockageWeb | null,
  valeurs: { hauteurChampPx: unknown; espacementLibellePx: unknown },
  telephone: boolean,
  compteId: string | null,
  racine: { style: { setProperty(nom: string, valeur: string): void } } | null,
): Densite {
  const cles = clesDensite(telephone, compteId);
  const stocke = objetStocke(stockage, cles.compte) ?? objetStocke(stockage, cles.appareil);
  const densite: Densite = {
    ...bornerDensite({ ...valeurs }, telephone),
    personnaliseParUtilisateur: stocke?.['personnaliseParUtilisateur'] === true,
  };
  poserVariablesDensite(densite, racine);
  ecrireDensite(stockage, densite, telephone, compteId);
  return densite;
}

export function poserVariablesDensite(
  densite: Densite,
  racine: { style: { setProperty(nom: string, valeur: string): void } } | null,
): void {
  racine?.style.setProperty('--korvel-field-height', `${densite.hauteurChampPx}px`);
  racine?.style.setProperty('--korvel-label-gap', `${densite.espacementLibellePx}px`);
}

// Light and dark themes: the device's last choice and each account's own.
import { ecrire, lire, type StockageWeb } from '../core/stockage-web';

export type Theme = 'clair' | 'sombre';
export const CLE_THEME = 'korvel-theme';

const valeurTheme = (texte: string | null): Theme | null => (texte === 'sombre' ? 'sombre' : texte === 'clair' ? 'clair' : null);

/** The account's theme first, then the device's; "sombre" gives dark, anything else light. */
export function lireTheme(stockage: StockageWeb | null, compteId: string | null): Theme {
  const duCompte = compteId ? valeurTheme(lire(stockage, `${CLE_THEME}-${compteId}`)) : null;
  return duCompte ?? valeurTheme(lire(stockage, CLE_THEME)) ?? 'clair';
}

export function ecrireTheme(stockage: StockageWeb | null, theme: Theme, compteId: string | null): void {
  ecrire(stockage, CLE_THEME, theme);
  if (compteId) ecrire(stockage, `${CLE_THEME}-${compteId}`, theme);
}

export function poserTheme(theme: Theme, racine: { setAttribute(nom: string, valeur: string): void } | null): void {
  racine?.setAttribute('data-theme', theme);
}

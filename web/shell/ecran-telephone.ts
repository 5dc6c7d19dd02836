// Phone mode and the virtual keyboard, from the window's size, pointer and focus.

export interface Fenetre {
  largeur: number | undefined;
  hauteur: number | undefined;
  pointeurGrossier: boolean;
}

/** At most 639 px wide, or a coarse pointer in a window at most 500 high and 920 wide (a phone held sideways). */
export function modeTelephone(f: Fenetre): boolean {
  const largeur = f.largeur && f.largeur > 0 ? f.largeur : 1024;
  const hauteur = f.hauteur && f.hauteur > 0 ? f.hauteur : 800;
  return largeur <= 639 || (f.pointeurGrossier && hauteur <= 500 && largeur <= 920);
}

/** Whether a focused element brings up the virtual keyboard: text inputs, text areas, drop-downs. */
export function ouvreClavier(element: { tagName?: string; type?: string } | null): boolean {
  if (!element?.tagName) return false;
  const balise = element.tagName.toUpperCase();
  if (balise === 'TEXTAREA' || balise === 'SELECT') return true;
  if (balise !== 'INPUT') return false;
  return !['checkbox', 'radio', 'range', 'file', 'button', 'submit', 'reset', 'color', 'image', 'hidden'].includes(
    String(element.type ?? 'text').toLowerCase(),
  );
}

/** The keyboard is taken as open in narrow windows when the viewport shrank below 78 % or a field has focus. */
export function clavierOuvert(largeurFenetre: number, hauteurFenetre: number, hauteurVisible: number | null, champActif: boolean): boolean {
  if (largeurFenetre >= 640) return false;
  const reduit = hauteurVisible !== null && hauteurFenetre > 0 && hauteurVisible < 0.78 * hauteurFenetre;
  return reduit || champActif;
}

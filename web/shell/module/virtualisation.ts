// Only the rows near the screen are drawn, so a list of 20 000 records scrolls as lightly as one
// of 20. Rows have a fixed height; spacers above and below keep the page's full height.
import { useEffect, useLayoutEffect, useState, type RefObject } from 'react';

/** Rows drawn beyond each edge of the screen, so that keyboard focus always finds a next row. */
export const RANGEES_MARGE = 12;

export interface Fenetre {
  debut: number;
  fin: number;
}

/**
 * The rows to draw: `haut` is the top of the first row relative to the top of the screen (negative
 * once scrolled past), `hauteurEcran` the screen's height.
 */
export function fenetreVisible(nombre: number, hauteurLigne: number, haut: number, hauteurEcran: number, marge = RANGEES_MARGE): Fenetre {
  if (nombre <= 0 || hauteurLigne <= 0) return { debut: 0, fin: 0 };
  const premier = Math.floor(-haut / hauteurLigne);
  const dernier = Math.ceil((hauteurEcran - haut) / hauteurLigne);
  const debut = Math.min(nombre, Math.max(0, premier - marge));
  const fin = Math.max(debut, Math.min(nombre, dernier + marge));
  return { debut, fin };
}

/** Follows the page's scrolling and the window's size for the rows of one table body. */
export function useFenetre(corps: RefObject<HTMLElement | null>, nombre: number, hauteurLigne: number): Fenetre {
  const [fenetre, setFenetre] = useState<Fenetre>(() => fenetreVisible(nombre, hauteurLigne, 0, 1000));
  useLayoutEffect(() => {
    let attente = 0;
    const mesurer = () => {
      attente = 0;
      const element = corps.current;
      const haut = element ? element.getBoundingClientRect().top : 0;
      const suivante = fenetreVisible(nombre, hauteurLigne, haut, window.innerHeight || 800);
      setFenetre((f) => (f.debut === suivante.debut && f.fin === suivante.fin ? f : suivante));
    };
    const planifier = () => {
      if (!attente) attente = requestAnimationFrame(mesurer);
    };
    mesurer();
    window.addEventListener('scroll', planifier, { passive: true, capture: true });
    window.addEventListener('resize', planifier);
    return () => {
      if (attente) cancelAnimationFrame(attente);
      window.removeEventListener('scroll', planifier, { capture: true });
      window.removeEventListener('resize', planifier);
    };
  }, [corps, nombre, hauteurLigne]);
  return fenetre;
}

/** Phone mode and the other window facts a screen redraws on. */
export function useLargeurFenetre(): { largeur: number; hauteur: number } {
  const lire = () => ({ largeur: window.innerWidth || 1024, hauteur: window.innerHeight || 800 });
  const [taille, setTaille] = useState(lire);
  useEffect(() => {
    const suivre = () => setTaille(lire());
    window.addEventListener('resize', suivre);
    window.addEventListener('orientationchange', suivre);
    return () => {
      window.removeEventListener('resize', suivre);
      window.removeEventListener('orientationchange', suivre);
    };
  }, []);
  return taille;
}

// Only the rows near the screen are drawn, so a list of 20 000 records scrolls as lightly as one
// of 20. Rows have a fixed height; spacers above and below keep the page's full height.
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';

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

/**
 * The rows on the screen, always as many as a screen can show parts of: during a run of jumps the
 * drawn rows then only change their texts, where a count that varies with the scroll offset would
 * add or remove a whole row, with its checkbox and buttons, every other frame.
 */
export function fenetreEcran(nombre: number, hauteurLigne: number, haut: number, hauteurEcran: number): Fenetre {
  if (nombre <= 0 || hauteurLigne <= 0) return { debut: 0, fin: 0 };
  const premier = Math.floor(-haut / hauteurLigne);
  const debut = Math.min(nombre, Math.max(0, premier));
  const fin = Math.max(debut, Math.min(nombre, premier + Math.ceil(hauteurEcran / hauteurLigne) + 1));
  return { debut, fin };
}

/**
 * The rows to draw at once after a scroll: the rows on the screen, and those of the rows already
 * drawn that stay within the margin. The margin's new rows are off the screen, so they can wait for
 * the next frame: a long jump then draws half as many rows in one frame. Drawn rows stay one run.
 */
export function fenetreImmediate(actuelle: Fenetre, visible: Fenetre, complete: Fenetre): Fenetre {
  if (actuelle.fin <= actuelle.debut || actuelle.fin < visible.debut || actuelle.debut > visible.fin) return visible;
  return {
    debut: Math.max(complete.debut, Math.min(actuelle.debut, visible.debut)),
    fin: Math.min(complete.fin, Math.max(actuelle.fin, visible.fin)),
  };
}

const egales = (a: Fenetre, b: Fenetre) => a.debut === b.debut && a.fin === b.fin;

/**
 * Follows the page's scrolling and the window's size for the rows of one table body. After a scroll
 * the rows on the screen are drawn first; the margin rows follow once those have been painted,
 * unless the page has scrolled again in the meantime.
 */
export function useFenetre(corps: RefObject<HTMLElement | null>, nombre: number, hauteurLigne: number): Fenetre {
  const [fenetre, setFenetre] = useState<Fenetre>(() => fenetreVisible(nombre, hauteurLigne, 0, 1000));
  // The body is moved down to its first drawn row (see decalageCorps); the list's own top is
  // measured without that move.
  const decalage = useRef(0);
  useLayoutEffect(() => {
    decalage.current = decalageCorps(fenetre, hauteurLigne);
  }, [fenetre, hauteurLigne]);
  useLayoutEffect(() => {
    let attente = 0;
    let image = 0;
    let suite: ReturnType<typeof setTimeout> | undefined;
    const annulerSuite = () => {
      if (image) cancelAnimationFrame(image);
      if (suite !== undefined) clearTimeout(suite);
      image = 0;
      suite = undefined;
    };
    const mesurer = (enUneFois: boolean) => {
      attente = 0;
      annulerSuite();
      const element = corps.current;
      const haut = element ? element.getBoundingClientRect().top - decalage.current : 0;
      const ecran = window.innerHeight || 800;
      const complete = fenetreVisible(nombre, hauteurLigne, haut, ecran);
      const visible = fenetreEcran(nombre, hauteurLigne, haut, ecran);
      const poser = (suivante: Fenetre) => setFenetre((f) => (egales(f, suivante) ? f : suivante));
      if (enUneFois) {
        poser(complete);
        return;
      }
      setFenetre((f) => {
        const suivante = fenetreImmediate(f, visible, complete);
        return egales(f, suivante) ? f : suivante;
      });
      // The frame after this one paints the screen's rows; the margin is drawn in a task after it.
      image = requestAnimationFrame(() => {
        image = 0;
        suite = setTimeout(() => {
          suite = undefined;
          poser(complete);
        }, 0);
      });
    };
    const planifier = () => {
      if (!attente) attente = requestAnimationFrame(() => mesurer(false));
    };
    mesurer(true);
    window.addEventListener('scroll', planifier, { passive: true, capture: true });
    window.addEventListener('resize', planifier);
    return () => {
      if (attente) cancelAnimationFrame(attente);
      annulerSuite();
      window.removeEventListener('scroll', planifier, { capture: true });
      window.removeEventListener('resize', planifier);
    };
  }, [corps, nombre, hauteurLigne]);
  return fenetre;
}

/**
 * How far the body of drawn rows is moved down, to its first drawn row. The rows stay where the
 * layout put them and the body moves as a whole: a scroll then changes one transform and the texts
 * of the rows, where a spacer above the rows would move every drawn cell, checkboxes and buttons
 * included, and have all of them laid out and painted again.
 */
export function decalageCorps(fenetre: Fenetre, hauteurLigne: number): number {
  return fenetre.debut * hauteurLigne;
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

/**
 * The keys of the drawn rows. A row's key is its place in the run of drawn rows: a scroll keeps
 * every row's elements where they are and only changes the texts of the rows whose record changed
 * (moving, removing or inserting a table row, with its checkbox and buttons, costs far more than
 * its texts). The row holding the keyboard focus keeps its key while the run moves, so the focus
 * stays with its record; the row that would have had that key takes the focused row's place.
 * Rows carry their key as `data-cle`.
 */
export function useClesRangees(corps: RefObject<HTMLElement | null>, fenetre: Fenetre, idA: (position: number) => string | undefined): (position: number) => number {
  const [focus, setFocus] = useState<{ id: string; cle: number } | null>(null);
  const dernierIdA = useRef(idA);
  useLayoutEffect(() => {
    dernierIdA.current = idA;
  });
  useEffect(() => {
    const element = corps.current;
    if (!element) return;
    const entree = (ev: FocusEvent) => {
      const rangee = ev.target instanceof Element ? ev.target.closest('tr[data-cle]') : null;
      const id = rangee ? dernierIdA.current(Number(rangee.getAttribute('aria-rowindex')) - 2) : undefined;
      const cle = Number(rangee?.getAttribute('data-cle'));
      setFocus((f) => (id === undefined ? null : f?.id === id && f.cle === cle ? f : { id, cle }));
    };
    const sortie = (ev: FocusEvent) => {
      if (!(ev.relatedTarget instanceof Node && element.contains(ev.relatedTarget))) setFocus(null);
    };
    element.addEventListener('focusin', entree);
    element.addEventListener('focusout', sortie);
    return () => {
      element.removeEventListener('focusin', entree);
      element.removeEventListener('focusout', sortie);
    };
  }, [corps]);
  let positionFocus = -1;
  if (focus) {
    for (let i = fenetre.debut; i < fenetre.fin && positionFocus < 0; i++) if (idA(i) === focus.id) positionFocus = i;
  }
  return (position) => {
    const place = position - fenetre.debut;
    if (!focus || positionFocus < 0) return place;
    if (position === positionFocus) return focus.cle;
    return place === focus.cle ? positionFocus - fenetre.debut : place;
  };
}

/**
 * For a row whose elements now show another record: the keyboard focus it held stays with the
 * record it was on, which has left, and does not pass to the new one (a Space would otherwise
 * select a record the user never chose).
 */
export function useFocusAuRecord(rangee: RefObject<HTMLElement | null>, id: string): void {
  useLayoutEffect(() => {
    const actif = document.activeElement;
    if (actif instanceof HTMLElement && rangee.current?.contains(actif)) actif.blur();
  }, [rangee, id]);
}

// The full text of a list cell as its tooltip. A cell gets its `title` when the pointer comes over
// it instead of with every drawn row: changing a title restyles its cell, and a scroll of the list
// changes the record of every drawn row, so drawing the titles cost every scroll frame a restyle of
// each text cell on the screen for tooltips that only the cell under the pointer can show.
import { useEffect, useLayoutEffect, useRef, type RefObject } from 'react';

/** The tooltip of a body cell, from its row's rank in the list and its column's position. */
export type TexteInfobulle = (rang: number, colonne: number) => string | undefined;

function cellule(cible: EventTarget | null): HTMLTableCellElement | null {
  return cible instanceof Element ? cible.closest('td') : null;
}

function poser(td: HTMLTableCellElement, texte: TexteInfobulle): void {
  const rang = Number(td.parentElement?.getAttribute('aria-rowindex')) - 2;
  const titre = Number.isInteger(rang) && rang >= 0 ? texte(rang, td.cellIndex) : undefined;
  if (titre) {
    if (td.title !== titre) td.title = titre;
  } else if (td.hasAttribute('title')) td.removeAttribute('title');
}

/**
 * Gives the cell under the pointer its tooltip, and keeps it true when the rows are drawn again
 * (a scroll or a search puts another record in the same cell while the pointer rests on it).
 */
export function useInfobulles(corps: RefObject<HTMLElement | null>, texte: TexteInfobulle): void {
  const survolee = useRef<HTMLTableCellElement | null>(null);
  const texteCourant = useRef(texte);
  useLayoutEffect(() => {
    texteCourant.current = texte;
    const td = survolee.current;
    if (td?.isConnected) poser(td, texte);
  });
  useEffect(() => {
    const element = corps.current;
    if (!element) return;
    const entree = (ev: MouseEvent) => {
      const td = cellule(ev.target);
      if (!td || td === survolee.current) return;
      // Only the cell under the pointer carries a title: the others may show other records by now.
      survolee.current?.removeAttribute('title');
      survolee.current = td;
      poser(td, texteCourant.current);
    };
    element.addEventListener('mouseover', entree);
    return () => element.removeEventListener('mouseover', entree);
  }, [corps]);
}

// Long lists (2 000 leases) are drawn a slice at a time: the first slice at once, the next each
// time the end of the list comes near the screen, so that opening a tab or changing a filter draws
// what a screen shows and not the whole list.
import { useCallback, useEffect, useState } from 'react';

/** Lines drawn at once: a few screens' worth on a phone, more on a wide screen. */
export const PAS_TRANCHE = { telephone: 20, large: 50 } as const;

/**
 * How many of `nombre` items to draw, starting again from one slice whenever `cle` changes (another
 * month, another filter); `sentinelle` goes on an element after the list, `suite` draws one more
 * slice (the button beside the sentinel, for keyboards and for a list the observer cannot see).
 */
export function useTranche(nombre: number, cle: string, telephone: boolean): { montres: number; sentinelle: (e: HTMLElement | null) => void; suite: () => void } {
  const pas: number = telephone ? PAS_TRANCHE.telephone : PAS_TRANCHE.large;
  const [etat, setEtat] = useState({ cle, montres: pas });
  const montres = etat.cle === cle ? Math.min(nombre, etat.montres) : Math.min(nombre, pas);
  if (etat.cle !== cle) setEtat({ cle, montres: pas });

  const suite = useCallback(() => setEtat((e) => ({ cle: e.cle, montres: e.montres + pas })), [pas]);

  const [element, setElement] = useState<HTMLElement | null>(null);
  // Observed again after each slice: a sentinel still near the screen then asks for the next one.
  useEffect(() => {
    if (!element || montres >= nombre || typeof IntersectionObserver === 'undefined') return;
    const o = new IntersectionObserver((entrees) => {
      if (entrees.some((e) => e.isIntersecting)) suite();
    }, { rootMargin: '0px 0px 800px 0px' });
    o.observe(element);
    return () => o.disconnect();
  }, [element, montres, nombre, suite]);

  return { montres, sentinelle: setElement, suite };
}

// Fits a one-line title element to its box with the title-fitting steps, or leaves it to the
// style sheet when fitting is off.
import { useLayoutEffect, type RefObject } from 'react';
import { ajusterTitre } from './ajustement-titre';

export function useTitreAjuste(ref: RefObject<HTMLElement | null>, min: number, max: number, actif: boolean, cles: readonly unknown[]) {
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const ajuster = () => {
      if (!actif) {
        el.style.fontSize = '';
        el.style.letterSpacing = '';
        return;
      }
      ajusterTitre(
        {
          largeurBoite: () => el.clientWidth,
          largeurContenu: () => el.scrollWidth,
          poser: (taille, espacement) => {
            el.style.fontSize = `${taille}px`;
            el.style.letterSpacing = espacement === 0 ? 'normal' : `${espacement}em`;
          },
        },
        min,
        max,
      );
    };
    ajuster();
    window.addEventListener('resize', ajuster);
    window.addEventListener('orientationchange', ajuster);
    return () => {
      window.removeEventListener('resize', ajuster);
      window.removeEventListener('orientationchange', ajuster);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [actif, min, max, ...cles]);
}

// What a module screen tells the shell (its view, whether its form is dirty, whether a calendar is
// open) and the shell's back request, which the screen consumes while it has something to close.
import { useEffect, useRef } from 'react';
import { suivreCalendrier } from '../formulaire/calendrier-ouvert';
import type { VueEcran } from './etat-ecran';

export interface RappelsCoquille {
  onFormulaireModifie?: ((sale: boolean) => void) | undefined;
  onVueChangee?: ((vue: VueEcran) => void) | undefined;
  onCalendrierOuvert?: ((ouvert: boolean) => void) | undefined;
}

/** `retour` closes the first open thing and says whether there was one; it may change at every render. */
export function useLiensCoquille(p: RappelsCoquille, vue: VueEcran, sale: boolean, retour: () => boolean): void {
  const rappels = useRef(p);
  rappels.current = p;
  const retourCourant = useRef(retour);
  retourCourant.current = retour;
  useEffect(() => suivreCalendrier((ouvert) => rappels.current.onCalendrierOuvert?.(ouvert)), []);
  useEffect(() => {
    rappels.current.onVueChangee?.(vue);
  }, [vue]);
  // Reported again at every change of view, so that the shell's flag is never left behind.
  useEffect(() => {
    rappels.current.onFormulaireModifie?.(vue === 'formulaire' && sale);
  }, [vue, sale]);
  useEffect(() => {
    const ecouter = (e: Event) => {
      if (retourCourant.current()) e.preventDefault();
    };
    window.addEventListener('korvel-back-module', ecouter);
    return () => window.removeEventListener('korvel-back-module', ecouter);
  }, []);
}

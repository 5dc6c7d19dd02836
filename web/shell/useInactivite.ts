// The inactivity and background watch of an unlocked session: pointer and key presses count as
// activity, a periodic check and the page's visibility changes may lock.
import { useCallback, useEffect, useRef } from 'react';
import { PERIODE_VERIFICATION_MS, SurveillanceInactivite } from '../security/verrou';

/**
 * Watches while `actif` (the session is unlocked) and calls `verrouiller` with the lock reason
 * once a limit is reached. Returns the function that records an activity, which an unlock calls
 * so that the watch starts from that moment.
 */
export function useInactivite(actif: boolean, verrouiller: (motif: string) => void): () => void {
  const surveillance = useRef<SurveillanceInactivite | null>(null);
  surveillance.current ??= new SurveillanceInactivite();

  useEffect(() => {
    if (!actif) return;
    const s = surveillance.current!;
    const activite = () => s.activite();
    const minuterie = window.setInterval(() => {
      const motif = s.verifier();
      if (motif) verrouiller(motif);
    }, PERIODE_VERIFICATION_MS);
    const visibilite = () => {
      if (document.visibilityState === 'hidden') s.masquee();
      else {
        const motif = s.visible();
        if (motif) verrouiller(motif);
      }
    };
    window.addEventListener('pointerdown', activite, true);
    window.addEventListener('keydown', activite, true);
    document.addEventListener('visibilitychange', visibilite);
    return () => {
      window.clearInterval(minuterie);
      window.removeEventListener('pointerdown', activite, true);
      window.removeEventListener('keydown', activite, true);
      document.removeEventListener('visibilitychange', visibilite);
    };
  }, [actif, verrouiller]);

  return useCallback(() => surveillance.current!.activite(), []);
}

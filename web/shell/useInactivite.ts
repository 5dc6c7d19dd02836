// The inactivity and background watch of an unlocked session: pointer and key presses count as
// activity, a periodic check and the page's visibility changes may lock.
import { useCallback, useEffect, useRef } from 'react';
import {
  LIMITE_INACTIVITE_SECONDAIRE_MS,
  PERIODE_VERIFICATION_MS,
  RAISON_ARRIERE_PLAN_SECONDAIRE,
  RAISON_INACTIVITE_SECONDAIRE,
  SurveillanceInactivite,
} from '../security/verrou';

/**
 * Watches while `actif` (the session is unlocked) and calls `verrouiller` with the lock reason
 * once a limit is reached. Returns the function that records an activity, which an unlock calls
 * so that the watch starts from that moment. On a secondary device the limit and the reasons are
 * those of a LAN session.
 */
export function useInactivite(actif: boolean, verrouiller: (motif: string) => void, secondaire = false): () => void {
  const surveillance = useRef<SurveillanceInactivite | null>(null);
  // A collaborator's LAN session ends after five minutes instead of locking after fifteen.
  surveillance.current ??= secondaire
    ? new SurveillanceInactivite(Date.now, LIMITE_INACTIVITE_SECONDAIRE_MS, { inactivite: RAISON_INACTIVITE_SECONDAIRE, arrierePlan: RAISON_ARRIERE_PLAN_SECONDAIRE })
    : new SurveillanceInactivite();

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

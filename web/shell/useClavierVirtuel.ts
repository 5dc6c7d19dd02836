// The class `korvel-kb-open` on the root element while a phone's virtual keyboard is taken as
// open, so that the bottom bar steps aside.
import { useEffect } from 'react';
import { clavierOuvert, ouvreClavier } from './ecran-telephone';

export function useClavierVirtuel(): void {
  useEffect(() => {
    const racine = document.documentElement;
    let differe = 0;
    const evaluer = () => {
      const champ = ouvreClavier(document.activeElement as HTMLInputElement | null);
      racine.classList.toggle('korvel-kb-open', clavierOuvert(window.innerWidth, window.innerHeight, window.visualViewport?.height ?? null, champ));
    };
    // Focus moving from one field to the next leaves nothing focused for a moment: the keyboard
    // stays up, so the check waits a little after focus leaves.
    const sortie = () => {
      window.clearTimeout(differe);
      differe = window.setTimeout(evaluer, 40);
    };
    window.visualViewport?.addEventListener('resize', evaluer);
    window.addEventListener('resize', evaluer);
    document.addEventListener('focusin', evaluer);
    document.addEventListener('focusout', sortie);
    return () => {
      window.clearTimeout(differe);
      window.visualViewport?.removeEventListener('resize', evaluer);
      window.removeEventListener('resize', evaluer);
      document.removeEventListener('focusin', evaluer);
      document.removeEventListener('focusout', sortie);
      racine.classList.remove('korvel-kb-open');
    };
  }, []);
}

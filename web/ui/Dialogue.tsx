// The one in-page modal dialog of the application: never the browser's blocking ones. It takes the
// focus when it opens, closes on Escape and gives the focus back to where it was when it closes.
import { useEffect, useId, useRef, type ReactNode, type RefObject } from 'react';
import './ui.css';

/**
 * The keyboard and focus behaviour of a modal box: the first `[data-focus-initial]` element (else
 * the first button) is focused, Escape calls `onFermer`, and the focus returns on close. The
 * listener is captured on the window, so no other listener of the page acts on the same Escape.
 */
export function useModal(boite: RefObject<HTMLElement | null>, onFermer: () => void) {
  const fermer = useRef(onFermer);
  fermer.current = onFermer;
  useEffect(() => {
    const precedent = document.activeElement as HTMLElement | null;
    boite.current?.querySelector<HTMLElement>('[data-focus-initial], button')?.focus();
    const touche = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopImmediatePropagation();
      fermer.current();
    };
    window.addEventListener('keydown', touche, true);
    return () => {
      window.removeEventListener('keydown', touche, true);
      if (precedent && document.contains(precedent)) precedent.focus({ preventScroll: true });
    };
  }, [boite]);
}

export function Dialogue(p: {
  titre: string;
  /** Accessible name when it differs from the title. */
  nom?: string;
  children: ReactNode;
  /** The buttons under the text, right-aligned and wrapping on a phone. */
  actions?: ReactNode;
  onFermer: () => void;
  /** A press outside the dialog closes it (the phone action sheet). */
  fermerDehors?: boolean;
  className?: string;
}) {
  const idTitre = useId();
  const boite = useRef<HTMLDivElement>(null);
  useModal(boite, p.onFermer);
  return (
    <div className="korvel-voile" data-pas-imprimer onMouseDown={(e) => p.fermerDehors && e.target === e.currentTarget && p.onFermer()}>
      <div
        ref={boite}
        className={`korvel-dialogue ${p.className ?? ''}`}
        role="dialog"
        aria-modal="true"
        {...(p.nom ? { 'aria-label': p.nom } : { 'aria-labelledby': idTitre })}
      >
        <h2 className="korvel-dialogue-titre" id={idTitre}>
          {p.titre}
        </h2>
        {p.children}
        {p.actions && <div className="korvel-dialogue-actions">{p.actions}</div>}
      </div>
    </div>
  );
}

// In-page modal dialogs of the module screen: never the browser's blocking ones.
import { useEffect, useId, useRef, type ReactNode } from 'react';

export function Dialogue(p: {
  titre: string;
  /** Accessible name when it differs from the title. */
  nom?: string;
  children: ReactNode;
  onFermer: () => void;
  /** A press outside the dialog closes it (the phone action sheet). */
  fermerDehors?: boolean;
  className?: string;
}) {
  const idTitre = useId();
  const boite = useRef<HTMLDivElement>(null);
  const fermer = useRef(p.onFermer);
  fermer.current = p.onFermer;
  useEffect(() => {
    const precedent = document.activeElement as HTMLElement | null;
    boite.current?.querySelector<HTMLElement>('[data-focus-initial], button')?.focus();
    const touche = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        fermer.current();
      }
    };
    document.addEventListener('keydown', touche);
    return () => {
      document.removeEventListener('keydown', touche);
      if (precedent && document.contains(precedent)) precedent.focus({ preventScroll: true });
    };
  }, []);
  return (
    <div className="korvel-m-voile" onMouseDown={(e) => p.fermerDehors && e.target === e.currentTarget && p.onFermer()}>
      <div
        ref={boite}
        className={`korvel-m-dialogue ${p.className ?? ''}`}
        role="dialog"
        aria-modal="true"
        {...(p.nom ? { 'aria-label': p.nom } : { 'aria-labelledby': idTitre })}
      >
        <h2 className="korvel-m-dialogue-titre" id={idTitre}>
          {p.titre}
        </h2>
        {p.children}
      </div>
    </div>
  );
}

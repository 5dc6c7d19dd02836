// An in-page modal dialog: a titled card over a dimmed page, its first button focused on open.
import { useEffect, useRef, type ReactNode } from 'react';

export function Dialogue({ nom, titre, children, actions }: { nom: string; titre: string; children: ReactNode; actions: ReactNode }) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    ref.current?.querySelector<HTMLButtonElement>('button')?.focus();
  }, []);
  return (
    <div className="korvel-voile" data-pas-imprimer>
      <div ref={ref} className="korvel-dialogue" role="dialog" aria-modal="true" aria-label={nom}>
        <h2 className="korvel-dialogue-titre">{titre}</h2>
        <div className="korvel-dialogue-corps">{children}</div>
        <div className="korvel-dialogue-actions">{actions}</div>
      </div>
    </div>
  );
}

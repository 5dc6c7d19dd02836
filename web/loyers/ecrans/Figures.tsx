// Figures with their labels (totals, a card's amounts): a description list, each pair in a box.
import type { ReactNode } from 'react';

export function Figures({ classe, libelle, figures }: { classe: string; libelle?: string; figures: readonly (readonly [ReactNode, ReactNode, string?])[] }) {
  return (
    <dl className={classe} aria-label={libelle}>
      {figures.map(([dt, dd, classeFigure], i) => (
        <div key={i} className={classeFigure}>
          <dt>{dt}</dt>
          <dd>{dd}</dd>
        </div>
      ))}
    </dl>
  );
}

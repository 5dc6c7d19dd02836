// One labelled field of the rent forms with its message under it: a text input, or the control
// given as children (a select, a textarea). The message is tied to the control for screen readers.
import { cloneElement, isValidElement, useId, type InputHTMLAttributes, type ReactElement } from 'react';

type Attributs = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'id'>;

export function ChampSaisie(
  p: {
    libelle: string;
    erreur?: string | undefined;
    large?: boolean;
    /** A control of its own (select, textarea); else a text input over `valeur`. */
    children?: ReactElement<{ id?: string; 'aria-invalid'?: boolean; 'aria-describedby'?: string }>;
    valeur?: string;
    onChange?: (texte: string) => void;
  } & Attributs,
) {
  const { libelle, erreur, large, children, valeur, onChange, ...attributs } = p;
  const id = useId();
  const idErreur = `${id}-erreur`;
  const lies = { id, 'aria-invalid': erreur ? true : undefined, 'aria-describedby': erreur ? idErreur : undefined };
  return (
    <div className={`korvel-champ korvel-loyers-champ${large ? ' korvel-loyers-champ-large' : ''}`}>
      <label htmlFor={id}>{libelle}</label>
      {isValidElement(children) ? cloneElement(children, lies) : <input {...attributs} {...lies} value={valeur ?? ''} onChange={(e) => onChange?.(e.target.value)} />}
      {erreur && (
        <p className="korvel-loyers-erreur-champ" id={idErreur}>
          {erreur}
        </p>
      )}
    </div>
  );
}

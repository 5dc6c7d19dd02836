// Labelled form fields of the screens outside the module forms (lock, first start, settings,
// team): the label text above its control, the whole of it one <label> so a tap anywhere focuses.
import type { CSSProperties, InputHTMLAttributes, ReactNode, Ref } from 'react';

interface Etiquette {
  libelle: string;
  /** Extra classes of the label, e.g. `korvel-champ-large` for a field across the grid. */
  className?: string;
  style?: CSSProperties;
}

/** A label around any control (a select, a textarea). */
export function Champ(p: Etiquette & { children: ReactNode }) {
  return (
    <label className={`korvel-champ${p.className ? ` ${p.className}` : ''}`} style={p.style}>
      <span>{p.libelle}</span>
      {p.children}
    </label>
  );
}

type AttributsSaisie = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'className' | 'style'> & { ref?: Ref<HTMLInputElement> };

/** A labelled one-line text input whose value is a plain string. */
export function ChampTexte({ libelle, className, style, valeur, onChange, ...saisie }: Etiquette & AttributsSaisie & { valeur: string; onChange: (texte: string) => void }) {
  return (
    <Champ libelle={libelle} {...(className ? { className } : {})} {...(style ? { style } : {})}>
      <input {...saisie} value={valeur} onChange={(e) => onChange(e.target.value)} />
    </Champ>
  );
}

/**
 * A labelled six-digit PIN input. It has no length limit of its own: the browser would cut a pasted
 * "12 34 56" to "12 34 " before `normaliser` could drop the spaces, so the caller's normalisation
 * removes non-digits first and only then keeps six.
 */
export function ChampPin({ normaliser, ...p }: Etiquette & AttributsSaisie & { valeur: string; onChange: (chiffres: string) => void; normaliser: (texte: string) => string }) {
  return <ChampTexte type="password" inputMode="numeric" pattern="[0-9]*" {...p} onChange={(texte) => p.onChange(normaliser(texte))} />;
}

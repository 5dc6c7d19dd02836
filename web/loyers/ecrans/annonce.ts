// The sentence a write leaves ("Encaissement enregistré."), shown above the view it leaves the
// person on: a form announces after it closed, so the sentence belongs to the view it returned
// to, and goes when the person moves on to another view (or dismisses it).
import { useEffect, useState } from 'react';

const abonnes = new Set<(message: string) => void>();

export function annoncer(message: string): void {
  for (const a of abonnes) a(message);
}

/** The sentence for the view shown now (`vue`, a key of that view), and a way to dismiss it. */
export function useAnnonce(vue: string): [string, () => void] {
  // `vue` null: announced, not yet tied to the view it shows on.
  const [etat, setEtat] = useState<{ message: string; vue: string | null }>({ message: '', vue: null });
  useEffect(() => {
    const recevoir = (message: string) => setEtat({ message, vue: null });
    abonnes.add(recevoir);
    return () => {
      abonnes.delete(recevoir);
    };
  }, []);
  useEffect(() => {
    if (etat.message === '') return;
    if (etat.vue === null) setEtat({ message: etat.message, vue });
    else if (etat.vue !== vue) setEtat({ message: '', vue: null });
  }, [etat, vue]);
  return [etat.message, () => setEtat({ message: '', vue: null })];
}

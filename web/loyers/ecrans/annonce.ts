// The sentence a form leaves behind when it closes ("Encaissement enregistré."), shown above the
// view it returns to until it is dismissed or replaced.
import { useEffect, useState } from 'react';

const abonnes = new Set<(message: string) => void>();

export function annoncer(message: string): void {
  for (const a of abonnes) a(message);
}

/** The last sentence announced while the screen is open, and a way to dismiss it. */
export function useAnnonce(): [string, () => void] {
  const [message, setMessage] = useState('');
  useEffect(() => {
    abonnes.add(setMessage);
    return () => {
      abonnes.delete(setMessage);
    };
  }, []);
  return [message, () => setMessage('')];
}

// Local and session storage that may be missing or refuse access (private mode, quota, a sandbox):
// every failure is swallowed and reads as "nothing stored".

export type StockageWeb = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

function acces(nom: 'localStorage' | 'sessionStorage'): StockageWeb | null {
  try {
    return (globalThis as Record<string, unknown>)[nom] as StockageWeb | null ?? null;
  } catch {
    return null;
  }
}

export const stockageLocal = (): StockageWeb | null => acces('localStorage');
export const stockageSession = (): StockageWeb | null => acces('sessionStorage');

export function lire(stockage: StockageWeb | null, cle: string): string | null {
  try {
    return stockage ? stockage.getItem(cle) : null;
  } catch {
    return null;
  }
}

export function ecrire(stockage: StockageWeb | null, cle: string, valeur: string): void {
  try {
    stockage?.setItem(cle, valeur);
  } catch {
    // A failed write is dropped.
  }
}

export function effacer(stockage: StockageWeb | null, cle: string): void {
  try {
    stockage?.removeItem(cle);
  } catch {
    // Nothing to undo.
  }
}

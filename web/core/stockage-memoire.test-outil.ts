// A web storage in memory for tests, optionally refusing every access like a private window.
import type { StockageWeb } from './stockage-web';

export function stockageMemoire(valeurs: Record<string, string> = {}, refuse = false): StockageWeb & { valeurs: Map<string, string> } {
  const m = new Map(Object.entries(valeurs));
  const garde = () => {
    if (refuse) throw new DOMException('refusé', 'SecurityError');
  };
  return {
    valeurs: m,
    getItem: (c) => (garde(), m.get(c) ?? null),
    setItem: (c, v) => (garde(), void m.set(c, String(v))),
    removeItem: (c) => (garde(), void m.delete(c)),
  };
}

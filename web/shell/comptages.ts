// Per-module record counts of the dashboard: every record but training ones, examples included.
import { CATALOGUE } from '../core/catalogue';
import { lireEnregistrements } from '../core/lecture';

export type Comptes = Readonly<Record<string, number>>;

export async function compterEnregistrements(): Promise<Comptes> {
  const paires = await Promise.all(
    CATALOGUE.map(async (d) => [d.id, (await lireEnregistrements(d.table)).filter((e) => e.est_formation !== true).length] as const),
  );
  return Object.fromEntries(paires);
}

export function totalComptes(comptes: Comptes): number {
  return Object.values(comptes).reduce((a, b) => a + b, 0);
}

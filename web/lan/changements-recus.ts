// A phone's refresh from the revision it holds: the server sends only the records written and
// the ids removed since, laid here over the tables the phone already has. Stores nothing touched
// keep their lists, so the screens over them have nothing to redo.
import type { Enregistrement } from '../core/definition';
import { MAGASINS_PARTAGE } from '../core/magasins';

export type Tables = Readonly<Record<string, readonly Enregistrement[]>>;

function membre(valeur: unknown, table: string): unknown[] {
  if (!valeur || typeof valeur !== 'object') return [];
  const liste = (valeur as Record<string, unknown>)[table];
  return Array.isArray(liste) ? liste : [];
}

function estFiche(valeur: unknown): valeur is Enregistrement {
  return Boolean(valeur) && typeof valeur === 'object' && typeof (valeur as { id?: unknown }).id === 'string';
}

/** Removals first, then writes: a record removed then written again since the phone's copy stays. */
export function appliquerChangementsRecus(tables: Tables, ecrites: unknown, supprimees: unknown): Tables {
  const resultat: Record<string, readonly Enregistrement[]> = { ...tables };
  for (const table of MAGASINS_PARTAGE) {
    const nouvelles = new Map(membre(ecrites, table).filter(estFiche).map((e) => [e.id, e]));
    const retires = new Set(membre(supprimees, table).filter((id): id is string => typeof id === 'string'));
    if (nouvelles.size === 0 && retires.size === 0) continue;
    const liste: Enregistrement[] = [];
    for (const e of tables[table] ?? []) {
      const remplacement = nouvelles.get(e.id);
      if (remplacement) {
        liste.push(remplacement);
        nouvelles.delete(e.id);
      } else if (!retires.has(e.id)) {
        liste.push(e);
      }
    }
    liste.push(...nouvelles.values());
    resultat[table] = liste;
  }
  return resultat;
}

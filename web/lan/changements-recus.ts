// A phone's refresh from the revision it holds: the server sends only the records written and
// the ids removed since, laid here over the tables the phone already has. Stores nothing touched
// keep their lists, so the screens over them have nothing to redo.
import type { Enregistrement } from '../core/definition';
import { MAGASINS_PARTAGE } from '../core/magasins';
import { lireFiches, type Objet } from './messages';

export type Tables = Readonly<Record<string, readonly Enregistrement[]>>;

function membre(valeur: Objet | undefined, table: string): unknown[] {
  const liste = valeur?.[table];
  return Array.isArray(liste) ? liste : [];
}

/** Removals first, then writes: a record removed then written again since the phone's copy stays. */
export function appliquerChangementsRecus(tables: Tables, ecrites: Objet, supprimees: Objet | undefined): Tables {
  const resultat: Record<string, readonly Enregistrement[]> = { ...tables };
  for (const table of MAGASINS_PARTAGE) {
    const nouvelles = new Map(lireFiches(ecrites[table]).map((e) => [e.id, e]));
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

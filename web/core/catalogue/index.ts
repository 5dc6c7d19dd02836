// The five modules of the agency, in the order of the menus.
import type { DefinitionModule } from '../definition';
import { MODULE1 } from './module1';
import { MODULE2 } from './module2';
import { MODULE3 } from './module3';
import { MODULE4 } from './module4';
import { MODULE5 } from './module5';

function geler<T>(valeur: T): T {
  if (valeur && typeof valeur === 'object' && !Object.isFrozen(valeur)) {
    for (const v of Object.values(valeur)) geler(v);
    Object.freeze(valeur);
  }
  return valeur;
}

// Definitions are shared by every screen; freezing them stops one screen changing them for all.
export const CATALOGUE: readonly DefinitionModule[] = geler([MODULE1, MODULE2, MODULE3, MODULE4, MODULE5]);

/** The definition of a module id; an unknown id gives the first module. */
export function definitionParId(id: unknown): DefinitionModule {
  return CATALOGUE.find((d) => d.id === id) ?? CATALOGUE[0]!;
}

export function definitionParTable(table: string): DefinitionModule | undefined {
  return CATALOGUE.find((d) => d.table === table);
}

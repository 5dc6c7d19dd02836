// Search, filter, sort and scroll position of each module, kept for the life of the page so that
// coming back to a module finds the list as it was left. Nothing of it is stored.
import type { DefinitionModule } from '../../core/definition';
import { TOUS_LES_STATUTS } from '../../core/vue';

export interface MemoireVue {
  recherche: string;
  statut: string;
  tri: { colonne: string; sens: 'asc' | 'desc' } | null;
  defilement: number;
}

const memoires = new Map<string, MemoireVue>();

export function lireMemoireVue(definition: DefinitionModule): MemoireVue {
  return (
    memoires.get(definition.id) ?? {
      recherche: '',
      statut: TOUS_LES_STATUTS,
      tri: { colonne: definition.triDefaut.colonne, sens: definition.triDefaut.sens ?? 'desc' },
      defilement: 0,
    }
  );
}

export function ecrireMemoireVue(moduleId: string, memoire: MemoireVue): void {
  memoires.set(moduleId, memoire);
}

// The records a module screen lists: read from the local database, or taken from the snapshot
// tables on a secondary device outside training mode. `charger` reads them again after a change.
import { useCallback, useEffect, useState } from 'react';
import type { DefinitionModule, Enregistrement } from '../../core/definition';
import { calculerVue, lireModule, preparerLecture, TOUS_LES_STATUTS, type LectureModule } from '../../core/vue';

export function useLectureModule(
  definition: DefinitionModule,
  formation: boolean,
  /** Present on a secondary device: its snapshot tables. */
  secondaire: { tables: Readonly<Record<string, readonly Enregistrement[] | undefined>> } | null | undefined,
): { lecture: LectureModule | null; charger: () => Promise<void> } {
  const [lecture, setLecture] = useState<LectureModule | null>(null);
  const tableSecondaire = secondaire && !formation ? secondaire.tables[definition.table] : undefined;
  const surSecondaire = Boolean(secondaire);

  const charger = useCallback(async () => {
    if (surSecondaire && !formation) {
      setLecture(preparerLecture(definition, tableSecondaire ?? [], false));
      return;
    }
    try {
      setLecture(await lireModule(definition, formation));
    } catch {
      setLecture((l) => l ?? preparerLecture(definition, [], formation));
    }
  }, [definition, formation, tableSecondaire, surSecondaire]);

  useEffect(() => {
    void charger();
  }, [charger]);

  // The first search character would otherwise pay for the search texts of every record.
  useEffect(() => {
    if (!lecture || lecture.enregistrements.length < 2000) return;
    const plus = window as { requestIdleCallback?: (f: () => void) => number; cancelIdleCallback?: (n: number) => void };
    const preparer = () => void calculerVue(lecture, { recherche: 'a', statut: TOUS_LES_STATUTS, tri: null });
    if (plus.requestIdleCallback) {
      const n = plus.requestIdleCallback(preparer);
      return () => plus.cancelIdleCallback?.(n);
    }
    const n = window.setTimeout(preparer, 300);
    return () => window.clearTimeout(n);
  }, [lecture]);

  return { lecture, charger };
}

// The records a module screen lists: read from the local database, or taken from the snapshot
// tables on a secondary device outside training mode. `charger` reads them again after a change.
import { useCallback, useEffect, useState } from 'react';
import type { DefinitionModule, Enregistrement } from '../../core/definition';
import { messageErreur } from '../../core/natif';
import { avancerTextesRecherche, lireModule, preparerLecture, type LectureModule } from '../../core/vue';

/** Records whose search texts are built between two looks at the idle time left. */
const TRANCHE_TEXTES = 500;

export function useLectureModule(
  definition: DefinitionModule,
  formation: boolean,
  /** Present on a secondary device: its snapshot tables. */
  secondaire: { tables: Readonly<Record<string, readonly Enregistrement[] | undefined>> } | null | undefined,
): { lecture: LectureModule | null; erreur: string | null; charger: () => Promise<void> } {
  const [lecture, setLecture] = useState<LectureModule | null>(null);
  // A store that cannot be read is said, never shown as an empty list: the records are still there.
  const [erreur, setErreur] = useState<string | null>(null);
  const tableSecondaire = secondaire && !formation ? secondaire.tables[definition.table] : undefined;
  const surSecondaire = Boolean(secondaire);

  const charger = useCallback(async () => {
    if (surSecondaire && !formation) {
      setLecture(preparerLecture(definition, tableSecondaire ?? [], false));
      setErreur(null);
      return;
    }
    try {
      setLecture(await lireModule(definition, formation));
      setErreur(null);
    } catch (e) {
      // A list already shown stays, with the message: it is what the store held at the last read.
      setErreur(`Lecture des données locales impossible : ${messageErreur(e)}`);
    }
  }, [definition, formation, tableSecondaire, surSecondaire]);

  useEffect(() => {
    void charger();
  }, [charger]);

  // The first search character would otherwise pay for the search texts of every record: they are
  // built in idle time after the list is painted, a slice at a time, so no task runs long.
  useEffect(() => {
    if (!lecture || lecture.enregistrements.length < 2000) return;
    const plus = window as { requestIdleCallback?: (f: (d: { timeRemaining: () => number }) => void) => number; cancelIdleCallback?: (n: number) => void };
    let prochain = 0;
    let fini = false;
    const tranche = (reste: () => number) => {
      while (!fini && reste() > 0) fini = avancerTextesRecherche(lecture, TRANCHE_TEXTES);
      if (!fini) planifier();
    };
    const planifier = () => {
      if (plus.requestIdleCallback) {
        prochain = plus.requestIdleCallback((d) => {
          // At most a few milliseconds per idle period, however long it is: a slow processor
          // takes several times as long per slice, and a frame may be due.
          const fin = performance.now() + 8;
          tranche(() => Math.min(d.timeRemaining() - 4, fin - performance.now()));
        });
      } else {
        // Without idle callbacks: a few slices per task, a few milliseconds each.
        prochain = window.setTimeout(() => {
          fini = avancerTextesRecherche(lecture, TRANCHE_TEXTES * 4);
          if (!fini) planifier();
        }, 50);
      }
    };
    planifier();
    return () => (plus.requestIdleCallback ? plus.cancelIdleCallback?.(prochain) : window.clearTimeout(prochain));
  }, [lecture]);

  return { lecture, erreur, charger };
}

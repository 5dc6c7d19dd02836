// The records a module screen's reference fields point to: read from the local database, or taken
// from the snapshot tables on a secondary device outside training mode. Read again whenever the
// screen reads its own records again, so that a label follows a record changed meanwhile.
import { useEffect, useMemo, useState } from 'react';
import type { DefinitionModule, Enregistrement } from '../../core/definition';
import { lireEnregistrements } from '../../core/lecture';
import { indexerFiches, tablesReferencees, type FichesReferencees } from '../../core/references';
import type { ReferencesEcran } from '../formulaire/ChampFormulaire';

export function useReferencesModule(
  definition: DefinitionModule,
  formation: boolean,
  secondaire: { tables: Readonly<Record<string, readonly Enregistrement[] | undefined>> } | null | undefined,
  /** Changes when the screen read its records again. */
  generation: unknown,
): ReferencesEcran | undefined {
  const tables = useMemo(() => tablesReferencees(definition.champs), [definition]);
  const instantane = secondaire && !formation ? secondaire.tables : null;
  const [fiches, setFiches] = useState<FichesReferencees | undefined>(undefined);

  useEffect(() => {
    if (tables.length === 0) return;
    let actif = true;
    const lire = (table: string) => (instantane ? Promise.resolve(instantane[table] ?? []) : lireEnregistrements(table));
    Promise.all(tables.map(async (t) => [t, indexerFiches(await lire(t))] as const)).then(
      (paires) => actif && setFiches(new Map(paires)),
      // A store that cannot be read leaves the labels empty rather than every record "(supprimé)".
      () => undefined,
    );
    return () => {
      actif = false;
    };
  }, [tables, instantane, generation]);

  return useMemo(() => (fiches ? { fiches, formation } : undefined), [fiches, formation]);
}

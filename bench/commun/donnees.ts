// What the in-browser benchmark pages share: the median, an empty database, and records built from
// a module's examples.
import { fermerBase, NOM_BASE, utiliserFabrique } from '../../web/core/base';
import { nouvelUuid } from '../../web/core/crypto';
import type { DefinitionModule } from '../../web/core/definition';
import { viderMemoireLectures } from '../../web/core/lecture';
import { recalculer } from '../../web/core/modele';

export function mediane(valeurs: number[]): number {
  const v = [...valeurs].sort((a, b) => a - b);
  const m = v.length >> 1;
  return v.length % 2 ? v[m]! : (v[m - 1]! + v[m]!) / 2;
}

/** Deletes the application's database and forgets what was read of it. */
export async function baseVide(): Promise<void> {
  await fermerBase();
  viderMemoireLectures();
  await new Promise<void>((resolve, reject) => {
    const req = indexedDB.deleteDatabase(NOM_BASE);
    req.onsuccess = () => resolve();
    req.onerror = () => reject(req.error);
    req.onblocked = () => reject(new Error('suppression bloquée'));
  });
  utiliserFabrique(indexedDB);
}

/** A record of a module built from its examples, with a number of its own in every text. */
export function fiche(d: DefinitionModule, i: number): Record<string, unknown> {
  const modele = d.exemples[i % d.exemples.length]!;
  const valeurs: Record<string, unknown> = {};
  for (const [cle, v] of Object.entries(modele)) valeurs[cle] = typeof v === 'string' ? `${v} ${i}` : (v as number) + (i % 97);
  const instant = new Date(Date.UTC(2026, 0, 1) + i * 60000).toISOString();
  return { ...recalculer(d, valeurs), id: nouvelUuid(), op_uuid: nouvelUuid(), version_enregistrement: 1, cree_le: instant, modifie_le: instant, est_exemple: false, est_formation: false };
}

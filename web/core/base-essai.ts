// A fresh, empty database for each test case: fake-indexeddb under Node, the real IndexedDB of
// the page when the same tests run in Chromium. Only tests import this file.
import { fermerBase, NOM_BASE, utiliserFabrique, VERSION_BASE } from './base';
import { viderMemoireLectures } from './lecture';

export const DANS_NAVIGATEUR = typeof window !== 'undefined' && typeof indexedDB !== 'undefined';

let fabriqueEssai: IDBFactory | null = null;

/** An empty database at the current schema. Takes no argument: hooks call it with their context. */
export function baseNeuve(): Promise<void> {
  return baseNeuveEnVersion(VERSION_BASE);
}

/** An empty database opened at the schema of an earlier `version`, for the tests of an upgrade. */
export async function baseNeuveEnVersion(version: number): Promise<void> {
  await fermerBase();
  viderMemoireLectures();
  if (DANS_NAVIGATEUR) {
    await new Promise<void>((resolve, reject) => {
      const req = indexedDB.deleteDatabase(NOM_BASE);
      req.onsuccess = () => resolve();
      req.onerror = () => reject(req.error);
    });
    fabriqueEssai = indexedDB;
    utiliserFabrique(indexedDB, version);
    return;
  }
  const fausse = await import('fake-indexeddb');
  // Key ranges must come from the same implementation as the database.
  (globalThis as { IDBKeyRange?: unknown }).IDBKeyRange = fausse.IDBKeyRange;
  fabriqueEssai = new fausse.IDBFactory();
  utiliserFabrique(fabriqueEssai, version);
}

/** Closes the database of the case and opens the same one again at `version`: an upgrade when it is newer. */
export async function rouvrirBase(version: number = VERSION_BASE): Promise<void> {
  await fermerBase();
  viderMemoireLectures();
  utiliserFabrique(fabriqueEssai, version);
}

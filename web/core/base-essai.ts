// A fresh, empty database for each test case: fake-indexeddb under Node, the real IndexedDB of
// the page when the same tests run in Chromium. Only tests import this file.
import { fermerBase, NOM_BASE, utiliserFabrique } from './base';
import { viderMemoireLectures } from './lecture';

export const DANS_NAVIGATEUR = typeof window !== 'undefined' && typeof indexedDB !== 'undefined';

export async function baseNeuve(): Promise<void> {
  await fermerBase();
  viderMemoireLectures();
  if (DANS_NAVIGATEUR) {
    await new Promise<void>((resolve, reject) => {
      const req = indexedDB.deleteDatabase(NOM_BASE);
      req.onsuccess = () => resolve();
      req.onerror = () => reject(req.error);
    });
    utiliserFabrique(indexedDB);
    return;
  }
  const fausse = await import('fake-indexeddb');
  // Key ranges must come from the same implementation as the database.
  (globalThis as { IDBKeyRange?: unknown }).IDBKeyRange = fausse.IDBKeyRange;
  utiliserFabrique(new fausse.IDBFactory());
}

// Reads some module stores for a backup off the page's thread: opens the database, opens its
// reading transaction and says so at once (the page holds its writes back until then, so that
// both threads read one state), then hands over each store's part of the content as UTF-8 bytes,
// as `,"<store>":<JSON of its records>`.
import { NOM_BASE } from '../core/base';

export type MessageLecteur = { type: 'ouverte' } | { type: 'table'; table: string; octets: Uint8Array } | { type: 'erreur' };

const envoyer = (message: MessageLecteur, transfert: Transferable[] = []) => self.postMessage(message, { transfer: transfert });

self.onmessage = (m: MessageEvent<{ tables: string[] }>) => {
  const tables = m.data.tables;
  const ouverture = indexedDB.open(NOM_BASE);
  // The page created the database long before any backup: never create an empty one here.
  ouverture.onupgradeneeded = () => ouverture.transaction?.abort();
  ouverture.onerror = () => envoyer({ type: 'erreur' });
  ouverture.onsuccess = () => {
    const db = ouverture.result;
    try {
      const tx = db.transaction(tables, 'readonly');
      envoyer({ type: 'ouverte' });
      const encodeur = new TextEncoder();
      for (const table of tables) {
        const lecture = tx.objectStore(table).getAll();
        lecture.onsuccess = () => {
          const octets = encodeur.encode(`,${JSON.stringify(table)}:${JSON.stringify(lecture.result)}`);
          envoyer({ type: 'table', table, octets }, [octets.buffer]);
        };
      }
      tx.oncomplete = () => db.close();
      tx.onerror = () => envoyer({ type: 'erreur' });
      tx.onabort = () => envoyer({ type: 'erreur' });
    } catch {
      db.close();
      envoyer({ type: 'erreur' });
    }
  };
};

// Writes the lines of a piece of a backup's ciphertext (see enveloppe.ts) off the page's thread,
// into the buffer it is handed, and hands both buffers back.
import { ecrireLignesDans } from './enveloppe';

self.onmessage = (message: MessageEvent<{ entree: Uint8Array; sortie: ArrayBuffer }>) => {
  const { entree, sortie } = message.data;
  const longueur = ecrireLignesDans(entree, new Uint8Array(sortie));
  self.postMessage({ entree, sortie, longueur }, { transfer: [entree.buffer, sortie] });
};

// Writes the lines of a share of a backup's ciphertext (see enveloppe.ts) off the page's thread.
import { lignesOctets } from './enveloppe';

self.onmessage = (message: MessageEvent<Uint8Array>) => {
  const lignes = lignesOctets(message.data);
  self.postMessage(lignes, { transfer: [lignes.buffer] });
};

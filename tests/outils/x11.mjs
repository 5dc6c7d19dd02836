// The X display as a user sees it, for windows that no driver controls: xdotool for the pointer
// and the keyboard, xwd for the window's pixels (compared with each other, or saved as PNG).
import { execFileSync } from 'node:child_process';
import { crc32, deflateSync } from 'node:zlib';

const DELAI_COMMANDE_MS = 10_000;

function lancer(commande, args, options = {}) {
  // xdotool warns on stderr that the focus is PointerRoot on a display without a window manager.
  return execFileSync(commande, args, { timeout: DELAI_COMMANDE_MS, stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 64 << 20, ...options });
}

/**
 * The id of the one visible window with exactly this title (and of this process, if given), once
 * it is mapped and any window of an earlier start is gone.
 */
export async function trouverFenetre(titre, pid = null, delaiMs = 15_000) {
  const motif = `^${titre.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`;
  // The pattern comes last: xdotool reads no option after it.
  const args = ['search', '--all', '--onlyvisible', ...(pid === null ? [] : ['--pid', String(pid)]), '--name', motif];
  const fin = Date.now() + delaiMs;
  let ids = [];
  while (Date.now() < fin) {
    try {
      ids = lancer('xdotool', args, { encoding: 'utf8' }).trim().split('\n');
    } catch {
      ids = []; // none yet: xdotool fails when nothing matches
    }
    if (ids.length === 1) return ids[0];
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`fenêtre « ${titre} » introuvable (${ids.length} trouvées)`);
}

/** Clicks at a point given in the window's own coordinates. */
export function cliquerDans(fenetre, [x, y]) {
  lancer('xdotool', ['mousemove', '--window', fenetre, String(x), String(y), 'click', '1']);
}

/** Types on the real keyboard into the window, which gets the input focus first. */
export function taper(fenetre, texte, ...touches) {
  lancer('xdotool', ['windowfocus', '--sync', fenetre, 'type', texte]);
  if (touches.length > 0) lancer('xdotool', ['key', ...touches]);
}

/** The window's pixels, read with xwd: { largeur, hauteur, rgb } with 3 bytes a pixel. */
export function imageFenetre(fenetre) {
  const xwd = lancer('xwd', ['-id', fenetre, '-silent']);
  const champ = (i) => xwd.readUInt32BE(i * 4);
  const [entete, largeur, hauteur, ordre, bits, parLigne, couleurs] = [champ(0), champ(4), champ(5), champ(7), champ(11), champ(12), champ(19)];
  if (bits !== 32) throw new Error(`xwd : ${bits} bits par pixel non pris en charge`);
  const debut = entete + couleurs * 12;
  const rgb = Buffer.alloc(largeur * hauteur * 3);
  for (let y = 0; y < hauteur; y++) {
    for (let x = 0; x < largeur; x++) {
      const p = debut + y * parLigne + x * 4;
      const v = ordre === 0 ? xwd.readUInt32LE(p) : xwd.readUInt32BE(p);
      rgb.writeUIntBE(v & 0xffffff, (y * largeur + x) * 3, 3);
    }
  }
  return { largeur, hauteur, rgb };
}

/** Share of the pixels that visibly differ between two images of the same window. */
export function ecartImages(a, b) {
  if (a.largeur !== b.largeur || a.hauteur !== b.hauteur) return 1;
  let differents = 0;
  for (let i = 0; i < a.rgb.length; i += 3) {
    const d = Math.abs(a.rgb[i] - b.rgb[i]) + Math.abs(a.rgb[i + 1] - b.rgb[i + 1]) + Math.abs(a.rgb[i + 2] - b.rgb[i + 2]);
    if (d > 24) differents++;
  }
  return differents / (a.largeur * a.hauteur);
}

/** The window's image once two reads in a row agree: the page has finished painting. */
export async function imageStable(fenetre, delaiMs = 10_000) {
  const fin = Date.now() + delaiMs;
  let avant = imageFenetre(fenetre);
  for (;;) {
    await new Promise((r) => setTimeout(r, 150));
    const image = imageFenetre(fenetre);
    if (ecartImages(avant, image) < 0.001 || Date.now() > fin) return image;
    avant = image;
  }
}

/** Waits until the window looks like `reference` (a pointer hover or a caret aside). */
export async function attendreImage(fenetre, reference, delaiMs, nom) {
  const fin = Date.now() + delaiMs;
  let ecart = 1;
  while (Date.now() < fin) {
    ecart = ecartImages(imageFenetre(fenetre), reference);
    if (ecart < 0.02) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`la fenêtre ne montre pas ${nom} (${(ecart * 100).toFixed(1)} % de pixels différents)`);
}

/** The image as a PNG file's bytes. */
export function png({ largeur, hauteur, rgb }) {
  const bloc = (type, donnees) => {
    const corps = Buffer.concat([Buffer.from(type, 'latin1'), donnees]);
    const taille = Buffer.alloc(4);
    taille.writeUInt32BE(donnees.length);
    const somme = Buffer.alloc(4);
    somme.writeUInt32BE(crc32(corps));
    return Buffer.concat([taille, corps, somme]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(largeur, 0);
  ihdr.writeUInt32BE(hauteur, 4);
  ihdr[8] = 8; // bits a channel
  ihdr[9] = 2; // RGB
  const ligne = largeur * 3;
  const lignes = Buffer.alloc((ligne + 1) * hauteur); // each row starts with filter 0
  for (let y = 0; y < hauteur; y++) rgb.copy(lignes, y * (ligne + 1) + 1, y * ligne, (y + 1) * ligne);
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return Buffer.concat([signature, bloc('IHDR', ihdr), bloc('IDAT', deflateSync(lignes)), bloc('IEND', Buffer.alloc(0))]);
}

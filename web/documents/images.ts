// The organisation's images on documents (logo, signature, stamp): their format read from their
// first bytes, never from a file's name or declared type, and only formats the PDF generator draws
// (PNG and JPEG) kept as they are; WebP, which the settings' file choice offers, is redrawn as PNG.

export type FormatImage = 'image/png' | 'image/jpeg' | 'image/webp';

/** The formats the PDF generator embeds as they are. */
const FORMATS_IMPRIMABLES: readonly FormatImage[] = ['image/png', 'image/jpeg'];

const SIGNATURE_PNG = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

const commencePar = (octets: Uint8Array, attendus: readonly number[], decalage = 0) => attendus.every((o, i) => octets[decalage + i] === o);
const ascii = (texte: string) => Array.from(texte, (c) => c.charCodeAt(0));

/** The format whose signature the bytes begin with, among those the settings accept; else null. */
export function formatDesOctets(octets: Uint8Array): FormatImage | null {
  if (commencePar(octets, SIGNATURE_PNG)) return 'image/png';
  if (commencePar(octets, [0xff, 0xd8, 0xff])) return 'image/jpeg';
  if (commencePar(octets, ascii('RIFF')) && commencePar(octets, ascii('WEBP'), 8)) return 'image/webp';
  return null;
}

export function formatImprimable(format: FormatImage | null): boolean {
  return format !== null && FORMATS_IMPRIMABLES.includes(format);
}

/** The first bytes of a base64 data address, or null when it is not one. */
function premiersOctets(dataUrl: string, longueur: number): Uint8Array | null {
  const virgule = dataUrl.indexOf(',');
  if (virgule < 0) return null;
  if (!/^data:[^,]*;base64$/i.test(dataUrl.slice(0, virgule))) return null;
  try {
    const base64 = dataUrl.slice(virgule + 1, virgule + 1 + 4 * longueur).replace(/\s/g, '');
    // A multiple of 4 characters decodes whole bytes.
    const binaire = atob(base64.slice(0, Math.ceil(longueur / 3) * 4));
    return Uint8Array.from(binaire, (c) => c.charCodeAt(0));
  } catch {
    return null;
  }
}

/** A data address the generator can embed: a PNG or JPEG, named as what its bytes are. */
export function imageUtilisable(dataUrl: string | undefined): boolean {
  if (!dataUrl) return false;
  const declare = /^data:(image\/[a-z]+);/i.exec(dataUrl)?.[1]?.toLowerCase().replace('image/jpg', 'image/jpeg');
  const octets = premiersOctets(dataUrl, 12);
  if (!octets || octets.length < 8) return false;
  const format = formatDesOctets(octets);
  return formatImprimable(format) && declare === format;
}

/** Resolves once the page has decoded the image, with its pixels; rejects on anything else. */
async function decoder(dataUrl: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.src = dataUrl;
  await image.decode();
  if (image.naturalWidth === 0 || image.naturalHeight === 0) throw new Error('image vide');
  return image;
}

/** The image drawn again as PNG, without any fetch (the page's policy forbids fetching data). */
async function redessinerEnPng(dataUrl: string): Promise<string> {
  const image = await decoder(dataUrl);
  const toile = document.createElement('canvas');
  toile.width = image.naturalWidth;
  toile.height = image.naturalHeight;
  const dessin = toile.getContext('2d');
  if (!dessin) throw new Error('dessin impossible');
  dessin.drawImage(image, 0, 0);
  const png = toile.toDataURL('image/png');
  if (!imageUtilisable(png)) throw new Error('PNG illisible');
  return png;
}

function lireCommeDataUrl(contenu: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const lecteur = new FileReader();
    lecteur.onload = () => (typeof lecteur.result === 'string' ? resolve(lecteur.result) : reject(new Error('illisible')));
    lecteur.onerror = () => reject(lecteur.error ?? new Error('illisible'));
    lecteur.readAsDataURL(contenu);
  });
}

/**
 * A chosen file as the data address a document prints: a PNG or JPEG that the page decodes, under
 * its real type, or a WebP redrawn as PNG. Rejects any other content, whatever the file is called.
 */
export async function imageImprimableDuFichier(fichier: Blob): Promise<string> {
  const format = formatDesOctets(new Uint8Array(await fichier.slice(0, 16).arrayBuffer()));
  if (!format) throw new Error('format non pris en charge');
  const dataUrl = await lireCommeDataUrl(new Blob([fichier], { type: format }));
  if (formatImprimable(format)) {
    await decoder(dataUrl);
    return dataUrl;
  }
  return redessinerEnPng(dataUrl);
}

/** An image stored before the import converted it (a WebP) as PNG where the page decodes it; else none. */
export async function versPngImprimable(dataUrl: string): Promise<string | undefined> {
  if (typeof document === 'undefined') return undefined;
  try {
    return await redessinerEnPng(dataUrl);
  } catch {
    return undefined;
  }
}

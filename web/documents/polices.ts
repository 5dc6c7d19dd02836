// The Roboto faces that the PDFs embed, also given to the printed page and to the A4 preview, so
// that a document looks the same on every computer whatever fonts it has installed. They come
// from the generator's font set, loaded the first time a document needs them and then kept.

/** The family name of the document faces, distinct from any Roboto installed on the machine. */
export const FAMILLE_DOCUMENTS = 'Korvel Roboto';

/**
 * The faces, as the PDFs map them: medium serves every bold weight. `graisse` is the range a
 * face covers, `poids` one weight inside it.
 */
export const FACES_DOCUMENTS = [
  { fichier: 'Roboto-Regular.ttf', graisse: '100 499', poids: 400, style: 'normal' },
  { fichier: 'Roboto-Medium.ttf', graisse: '500 900', poids: 700, style: 'normal' },
  { fichier: 'Roboto-Italic.ttf', graisse: '100 499', poids: 400, style: 'italic' },
  { fichier: 'Roboto-MediumItalic.ttf', graisse: '500 900', poids: 700, style: 'italic' },
] as const;

export type JeuPolices = Readonly<Record<string, string>>;

let jeu: Promise<JeuPolices> | null = null;

/** The generator's font set (file name → base64 TrueType), one chunk shared with the PDFs. */
export function chargerPolices(): Promise<JeuPolices> {
  jeu ??= import('pdfmake/build/vfs_fonts.js').then((m) => m.default);
  // A failed load is tried again the next time.
  jeu.catch(() => (jeu = null));
  return jeu;
}

/** A face missing from the set is drawn with the regular one, as the PDFs do. */
export function fichierFace(vfs: JeuPolices, fichier: string): string {
  return fichier in vfs ? fichier : 'Roboto-Regular.ttf';
}

/** The @font-face rules of the document family, each face inline as a data address. */
export function reglesPolices(vfs: JeuPolices): string {
  return FACES_DOCUMENTS.map((f) => {
    const base64 = vfs[fichierFace(vfs, f.fichier)];
    if (!base64 || !/^[A-Za-z0-9+/=]+$/.test(base64)) return '';
    return `@font-face{font-family:"${FAMILLE_DOCUMENTS}";font-style:${f.style};font-weight:${f.graisse};src:url(data:font/ttf;base64,${base64}) format("truetype")}`;
  }).join('');
}

export async function chargerReglesPolices(): Promise<string> {
  return reglesPolices(await chargerPolices());
}

const ID_STYLE = 'korvel-polices-documents';

/**
 * Gives a page the document family (the preview draws with it): the same inline rules as the
 * printed page, added once, then loaded. Without font loading in the page, its own fonts stay.
 */
export async function installerPolices(doc: Document): Promise<void> {
  if (doc.getElementById(ID_STYLE)) return;
  const regles = await chargerReglesPolices();
  if (doc.getElementById(ID_STYLE) || regles === '') return;
  const style = doc.createElement('style');
  style.id = ID_STYLE;
  style.textContent = regles;
  doc.head.appendChild(style);
  const polices = doc.fonts;
  if (polices && typeof polices.load === 'function') {
    await Promise.allSettled(FACES_DOCUMENTS.map((f) => polices.load(`${f.style} ${f.poids} 12px "${FAMILLE_DOCUMENTS}"`)));
  }
}

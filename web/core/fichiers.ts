// What saving a generated file (PDF, CSV, backup, sync package) is made of: the documents
// sub-folder, base64, the result texts and the plain browser's download. The ways a file is saved
// (the bridge, the window's file endpoint, the download) are chosen in enregistrement-fichier.ts.
import { NOM_APPLICATION } from './identite';
import { messageErreur } from './natif';

const DELAI_LIBERATION_MS = 1500;

export interface ResultatFichier {
  ok: boolean;
  chemin: string;
  message: string;
}

/** The documents sub-folder: the application name without accents or punctuation. */
export function dossierApplication(nom: string = NOM_APPLICATION): string {
  const simple = nom
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^A-Za-z0-9 _-]/g, '')
    .trim();
  return simple === '' ? 'KORVEL' : simple;
}

const ALPHABET_BASE64 = Uint8Array.from('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/', (c) => c.charCodeAt(0));

/**
 * Bytes to standard base64 with padding. Written out by hand into ASCII bytes and decoded once:
 * a large backup is hundreds of megabytes, where building a binary string for `btoa` costs
 * several times as much (and `btoa` itself is slow outside browsers).
 */
export function octetsVersBase64(octets: Uint8Array): string {
  return morceauxVersBase64([octets]);
}

/** The base64 of the concatenation of chunks, as octetsVersBase64 would give it. */
export function morceauxVersBase64(morceaux: readonly Uint8Array[]): string {
  const n = morceaux.reduce((t, m) => t + m.length, 0);
  const sortie = new Uint8Array(Math.ceil(n / 3) * 4);
  const a = ALPHABET_BASE64;
  let p = 0;
  // Up to two bytes left at the end of a chunk wait for the next one.
  let enAttente = 0;
  let attendus = 0;
  const quatre = (v: number) => {
    sortie[p++] = a[v >> 18]!;
    sortie[p++] = a[(v >> 12) & 63]!;
    sortie[p++] = a[(v >> 6) & 63]!;
    sortie[p++] = a[v & 63]!;
  };
  for (const octets of morceaux) {
    const m = octets.length;
    let i = 0;
    if (attendus > 0) {
      while (attendus < 3 && i < m) {
        enAttente = (enAttente << 8) | octets[i++]!;
        attendus++;
      }
      if (attendus < 3) continue;
      quatre(enAttente);
      enAttente = 0;
      attendus = 0;
    }
    for (; i + 2 < m; i += 3) {
      const v = (octets[i]! << 16) | (octets[i + 1]! << 8) | octets[i + 2]!;
      sortie[p++] = a[v >> 18]!;
      sortie[p++] = a[(v >> 12) & 63]!;
      sortie[p++] = a[(v >> 6) & 63]!;
      sortie[p++] = a[v & 63]!;
    }
    for (; i < m; i++) {
      enAttente = (enAttente << 8) | octets[i]!;
      attendus++;
    }
  }
  if (attendus > 0) {
    const v = attendus === 2 ? enAttente << 8 : enAttente << 16;
    sortie[p] = a[v >> 18]!;
    sortie[p + 1] = a[(v >> 12) & 63]!;
    sortie[p + 2] = attendus === 2 ? a[(v >> 6) & 63]! : 61;
    sortie[p + 3] = 61;
  }
  // Every byte is ASCII, where UTF-8 decoding is the fastest path and gives the same text.
  return new TextDecoder().decode(sortie);
}

export function texteVersBase64(texte: string): string {
  return octetsVersBase64(new TextEncoder().encode(texte));
}

export function base64VersOctets(base64: string): Uint8Array {
  const binaire = atob(base64.replace(/\s+/g, ''));
  const octets = new Uint8Array(binaire.length);
  for (let i = 0; i < binaire.length; i++) octets[i] = binaire.charCodeAt(i);
  return octets;
}

/** What the browser fallback needs from the page; tests give their own. */
export interface EnvironnementTelechargement {
  document: Pick<Document, 'createElement' | 'body'>;
  url: Pick<typeof URL, 'createObjectURL' | 'revokeObjectURL'>;
  differer: (action: () => void, delaiMs: number) => void;
}

function environnementPage(): EnvironnementTelechargement {
  return { document, url: URL, differer: (action, delai) => void setTimeout(action, delai) };
}

/** The result of a file saved under `chemin`. */
export function enregistre(chemin: string): ResultatFichier {
  return { ok: true, chemin, message: `Fichier enregistré dans : ${chemin}` };
}

/** The result of a save that failed with `erreur`. */
export function nonEnregistre(erreur: unknown): ResultatFichier {
  return { ok: false, chemin: '', message: `Échec d'enregistrement : ${messageErreur(erreur)}` };
}

/** The browser fallback: the file is downloaded through a link to an object URL. */
export function telecharger(nomFichier: string, contenu: () => Blob, environnement?: EnvironnementTelechargement): ResultatFichier {
  try {
    const env = environnement ?? environnementPage();
    const adresse = env.url.createObjectURL(contenu());
    const lien = env.document.createElement('a');
    lien.href = adresse;
    lien.download = nomFichier;
    lien.style.display = 'none';
    env.document.body.appendChild(lien);
    lien.click();
    lien.remove();
    env.differer(() => env.url.revokeObjectURL(adresse), DELAI_LIBERATION_MS);
    return { ok: true, chemin: nomFichier, message: `Fichier « ${nomFichier} » téléchargé.` };
  } catch (erreur) {
    return { ok: false, chemin: '', message: `Échec du téléchargement : ${messageErreur(erreur)}` };
  }
}

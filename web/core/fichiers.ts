// Saving a generated file (PDF, CSV, backup, sync package). Inside the desktop host the file goes
// into the application's folder of the user's documents; in a plain browser it is downloaded.
import { NOM_APPLICATION } from './identite';
import { pontNatif, messageErreur, type PontNatif } from './natif';

const TRANCHE_BASE64 = 3 * 16384;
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

/**
 * Bytes to standard base64, a slice at a time: each slice is a multiple of three bytes, so the
 * pieces join into the same text as one encoding of the whole, without ever holding the whole
 * content as one binary string (a large backup is hundreds of megabytes).
 */
export function octetsVersBase64(octets: Uint8Array): string {
  const morceaux: string[] = [];
  for (let debut = 0; debut < octets.length; debut += TRANCHE_BASE64) {
    morceaux.push(btoa(String.fromCharCode(...octets.subarray(debut, debut + TRANCHE_BASE64))));
  }
  return morceaux.join('');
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

export async function enregistrerFichier(
  nomFichier: string,
  typeMime: string,
  contenuBase64: string,
  ouvrirApres = false,
  pont: PontNatif | null = pontNatif(),
  environnement?: EnvironnementTelechargement,
): Promise<ResultatFichier> {
  if (pont) {
    try {
      const chemin =
        (await pont.invoke('enregistrer_fichier_local', {
          dossierApp: dossierApplication(),
          nomFichier,
          contenuBase64,
          ouvrirApres,
        })) ?? '';
      return { ok: true, chemin, message: `Fichier enregistré dans : ${chemin}` };
    } catch (erreur) {
      return { ok: false, chemin: '', message: `Échec d'enregistrement : ${messageErreur(erreur)}` };
    }
  }
  try {
    const env = environnement ?? environnementPage();
    const octets = base64VersOctets(contenuBase64);
    const adresse = env.url.createObjectURL(new Blob([octets as BlobPart], { type: typeMime }));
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

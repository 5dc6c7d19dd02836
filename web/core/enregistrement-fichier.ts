// Saving a generated file (PDF, CSV, backup, sync package). Inside the desktop host the file goes
// into the application's folder of the user's documents: its bytes to the window's file endpoint a
// few megabytes at a time, as they are produced, or a base64 text through the bridge where that
// endpoint cannot be reached. In a plain browser it is downloaded.
import { messageErreur, pontNatif, type PontNatif } from './natif';
import {
  base64VersOctets,
  dossierApplication,
  enregistre,
  morceauxVersBase64,
  nonEnregistre,
  telecharger,
  type EnvironnementTelechargement,
  type ResultatFichier,
} from './fichiers';

/** The window's file endpoint, on the page's own origin (the host's `EnregistrementsEnCours`). */
export const CHEMIN_ENREGISTREMENT = '/_enregistrement';

/**
 * Bytes per request to the host. Each piece is copied on its way, so the file is never held twice
 * whole on either side; a few megabytes keep the requests few.
 */
export const TAILLE_PIECE = 8 * 1024 * 1024;

/** A POST to the host's file endpoint, answered with a text; tests give their own. */
export type EnvoyerAuHote = (adresse: string, corps?: Uint8Array) => Promise<{ ok: boolean; texte: string }>;

/**
 * The host's file endpoint, served only inside the desktop window to the page of its own
 * origin; null anywhere else (a bridge stand-in in a test page, a plain browser).
 */
export function envoiHote(lieu: { protocol: string } | undefined = globalThis.location): EnvoyerAuHote | null {
  if (lieu?.protocol !== 'korvel:' || typeof fetch !== 'function') return null;
  return async (adresse, corps) => {
    // An ArrayBuffer view, never a Blob: the host's web view cannot hand a Blob body to the scheme.
    const r = await fetch(adresse, { method: 'POST', body: corps as BufferSource | undefined, cache: 'no-store' });
    return { ok: r.ok, texte: await r.text() };
  };
}

/** The endpoint could not be reached at all: the bridge takes the file instead. */
class HoteInjoignable extends Error {}

/**
 * The file's bytes in pieces of at most `taille`: views into large chunks, small chunks gathered
 * into a copy.
 */
export function* piecesFichier(morceaux: readonly Uint8Array[], taille: number): Generator<Uint8Array> {
  let tampon: Uint8Array | null = null;
  let n = 0;
  for (const morceau of morceaux) {
    let i = 0;
    while (i < morceau.length) {
      if (n === 0 && morceau.length - i >= taille) {
        yield morceau.subarray(i, i + taille);
        i += taille;
        continue;
      }
      tampon ??= new Uint8Array(taille);
      const k = Math.min(taille - n, morceau.length - i);
      tampon.set(morceau.subarray(i, i + k), n);
      n += k;
      i += k;
      if (n === taille) {
        yield tampon;
        tampon = null;
        n = 0;
      }
    }
  }
  if (tampon && n > 0) yield tampon.subarray(0, n);
}

/**
 * A file's bytes produced piece after piece while it is saved. A piece is only valid until the next
 * one is asked for (its buffer may be written again): whoever keeps one copies it.
 */
export type PiecesFichier = AsyncIterable<Uint8Array>;

/** The file's bytes could not be produced: the export failed, not the save. */
class EchecProduction extends Error {
  constructor(readonly origine: unknown) {
    super('production');
  }
}

/** The pieces as given, a failure to produce one told apart from a failure to save it. */
async function* suivrePieces(pieces: PiecesFichier): AsyncGenerator<Uint8Array, void, undefined> {
  const iterateur = pieces[Symbol.asyncIterator]();
  let fini = false;
  try {
    for (;;) {
      let r: IteratorResult<Uint8Array>;
      try {
        r = await iterateur.next();
      } catch (erreur) {
        fini = true;
        throw new EchecProduction(erreur);
      }
      if (r.done) {
        fini = true;
        return;
      }
      yield r.value;
    }
  } finally {
    // A save that stops half-way lets the producer free what it holds.
    if (!fini) await iterateur.return?.();
  }
}

/**
 * Sends the file to the host piece after piece, as they are produced, and returns the full path it
 * was saved under. The host writes a temporary and renames it into place with the closing request;
 * on a failure the save is abandoned, so nothing is left of it.
 */
async function envoyerPieces(envoyer: EnvoyerAuHote, nomFichier: string, pieces: PiecesFichier, ouvrirApres: boolean): Promise<string> {
  const parametres = new URLSearchParams({ dossier: dossierApplication(), nom: nomFichier, ouvrir: ouvrirApres ? '1' : '0' });
  let ouverture: Awaited<ReturnType<EnvoyerAuHote>>;
  try {
    ouverture = await envoyer(`${CHEMIN_ENREGISTREMENT}?${parametres.toString()}`);
  } catch (erreur) {
    throw new HoteInjoignable(messageErreur(erreur));
  }
  if (!ouverture.ok) throw new Error(ouverture.texte);
  const adresse = `${CHEMIN_ENREGISTREMENT}/${encodeURIComponent(ouverture.texte)}`;
  let position = 0;
  const envoyerPiece = async (piece: Uint8Array, fin: boolean) => {
    const r = await envoyer(`${adresse}?position=${position}${fin ? '&fin=1' : ''}`, piece);
    if (!r.ok) throw new Error(r.texte);
    position += piece.length;
    return r.texte;
  };
  try {
    // Each piece is copied on its way to the host before the next is asked for.
    for await (const piece of pieces) {
      for (let i = 0; i < piece.length; i += TAILLE_PIECE) await envoyerPiece(piece.subarray(i, i + TAILLE_PIECE), false);
    }
    return await envoyerPiece(new Uint8Array(0), true);
  } catch (erreur) {
    envoyer(`${adresse}?abandon=1`).catch(() => undefined);
    throw erreur;
  }
}

/** Every piece copied, for the ways that need the whole file at once. */
async function copierPieces(pieces: PiecesFichier): Promise<Uint8Array[]> {
  const copies: Uint8Array[] = [];
  for await (const piece of pieces) copies.push(piece.slice());
  return copies;
}

/**
 * Saves a file whose bytes are produced piece after piece while it is saved (see PiecesFichier),
 * as enregistrerMorceaux does. Inside the host each piece goes to the host before the next is
 * produced, so a file of hundreds of megabytes is never held whole in the page. Rejects when a
 * piece cannot be produced (the save is then abandoned); a failed save comes back as its result.
 */
export async function enregistrerPieces(
  nomFichier: string,
  typeMime: string,
  pieces: PiecesFichier,
  ouvrirApres = false,
  pont: PontNatif | null = pontNatif(),
  environnement?: EnvironnementTelechargement,
  envoyer: EnvoyerAuHote | null = envoiHote(),
): Promise<ResultatFichier> {
  const suivies = suivrePieces(pieces);
  try {
    if (!pont) {
      // A Blob copies the bytes it is made of.
      const parties: Blob[] = [];
      for await (const piece of suivies) parties.push(new Blob([piece as BlobPart]));
      return telecharger(nomFichier, () => new Blob(parties, { type: typeMime }), environnement);
    }
    if (envoyer) {
      try {
        return enregistre(await envoyerPieces(envoyer, nomFichier, suivies, ouvrirApres));
      } catch (erreur) {
        if (!(erreur instanceof HoteInjoignable)) throw erreur;
      }
    }
    return await enregistrerFichier(nomFichier, typeMime, morceauxVersBase64(await copierPieces(suivies)), ouvrirApres, pont, environnement, null);
  } catch (erreur) {
    if (erreur instanceof EchecProduction) throw erreur.origine;
    return nonEnregistre(erreur);
  }
}

/**
 * Saves a file given as base64 text, or as its bytes. Inside the host, bytes go to the window's
 * file endpoint as they are (see enregistrerMorceaux); a base64 text goes through the bridge.
 */
export async function enregistrerFichier(
  nomFichier: string,
  typeMime: string,
  contenu: string | Uint8Array,
  ouvrirApres = false,
  pont: PontNatif | null = pontNatif(),
  environnement?: EnvironnementTelechargement,
  envoyer: EnvoyerAuHote | null = envoiHote(),
): Promise<ResultatFichier> {
  if (typeof contenu !== 'string') return enregistrerMorceaux(nomFichier, typeMime, [contenu], ouvrirApres, pont, environnement, envoyer);
  if (pont) {
    try {
      const chemin =
        (await pont.invoke('enregistrer_fichier_local', {
          dossierApp: dossierApplication(),
          nomFichier,
          contenuBase64: contenu,
          ouvrirApres,
        })) ?? '';
      return enregistre(chemin);
    } catch (erreur) {
      return nonEnregistre(erreur);
    }
  }
  return telecharger(nomFichier, () => new Blob([base64VersOctets(contenu) as BlobPart], { type: typeMime }), environnement);
}

/**
 * Saves a file given as a list of byte chunks (a large backup is written a chunk at a time). The
 * browser fallback downloads a Blob made of the chunks. Inside the host the bytes are posted to
 * the window's file endpoint in pieces, which the host writes from a worker thread while the
 * window goes on; where that endpoint cannot be reached, the bridge receives the base64 of their
 * concatenation, encoded without joining them first.
 */
export function enregistrerMorceaux(
  nomFichier: string,
  typeMime: string,
  morceaux: readonly Uint8Array[],
  ouvrirApres = false,
  pont: PontNatif | null = pontNatif(),
  environnement?: EnvironnementTelechargement,
  envoyer: EnvoyerAuHote | null = envoiHote(),
): Promise<ResultatFichier> {
  if (!pont) return Promise.resolve(telecharger(nomFichier, () => new Blob([...morceaux] as BlobPart[], { type: typeMime }), environnement));
  return enregistrerPieces(nomFichier, typeMime, piecesDeMorceaux(morceaux), ouvrirApres, pont, environnement, envoyer);
}

/** Pieces of a list of chunks as PiecesFichier. */
async function* piecesDeMorceaux(morceaux: readonly Uint8Array[]): AsyncGenerator<Uint8Array, void, undefined> {
  yield* piecesFichier(morceaux, TAILLE_PIECE);
}

// A backup file written piece after piece while it is saved: the head, the ciphertext's lines a few
// megabytes at a time into the same few buffers (so a file of hundreds of megabytes is never held
// in memory), then the end. Each round's pieces are written at once by the page and by workers.
import { TAILLE_PIECE } from '../core/enregistrement-fichier';
import { ecrireLignesDans, LIGNE_MAX, morceauxEnveloppe, tailleLignes, type EnveloppeOctets } from './enveloppe';

/** How long a worker may take over its piece: a fraction of a second's work on a slow machine, many times over. */
const DELAI_TRAVAILLEUR_MS = 120_000;

/** A piece's lines as a worker gives them back, with the two buffers it was handed. */
export interface LignesEcrites {
  entree: Uint8Array;
  sortie: ArrayBuffer;
  longueur: number;
}

/** Workers that write the lines of byte lists; each takes one request at a time. */
export interface TravailleursLignes {
  readonly nombre: number;
  /**
   * Writes the lines of `entree` at the start of `sortie` (room as tailleLignes gives). Both
   * buffers are handed over and come back with the answer, to be used again.
   */
  lignes(rang: number, entree: Uint8Array, sortie: ArrayBuffer): Promise<LignesEcrites>;
  fermer(): void;
}

/**
 * Workers for the lines of a large ciphertext, one per processor beyond the page's own, started
 * early so that they are ready when the ciphertext is; none where the page cannot have workers.
 */
export function demarrerTravailleursLignes(): TravailleursLignes {
  const processeurs = typeof navigator === 'undefined' ? 1 : Math.min(4, Math.max(1, navigator.hardwareConcurrency || 1));
  interface Travailleur {
    worker: Worker;
    /** Set once the worker failed (its script did not load, or it threw): it is asked nothing more. */
    panne: boolean;
    enCours: { resoudre: (lignes: LignesEcrites) => void; rejeter: (e: Error) => void } | null;
  }
  const travailleurs: Travailleur[] = [];
  const tomber = (t: Travailleur) => {
    t.panne = true;
    t.enCours?.rejeter(new Error('lignes'));
    t.enCours = null;
  };
  if (typeof Worker !== 'undefined') {
    try {
      for (let i = 1; i < processeurs; i++) {
        const t: Travailleur = { worker: new Worker(new URL('./lignes.worker.ts', import.meta.url), { type: 'module' }), panne: false, enCours: null };
        // A script that does not load fails now, before any request: remembered, not lost.
        t.worker.onerror = () => tomber(t);
        t.worker.onmessageerror = () => tomber(t);
        t.worker.onmessage = (m: MessageEvent<unknown>) => {
          const enCours = t.enCours;
          t.enCours = null;
          const r = m.data as Partial<LignesEcrites> | null;
          if (r && r.entree instanceof Uint8Array && r.sortie instanceof ArrayBuffer && typeof r.longueur === 'number') enCours?.resoudre(r as LignesEcrites);
          else enCours?.rejeter(new Error('lignes'));
        };
        travailleurs.push(t);
      }
    } catch {
      // A page that may not start workers writes every line itself.
    }
  }
  return {
    nombre: travailleurs.length,
    lignes: (rang, entree, sortie) =>
      new Promise((resoudre, rejeter) => {
        const t = travailleurs[rang]!;
        if (t.panne || t.enCours) {
          rejeter(new Error('lignes'));
          return;
        }
        // A worker that never answers (killed for memory, say) must not hold the export forever:
        // the page then writes the piece itself.
        const delai = setTimeout(() => tomber(t), DELAI_TRAVAILLEUR_MS);
        t.enCours = {
          resoudre: (lignes) => {
            clearTimeout(delai);
            resoudre(lignes);
          },
          rejeter: (erreur) => {
            clearTimeout(delai);
            rejeter(erreur);
          },
        };
        t.worker.postMessage({ entree, sortie }, [entree.buffer, sortie]);
      }),
    fermer: () =>
      travailleurs.forEach((t) => {
        tomber(t);
        t.worker.terminate();
      }),
  };
}

/** Ciphertext bytes per piece: their lines, at most LIGNE_MAX bytes each, fit in one piece sent to the host. */
export const OCTETS_PAR_PIECE = Math.floor((TAILLE_PIECE - tailleLignes(0)) / LIGNE_MAX);

/**
 * The envelope file's bytes, piece after piece, as morceauxEnveloppe writes them: the head, then
 * the ciphertext's lines in pieces of about 8 MiB, then the end. A piece is only valid until the
 * next one is asked for: the same few buffers are written over and over, so a file of hundreds of
 * megabytes takes a few tens of them. The pieces of one round are written at once, the first by the
 * page and one by each worker; a worker that fails leaves its piece to the page.
 */
export async function* piecesEnveloppe(e: EnveloppeOctets, travailleurs: TravailleursLignes, octetsParPiece = OCTETS_PAR_PIECE): AsyncGenerator<Uint8Array, void, undefined> {
  const donnees = e.donnees instanceof Uint8Array ? e.donnees : Uint8Array.from(e.donnees);
  if (donnees.length === 0) {
    yield* morceauxEnveloppe(e);
    return;
  }
  // The head, the salt and the IV up to the opening of the ciphertext's list: the envelope of an
  // empty ciphertext without its closing "]\n}".
  const [vide] = morceauxEnveloppe({ ...e, donnees: [] });
  yield vide!.subarray(0, vide!.length - 3);
  const n = donnees.length;
  const pieces = Math.ceil(n / octetsParPiece);
  const fils = travailleurs.nombre + 1;
  const sorties: ArrayBuffer[] = [];
  const entrees: ArrayBuffer[] = [];
  // A small backup's pieces are small too.
  const taillePiece = Math.min(n, octetsParPiece);
  const nouvelleSortie = () => new ArrayBuffer(tailleLignes(taillePiece));
  const part = (k: number) => donnees.subarray(k * octetsParPiece, Math.min(n, (k + 1) * octetsParPiece));
  const ecrireIci = (k: number, sortie = sorties.pop() ?? nouvelleSortie()): LignesEcrites => ({
    entree: part(k),
    sortie,
    longueur: ecrireLignesDans(part(k), new Uint8Array(sortie)),
  });
  for (let premiere = 0; premiere < pieces; premiere += fils) {
    const derniere = Math.min(pieces, premiere + fils);
    // The workers' pieces first, so that they write while the page writes its own.
    const demandes: Promise<LignesEcrites>[] = [];
    for (let k = premiere + 1; k < derniere; k++) {
      const source = part(k);
      const entree = new Uint8Array(entrees.pop() ?? new ArrayBuffer(taillePiece), 0, source.length);
      entree.set(source);
      const sortie = sorties.pop() ?? nouvelleSortie();
      demandes.push(
        travailleurs.lignes(k - premiere - 1, entree, sortie).then(
          (r) => {
            entrees.push(r.entree.buffer as ArrayBuffer);
            return r;
          },
          () => {
            // Buffers that were never handed over are still the page's.
            if (entree.byteLength > 0) entrees.push(entree.buffer as ArrayBuffer);
            return ecrireIci(k, sortie.byteLength > 0 ? sortie : undefined);
          },
        ),
      );
    }
    const ecrites = [ecrireIci(premiere), ...demandes];
    for (let i = 0; i < ecrites.length; i++) {
      const r = await ecrites[i]!;
      const k = premiere + i;
      // No comma after the last value.
      yield new Uint8Array(r.sortie, 0, k === pieces - 1 ? r.longueur - 1 : r.longueur);
      sorties.push(r.sortie);
    }
  }
  yield new TextEncoder().encode('\n  ]\n}');
}

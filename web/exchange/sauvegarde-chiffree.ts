// Encrypted backups: the stores of records (`MAGASINS_SAUVEGARDE`) and the organisation settings in one JSON content,
// encrypted with AES-256-GCM under a key derived from the owner's pass phrase (PBKDF2-SHA-256),
// inside a small JSON envelope that reveals nothing else. The phrase is never stored.
import { IDENTIFIANT_PAQUET, dansTransaction, requete } from '../core/base';
import { octetsAleatoires } from '../core/crypto';
import { enregistrerPieces, type PiecesFichier } from '../core/enregistrement-fichier';
import type { ResultatFichier } from '../core/fichiers';
import { nommerFiches, TEXTE_LIMITES_FICHE } from '../core/limites';
import { fusionnerStructure, type Structure } from '../core/parametres';
import { MAGASIN_BAUX, MAGASINS_SAUVEGARDE } from '../core/magasins';
import { DonneesRefusees } from '../core/refus';
import { remplacerDonneesSauvegarde, type ControleRestauration } from '../core/restauration-donnees';
import { controlerArrivees, magasinsControles } from '../loyers/validation';
import { clairSauvegarde } from './lecture-sauvegarde';
import { lireEnveloppe, type Enveloppe, type EnveloppeOctets } from './enveloppe';
import { demarrerTravailleursLignes, piecesEnveloppe } from './pieces-enveloppe';

export const ITERATIONS_SAUVEGARDE = 600000;
export const LONGUEUR_MIN_PHRASE = 6;
export const MESSAGES_SAUVEGARDE = {
  phraseCourte: 'La phrase secrète doit contenir au moins 6 caractères.',
  phraseCourteChiffrement: 'La phrase de sauvegarde doit contenir au moins 6 caractères.',
  invalide: 'Phrase secrète incorrecte ou fichier de sauvegarde invalide.',
  echec: 'Échec de la sauvegarde.',
  creee: 'Sauvegarde chiffrée AES-256-GCM créée. ',
} as const;

/** What an envelope file holds before it is read as numbers: the byte lists stay as given. */
type EnveloppeLue = Partial<Record<keyof Enveloppe, unknown>>;

function sousCrypto(): SubtleCrypto {
  const subtil = (globalThis as { crypto?: Crypto }).crypto?.subtle;
  if (!subtil) throw new Error('Chiffrement indisponible sur cet appareil.');
  return subtil;
}

async function deriverCle(phrase: string, sel: Uint8Array, iterations: number, usage: KeyUsage): Promise<CryptoKey> {
  const subtil = sousCrypto();
  const base = await subtil.importKey('raw', new TextEncoder().encode(phrase), 'PBKDF2', false, ['deriveKey']);
  return subtil.deriveKey(
    { name: 'PBKDF2', hash: 'SHA-256', salt: sel as BufferSource, iterations },
    base,
    { name: 'AES-GCM', length: 256 },
    false,
    [usage],
  );
}

function verifierPhrase(phrase: string): void {
  if (typeof phrase !== 'string' || phrase.length < LONGUEUR_MIN_PHRASE) throw new Error(MESSAGES_SAUVEGARDE.phraseCourteChiffrement);
}

/** Encrypts bytes under a key derived (or being derived) with the given salt. */
async function chiffrerOctets(clair: Uint8Array, cle: Promise<CryptoKey>, sel: Uint8Array, iterations: number): Promise<EnveloppeOctets> {
  const iv = octetsAleatoires(12);
  const donnees = new Uint8Array(await sousCrypto().encrypt({ name: 'AES-GCM', iv: iv as BufferSource, tagLength: 128 }, await cle, clair as BufferSource));
  return { version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations, sel, iv, donnees };
}

async function chiffrer(contenu: unknown, phrase: string, iterations: number): Promise<EnveloppeOctets> {
  verifierPhrase(phrase);
  const sel = octetsAleatoires(16);
  return chiffrerOctets(new TextEncoder().encode(JSON.stringify(contenu)), deriverCle(phrase, sel, iterations, 'encrypt'), sel, iterations);
}

/** Encrypts the content (compact JSON) under a fresh salt and initialisation vector. */
export async function chiffrerSauvegarde(contenu: unknown, phrase: string, iterations = ITERATIONS_SAUVEGARDE): Promise<Enveloppe> {
  const e = await chiffrer(contenu, phrase, iterations);
  return { ...e, sel: Array.from(e.sel), iv: Array.from(e.iv), donnees: Array.from(e.donnees) };
}

/** A list of byte values; anything else (a number out of range, a text) makes the file invalid. */
function octets(valeur: unknown): Uint8Array {
  if (valeur instanceof Uint8Array) return valeur;
  if (!Array.isArray(valeur)) throw new Error('octets');
  const resultat = new Uint8Array(valeur.length);
  for (let i = 0; i < valeur.length; i++) {
    const n: unknown = valeur[i];
    if (typeof n !== 'number' || !Number.isInteger(n) || n < 0 || n > 255) throw new Error('octets');
    resultat[i] = n;
  }
  return resultat;
}

/**
 * Decrypts an envelope with the phrase. The iteration count is the file's (600 000 when absent or
 * zero); `version`, `algorithme` and `kdf` are not consulted. Rejects when the tag does not
 * verify (wrong phrase or altered file) or the plaintext is not JSON.
 */
export async function dechiffrerSauvegarde(enveloppe: unknown, phrase: string): Promise<unknown> {
  if (typeof enveloppe !== 'object' || enveloppe === null || Array.isArray(enveloppe)) throw new Error('enveloppe');
  const e = enveloppe as EnveloppeLue;
  const n = Number(e.iterations ?? 0);
  // A huge count from a forged file would hold the page for hours.
  if (!Number.isInteger(n) || n < 0 || n > 10_000_000) throw new Error('iterations');
  const iterations = n === 0 ? ITERATIONS_SAUVEGARDE : n;
  const sel = octets(e.sel);
  const iv = octets(e.iv);
  const donnees = octets(e.donnees);
  if (iv.length === 0 || donnees.length < 16) throw new Error('enveloppe');
  const cle = await deriverCle(String(phrase), sel, iterations, 'decrypt');
  const clair = await sousCrypto().decrypt({ name: 'AES-GCM', iv: iv as BufferSource, tagLength: 128 }, cle, donnees as BufferSource);
  return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(clair));
}

/** Every record of each store of backups (or of `tables`) in primary-key order, training and example records included. */
export async function lireTablesModules(tables: readonly string[] = MAGASINS_SAUVEGARDE): Promise<Record<string, unknown[]>> {
  return dansTransaction([...tables], 'readonly', async (tx) => {
    const listes = await Promise.all(tables.map((table) => requete(tx.objectStore(table).getAll() as IDBRequest<unknown[]>)));
    return Object.fromEntries(tables.map((table, i) => [table, listes[i]!]));
  });
}

export async function contenuSauvegarde(structure: Structure, maintenant = new Date()): Promise<Record<string, unknown>> {
  return { application: IDENTIFIANT_PAQUET, exporte_le: maintenant.toISOString(), structure, ...(await lireTablesModules()) };
}

export function nomFichierSauvegarde(ms: number): string {
  return `imm-sauvegarde-${ms}.korvel.json`;
}

/** How a backup file is saved: its bytes produced piece after piece while it is saved. */
export type EnregistrerPieces = (nomFichier: string, typeMime: string, pieces: PiecesFichier, ouvrirApres: boolean) => Promise<ResultatFichier>;

/** The pieces as given, the time spent producing them added up in `temps.production`. */
async function* chronometrer(pieces: AsyncIterable<Uint8Array>, temps: { production: number }): AsyncGenerator<Uint8Array, void, undefined> {
  const iterateur = pieces[Symbol.asyncIterator]();
  try {
    for (;;) {
      const debut = performance.now();
      const r = await iterateur.next();
      temps.production += performance.now() - debut;
      if (r.done) return;
      yield r.value;
    }
  } finally {
    await iterateur.return?.();
  }
}

/**
 * Builds, encrypts and saves a backup. Rejects (message for the dialog) when building or
 * encrypting fails; a failed save comes back as its result. The key is derived while the stores
 * are read; the file's lines are written piece after piece while the save takes them.
 */
export async function exporterSauvegarde(structure: Structure, phrase: string, enregistrer: EnregistrerPieces = enregistrerPieces): Promise<ResultatFichier> {
  verifierPhrase(phrase);
  const maintenant = new Date();
  const debut = performance.now();
  const sel = octetsAleatoires(16);
  const cle = deriverCle(phrase, sel, ITERATIONS_SAUVEGARDE, 'encrypt');
  // Awaited below; a failed read must not leave the derivation's failure unheard.
  cle.catch(() => undefined);
  // Started now, the workers are ready once the ciphertext is.
  const travailleurs = demarrerTravailleursLignes();
  const temps = { production: 0 };
  let lu: number, chiffre: number;
  let r: ResultatFichier;
  try {
    const clair = await clairSauvegarde(structure, maintenant);
    lu = performance.now();
    const enveloppe = await chiffrerOctets(clair, cle, sel, ITERATIONS_SAUVEGARDE);
    chiffre = performance.now();
    r = await enregistrer(nomFichierSauvegarde(maintenant.getTime()), 'application/json', chronometrer(piecesEnveloppe(enveloppe, travailleurs), temps), false);
  } finally {
    travailleurs.fermer();
  }
  // The export's steps, for the benchmarks: the file's lines and the save overlap, so each is the
  // time spent in it.
  const fin = performance.now();
  performance.measure('korvel-export-sauvegarde', {
    start: debut,
    end: fin,
    detail: { lecture: lu - debut, chiffrement: chiffre - lu, fichier: temps.production, enregistrement: fin - chiffre - temps.production, filsFichier: travailleurs.nombre + 1 },
  });
  return r;
}

export function messageExport(r: ResultatFichier): string {
  return r.ok ? `${MESSAGES_SAUVEGARDE.creee}${r.message}` : r.message;
}

export interface ResultatRestaurationSauvegarde {
  tables: number;
  lignes: number;
  /** The settings of the backup laid over the defaults, when it held any. */
  structure?: Structure;
  message: string;
}

/**
 * Decrypts a backup file's text and restores it. Any failure (not JSON, wrong phrase, altered
 * file, write error) rejects with the one message the user sees, and changes nothing.
 */
/**
 * The rent cycle's checks of leases and payments: a payment's lease is one of the backup when it
 * replaces the leases, else one already held.
 */
const controleLoyers: ControleRestauration = async (tables, clesLocales) => {
  if (!magasinsControles(tables.keys())) return [];
  const connus = tables.has(MAGASIN_BAUX) ? new Set<string>() : await clesLocales(MAGASIN_BAUX);
  return controlerArrivees(tables, (id) => connus.has(id));
};

export async function restaurerSauvegarde(texte: string, phrase: string, utilisateur: string): Promise<ResultatRestaurationSauvegarde> {
  let r: Awaited<ReturnType<typeof remplacerDonneesSauvegarde>>;
  try {
    const contenu = await dechiffrerSauvegarde(lireEnveloppe(texte), phrase);
    r = await remplacerDonneesSauvegarde(contenu, utilisateur || 'proprietaire', controleLoyers);
  } catch (erreur) {
    // Values the rules refuse are named; anything else is the one message of a bad file.
    throw new Error(erreur instanceof DonneesRefusees ? erreur.message : MESSAGES_SAUVEGARDE.invalide, { cause: erreur });
  }
  const restauree = `Sauvegarde restaurée : ${r.modules} module(s), ${r.lignes} fiche(s).`;
  const message = r.ecartees.length === 0 ? restauree : `${restauree} ${r.ecartees.length} fiche(s) hors limites (${TEXTE_LIMITES_FICHE}) écartée(s) : ${nommerFiches(r.ecartees)}.`;
  return r.structure ? { tables: r.tables, lignes: r.lignes, structure: fusionnerStructure(r.structure), message } : { tables: r.tables, lignes: r.lignes, message };
}

// The phone's side of the LAN share's protocol (see README.md): the device key from the
// invitation's secret, the login proof and the sealed messages. The page is served over plain
// http, where Web Crypto is absent: HKDF, HMAC and ChaCha20-Poly1305 come from the audited pure
// JavaScript noble libraries. The host derives the same values with OpenSSL; both check
// themselves against vecteurs-chiffrement.json.
import { poly1305 } from '@noble/ciphers/_poly1305.js';
import { chacha20, chacha20poly1305 } from '@noble/ciphers/chacha.js';
import { equalBytes } from '@noble/ciphers/utils.js';
import { hkdf } from '@noble/hashes/hkdf.js';
import { hmac } from '@noble/hashes/hmac.js';
import { sha256 } from '@noble/hashes/sha2.js';
import { octetsAleatoires, versHex } from '../core/crypto';

export const OCTETS_CLE = 32;
export const OCTETS_NONCE = 12;
/** The invitation's secret: 128 bits. */
export const OCTETS_SECRET = 16;

/** The labels of every derived key, so that no key ever serves two purposes. */
export const LIBELLES = {
  appareil: 'korvel-lan/appareil',
  rejoindre: 'korvel-lan/rejoindre',
  defi: 'korvel-lan/defi',
  connexion: 'korvel-lan/connexion',
  session: 'korvel-lan/session',
  preuve: 'korvel-lan/preuve',
  reponse: 'korvel-lan/reponse',
} as const;

/** What each sealed message is bound to, so that none can be taken for another. */
export const CONTEXTES = {
  rejoindre: 'rejoindre',
  rejoindreReponse: 'rejoindre/reponse',
  defi: 'defi/reponse',
  connexion: 'connexion',
  connexionReponse: 'connexion/reponse',
  canal: 'canal',
} as const;

const encodeur = new TextEncoder();
export const utf8 = (texte: string): Uint8Array => encodeur.encode(texte);

export function depuisHex(hex: string): Uint8Array | null {
  if (hex.length % 2 !== 0 || !/^[0-9a-fA-F]*$/.test(hex)) return null;
  const octets = new Uint8Array(hex.length / 2);
  for (let i = 0; i < octets.length; i++) octets[i] = parseInt(hex.slice(2 * i, 2 * i + 2), 16);
  return octets;
}

export function hkdfSha256(cle: Uint8Array, sel: Uint8Array, info: Uint8Array, longueur = OCTETS_CLE): Uint8Array {
  return hkdf(sha256, cle, sel, info, longueur);
}

export function hmacSha256(cle: Uint8Array, message: Uint8Array): Uint8Array {
  return hmac(sha256, cle, message);
}

/** The ciphertext followed by its 16-byte tag (RFC 8439). */
export function sceller(cle: Uint8Array, nonce: Uint8Array, contexte: Uint8Array, clair: Uint8Array): Uint8Array {
  return chacha20poly1305(cle, nonce, contexte).encrypt(clair);
}

/** The plain bytes, or null when the tag does not match. */
export function ouvrir(cle: Uint8Array, nonce: Uint8Array, contexte: Uint8Array, scelle: Uint8Array): Uint8Array | null {
  try {
    return chacha20poly1305(cle, nonce, contexte).decrypt(scelle);
  } catch {
    return null;
  }
}

const OCTETS_ETIQUETTE = 16;
const OCTETS_BLOC = 64;

/** An opening in progress: the sealed bytes given as they arrive, then the plain bytes or null. */
export interface Ouverture {
  ajouter(morceau: Uint8Array): void;
  terminer(): Uint8Array | null;
}

/**
 * `ouvrir` for a message that arrives in pieces (a large answer being downloaded): the same
 * ChaCha20-Poly1305 of RFC 8439, from noble's ChaCha20 and Poly1305, worked on each piece as it
 * comes instead of once the last arrived. Each piece is copied once into the result, its whole
 * blocks authenticated, then decrypted in place; the last 16 bytes are held back as the tag. No
 * byte is handed out before the tag matched: `terminer` answers null otherwise (and wipes what it
 * decrypted). `taille`, when known, is the sealed message's length, so the result never grows.
 */
export function ouvertureProgressive(cle: Uint8Array, nonce: Uint8Array, contexte: Uint8Array, taille = 0): Ouverture {
  const mac = poly1305.create(chacha20(cle, nonce, new Uint8Array(32)));
  const avecBourrage = (octets: Uint8Array) => {
    mac.update(octets);
    if (octets.length % 16) mac.update(new Uint8Array(16 - (octets.length % 16)));
  };
  avecBourrage(contexte);
  let tampon = new Uint8Array(Math.max(taille, OCTETS_BLOC));
  let recus = 0;
  // Authenticated and decrypted so far: whole blocks of the keystream.
  let traites = 0;
  const traiter = (jusqua: number) => {
    const morceau = tampon.subarray(traites, jusqua);
    mac.update(morceau);
    chacha20(cle, nonce, morceau, morceau, 1 + traites / OCTETS_BLOC);
    traites = jusqua;
  };
  return {
    ajouter(morceau) {
      if (recus + morceau.length > tampon.length) {
        const plus = new Uint8Array(Math.max(2 * tampon.length, recus + morceau.length));
        plus.set(tampon.subarray(0, recus));
        tampon = plus;
      }
      tampon.set(morceau, recus);
      recus += morceau.length;
      const sur = recus - OCTETS_ETIQUETTE - traites;
      if (sur >= OCTETS_BLOC) traiter(traites + sur - (sur % OCTETS_BLOC));
    },
    terminer() {
      if (recus < OCTETS_ETIQUETTE) return null;
      const fin = recus - OCTETS_ETIQUETTE;
      const reste = tampon.subarray(traites, fin);
      avecBourrage(reste);
      const longueurs = new Uint8Array(16);
      const vue = new DataView(longueurs.buffer);
      vue.setBigUint64(0, BigInt(contexte.length), true);
      vue.setBigUint64(8, BigInt(fin), true);
      mac.update(longueurs);
      if (!equalBytes(mac.digest(), tampon.subarray(fin, recus))) {
        tampon.fill(0);
        return null;
      }
      chacha20(cle, nonce, reste, reste, 1 + traites / OCTETS_BLOC);
      return tampon.subarray(0, fin);
    },
  };
}

/** The key of one device: from the invitation's secret, bound to its code and the device's id. */
export function cleAppareil(secret: Uint8Array, code: string, appareil: string): Uint8Array {
  return hkdfSha256(secret, utf8(LIBELLES.appareil), utf8(`${code}/${appareil}`));
}

/** A key for one use of the device key; `sel` is the login challenge where there is one. */
export function cleDerivee(cle: Uint8Array, libelle: string, sel: Uint8Array = new Uint8Array(0)): Uint8Array {
  return hkdfSha256(cle, sel, utf8(libelle));
}

/**
 * The login proof: an HMAC of the challenge, the device and the identifier, keyed by the device
 * key and the credential digests together. The digests stay on the phone; a recorded proof is
 * worth nothing once its single-use challenge is spent.
 */
export function preuveConnexion(cle: Uint8Array, pinHash: string, mdpHash: string, defi: string, appareil: string, identifiant: string): string {
  const cleMac = hkdfSha256(cle, utf8(`${pinHash}/${mdpHash}`), utf8(LIBELLES.preuve));
  return versHex(hmacSha256(cleMac, utf8(`${defi}/${appareil}/${identifiant}`)));
}

/** A session message's nonce: the direction (0 phone to server, 1 server to phone) then the counter, big-endian. */
export function nonceCompteur(sens: 0 | 1, compteur: number): Uint8Array {
  const nonce = new Uint8Array(OCTETS_NONCE);
  const vue = new DataView(nonce.buffer);
  vue.setUint32(0, sens);
  vue.setBigUint64(4, BigInt(compteur));
  return nonce;
}

/** A one-off message: a random nonce, then the sealed bytes. */
export function scellerAleatoire(cle: Uint8Array, contexte: string, clair: Uint8Array, nonce: Uint8Array = octetsAleatoires(OCTETS_NONCE)): Uint8Array {
  const scelle = sceller(cle, nonce, utf8(contexte), clair);
  const boite = new Uint8Array(OCTETS_NONCE + scelle.length);
  boite.set(nonce);
  boite.set(scelle, OCTETS_NONCE);
  return boite;
}

export function ouvrirAleatoire(cle: Uint8Array, contexte: string, boite: Uint8Array): Uint8Array | null {
  if (boite.length < OCTETS_NONCE) return null;
  return ouvrir(cle, boite.subarray(0, OCTETS_NONCE), utf8(contexte), boite.subarray(OCTETS_NONCE));
}

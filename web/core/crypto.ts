// Random identifiers and SHA-256 digests, in one place. A phone on the LAN share opens the
// application over plain http, where `crypto.randomUUID` and `crypto.subtle` do not exist;
// there the same bytes come from `crypto.getRandomValues` and a pure JavaScript SHA-256.
import { sha256 } from '@noble/hashes/sha2.js';

/** The parts of Web Crypto used here; each may be missing outside a secure context. */
export interface PlateformeCrypto {
  getRandomValues<T extends ArrayBufferView | null>(tableau: T): T;
  randomUUID?: () => string;
  subtle?: Pick<SubtleCrypto, 'digest'>;
}

function plateformeParDefaut(): PlateformeCrypto {
  const c = (globalThis as { crypto?: PlateformeCrypto }).crypto;
  if (!c || typeof c.getRandomValues !== 'function') {
    throw new Error('Générateur aléatoire indisponible sur cet appareil.');
  }
  return c;
}

const encodeur = new TextEncoder();
const HEX = Array.from({ length: 256 }, (_, i) => i.toString(16).padStart(2, '0'));

/** Bytes as lowercase hexadecimal, two digits per byte. */
export function versHex(octets: Uint8Array): string {
  let texte = '';
  for (let i = 0; i < octets.length; i++) texte += HEX[octets[i]!]!;
  return texte;
}

// Verifying a long journal hashes one short text per entry: encoding into a reused buffer
// spares an allocation each time. The bytes are those of TextEncoder.encode.
let tampon = new Uint8Array(1024);
function utf8(texte: string): Uint8Array {
  if (texte.length * 3 > tampon.length) tampon = new Uint8Array(texte.length * 3);
  return tampon.subarray(0, encodeur.encodeInto(texte, tampon).written);
}

export function octetsAleatoires(nombre: number, plateforme: PlateformeCrypto = plateformeParDefaut()): Uint8Array {
  const octets = new Uint8Array(nombre);
  plateforme.getRandomValues(octets);
  return octets;
}

/** Version-4 UUID text from 16 random bytes: version and variant bits set as RFC 9562 asks. */
export function uuidDepuisOctets(octets: Uint8Array): string {
  if (octets.length !== 16) throw new Error('Un UUID se forme de 16 octets.');
  const o = Uint8Array.from(octets);
  o[6] = (o[6]! & 0x0f) | 0x40;
  o[8] = (o[8]! & 0x3f) | 0x80;
  const h = versHex(o);
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

/** A random version-4 UUID, lowercase with hyphens. */
export function nouvelUuid(plateforme: PlateformeCrypto = plateformeParDefaut()): string {
  if (typeof plateforme.randomUUID === 'function') return plateforme.randomUUID().toLowerCase();
  return uuidDepuisOctets(octetsAleatoires(16, plateforme));
}

/**
 * SHA-256 of the UTF-8 bytes of a text, as 64 hex characters, computed synchronously. Inside an
 * IndexedDB transaction this is the one to use: awaiting Web Crypto there lets the transaction
 * commit before its last write.
 */
export function sha256HexSynchrone(texte: string): string {
  return versHex(sha256(utf8(texte)));
}

/** SHA-256 of the UTF-8 bytes of a text, as 64 hex characters; Web Crypto when available. */
export async function sha256_hex(texte: string, plateforme: PlateformeCrypto = plateformeParDefaut()): Promise<string> {
  const octets = encodeur.encode(texte);
  if (plateforme.subtle && typeof plateforme.subtle.digest === 'function') {
    return versHex(new Uint8Array(await plateforme.subtle.digest('SHA-256', octets)));
  }
  return versHex(sha256(octets));
}

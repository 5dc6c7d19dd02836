// The credential hash of every account secret: PBKDF2-HMAC-SHA-256, 600 000 iterations, 256 bits.
// Web Crypto derives it where it exists; over plain http on the LAN (a collaborator's phone)
// there is no `crypto.subtle`, and the same bytes come from a pure JavaScript derivation that
// yields to the page between slices so the interface stays responsive.
import { octetsAleatoires, versHex, type PlateformeCrypto } from '../core/crypto';
import { pbkdf2Sha256Repli } from './pbkdf2-repli';

export const ITERATIONS_PBKDF2 = 600000;
export const OCTETS_SEL = 16;

/** Hex text to bytes, two digits per byte; a text that is not hex pairs is refused. */
export function hexVersOctets(hex: string): Uint8Array<ArrayBuffer> {
  if (hex.length % 2 !== 0 || !/^[0-9a-fA-F]*$/.test(hex)) throw new Error('Texte hexadécimal invalide.');
  const octets = new Uint8Array(hex.length / 2);
  for (let i = 0; i < octets.length; i++) octets[i] = parseInt(hex.slice(2 * i, 2 * i + 2), 16);
  return octets;
}

/** n random bytes from the platform's secure source, as hex text (32 characters by default). */
export function nouveau_sel_hex(n: number = OCTETS_SEL, plateforme?: PlateformeCrypto): string {
  return versHex(plateforme ? octetsAleatoires(n, plateforme) : octetsAleatoires(n));
}

type SubtilPbkdf2 = Pick<SubtleCrypto, 'importKey' | 'deriveBits'>;

function subtilPlateforme(): SubtilPbkdf2 | null {
  const subtle = (globalThis as { crypto?: { subtle?: Partial<SubtilPbkdf2> } }).crypto?.subtle;
  return subtle && typeof subtle.importKey === 'function' && typeof subtle.deriveBits === 'function' ? (subtle as SubtilPbkdf2) : null;
}

/**
 * PBKDF2-HMAC-SHA-256 of the secret exactly as typed (UTF-8), with the salt given as hex, as 64
 * lowercase hex characters. `subtil` null forces the pure JavaScript derivation.
 */
export async function empreinte_pbkdf2(
  secret: string,
  selHex: string,
  iterations: number = ITERATIONS_PBKDF2,
  subtil: SubtilPbkdf2 | null = subtilPlateforme(),
): Promise<string> {
  const motDePasse = new TextEncoder().encode(secret);
  const sel = hexVersOctets(selHex);
  if (subtil) {
    const cle = await subtil.importKey('raw', motDePasse, 'PBKDF2', false, ['deriveBits']);
    const bits = await subtil.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: sel, iterations }, cle, 256);
    return versHex(new Uint8Array(bits));
  }
  return versHex(await pbkdf2Sha256Repli(motDePasse, sel, iterations));
}

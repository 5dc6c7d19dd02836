// PBKDF2-HMAC-SHA-256 in plain JavaScript, for pages without `crypto.subtle` (a phone on the LAN
// share over http). Each iteration is two SHA-256 compressions over fixed blocks starting from
// the precomputed inner and outer HMAC states, on 32-bit words without any allocation, which
// is about twice as fast as a general HMAC. The work is cut into slices of about 20 ms that
// yield to the page through a message channel, so the interface keeps painting.
import { hmac } from '@noble/hashes/hmac.js';
import { sha256 } from '@noble/hashes/sha2.js';
import { compresserDeroule } from './sha256-deroule';

const IV = Int32Array.from([0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19]);

function motsBigEndian(octets: Uint8Array, mots: Int32Array): void {
  for (let i = 0; i < mots.length; i++) {
    mots[i] = (octets[4 * i]! << 24) | (octets[4 * i + 1]! << 16) | (octets[4 * i + 2]! << 8) | octets[4 * i + 3]!;
  }
}

/** The HMAC state after the key block xored with `remplissage` (0x36 inner, 0x5c outer). */
function etatHmac(cle: Uint8Array, remplissage: number): Int32Array {
  const bloc = new Uint8Array(64).fill(remplissage);
  for (let i = 0; i < cle.length; i++) bloc[i] = cle[i]! ^ remplissage;
  const mots = new Int32Array(16);
  motsBigEndian(bloc, mots);
  const etat = new Int32Array(8);
  compresserDeroule(IV, mots, etat);
  return etat;
}

function ceder(): Promise<void> {
  const Canal = (globalThis as { MessageChannel?: typeof MessageChannel }).MessageChannel;
  if (!Canal) return new Promise((r) => setTimeout(r, 0));
  return new Promise((r) => {
    const canal = new Canal();
    canal.port1.onmessage = () => {
      canal.port1.close();
      r();
    };
    canal.port2.postMessage(0);
    canal.port2.close();
  });
}

const TRANCHE_MS = 20;

/** PBKDF2-HMAC-SHA-256 with a 32-byte output, yielding to the page between slices. */
export async function pbkdf2Sha256Repli(motDePasse: Uint8Array, sel: Uint8Array, iterations: number): Promise<Uint8Array> {
  if (!Number.isInteger(iterations) || iterations < 1) throw new Error("Nombre d'itérations invalide.");
  const cle = motDePasse.length > 64 ? sha256(motDePasse) : motDePasse;
  const interne = etatHmac(cle, 0x36);
  const externe = etatHmac(cle, 0x5c);
  const premier = new Uint8Array(sel.length + 4);
  premier.set(sel);
  premier[sel.length + 3] = 1;
  // The block of every later iteration: the previous 32-byte output, padding, length 96 bytes.
  const bloc = new Int32Array(16);
  motsBigEndian(hmac(sha256, cle, premier), bloc.subarray(0, 8));
  bloc[8] = 0x80000000 | 0;
  bloc[15] = (64 + 32) * 8;
  const t = bloc.slice(0, 8);
  let debutTranche = performance.now();
  for (let i = 1; i < iterations; i++) {
    compresserDeroule(interne, bloc, bloc);
    compresserDeroule(externe, bloc, bloc);
    for (let j = 0; j < 8; j++) t[j]! ^= bloc[j]!;
    if ((i & 255) === 0 && performance.now() - debutTranche > TRANCHE_MS) {
      await ceder();
      debutTranche = performance.now();
    }
  }
  const sortie = new Uint8Array(32);
  for (let j = 0; j < 8; j++) {
    const m = t[j]!;
    sortie[4 * j] = m >>> 24;
    sortie[4 * j + 1] = (m >>> 16) & 255;
    sortie[4 * j + 2] = (m >>> 8) & 255;
    sortie[4 * j + 3] = m & 255;
  }
  return sortie;
}

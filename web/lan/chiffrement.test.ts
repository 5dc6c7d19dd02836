import { describe, expect, it } from 'vitest';
import { versHex } from '../core/crypto';
import * as c from './chiffrement';
import vecteurs from './vecteurs-chiffrement.json';

const h = (hex: string) => c.depuisHex(hex)!;

describe('vecteurs partagés avec l\'hôte', () => {
  it.each(vecteurs.hkdf)('HKDF-SHA-256 ($longueur octets)', (v) => {
    expect(versHex(c.hkdfSha256(h(v.cle), h(v.sel), h(v.info), v.longueur))).toBe(v.sortie);
  });
  it.each(vecteurs.hmac)('HMAC-SHA-256', (v) => {
    expect(versHex(c.hmacSha256(h(v.cle), h(v.message)))).toBe(v.sortie);
  });
  it.each(vecteurs.aead)('ChaCha20-Poly1305 scelle et ouvre', (v) => {
    expect(versHex(c.sceller(h(v.cle), h(v.nonce), h(v.contexte), h(v.clair)))).toBe(v.scelle);
    expect(versHex(c.ouvrir(h(v.cle), h(v.nonce), h(v.contexte), h(v.scelle))!)).toBe(v.clair);
  });
  it('les clés, la preuve et le nonce du protocole', () => {
    const p = vecteurs.protocole;
    const cle = c.cleAppareil(h(p.secret), p.code, p.appareil);
    expect(versHex(cle)).toBe(p.cle_appareil);
    expect(versHex(c.cleDerivee(cle, c.LIBELLES.rejoindre))).toBe(p.cle_rejoindre);
    expect(versHex(c.cleDerivee(cle, c.LIBELLES.defi))).toBe(p.cle_defi);
    expect(versHex(c.cleDerivee(cle, c.LIBELLES.connexion, h(p.defi)))).toBe(p.cle_connexion);
    expect(versHex(c.cleDerivee(cle, c.LIBELLES.session, h(p.defi)))).toBe(p.cle_session);
    expect(c.preuveConnexion(cle, p.pin_hash_hex, p.mot_de_passe_hash_hex, p.defi, p.appareil, p.identifiant)).toBe(p.preuve);
    expect(versHex(c.nonceCompteur(0, p.canal.compteur))).toBe(p.canal.nonce);
    expect(versHex(c.sceller(h(p.cle_session), h(p.canal.nonce), c.utf8(p.canal.contexte), h(p.canal.clair)))).toBe(p.canal.scelle);
  });
});

describe('refus', () => {
  const cle = h(vecteurs.protocole.cle_session);
  const boite = c.scellerAleatoire(cle, c.CONTEXTES.canal, c.utf8('{"ok":true}'));
  it.each([
    ['un octet changé', (b: Uint8Array) => b.map((o, i) => (i === 20 ? o ^ 1 : o)), c.CONTEXTES.canal, cle],
    ['un autre contexte', (b: Uint8Array) => b, c.CONTEXTES.connexion, cle],
    ['une autre clé', (b: Uint8Array) => b, c.CONTEXTES.canal, h(vecteurs.protocole.cle_defi)],
    ['un message coupé', (b: Uint8Array) => b.subarray(0, 8), c.CONTEXTES.canal, cle],
  ])('%s : rien ne s\'ouvre', (_nom, modifier, contexte, autreCle) => {
    expect(c.ouvrirAleatoire(autreCle, contexte, modifier(Uint8Array.from(boite)))).toBeNull();
  });
  it('un message intact s\'ouvre', () => {
    expect(new TextDecoder().decode(c.ouvrirAleatoire(cle, c.CONTEXTES.canal, boite)!)).toBe('{"ok":true}');
  });
});

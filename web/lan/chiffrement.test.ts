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
  // A large answer is opened as it downloads: the same vectors, given in pieces of every shape.
  const ouvrirParMorceaux = (cle: Uint8Array, nonce: Uint8Array, contexte: Uint8Array, scelle: Uint8Array, morceau: number, taille = 0) => {
    const o = c.ouvertureProgressive(cle, nonce, contexte, taille);
    for (let i = 0; i < scelle.length; i += morceau) o.ajouter(scelle.subarray(i, i + morceau));
    return o.terminer();
  };
  it.each([1, 7, 16, 63, 64, 65, 1000])('ChaCha20-Poly1305 ouvert par morceaux de %i octets', (morceau) => {
    for (const v of vecteurs.aead) {
      expect(versHex(ouvrirParMorceaux(h(v.cle), h(v.nonce), h(v.contexte), h(v.scelle), morceau)!)).toBe(v.clair);
      expect(versHex(ouvrirParMorceaux(h(v.cle), h(v.nonce), h(v.contexte), h(v.scelle), morceau, h(v.scelle).length)!)).toBe(v.clair);
    }
    // Several blocks of keystream, each piece crossing their edges differently.
    const cle = h(vecteurs.protocole.cle_session);
    const nonce = c.nonceCompteur(1, 3);
    const clair = Uint8Array.from({ length: 5000 }, (_, i) => (i * 31) & 255);
    const scelle = c.sceller(cle, nonce, c.utf8('canal'), clair);
    expect(versHex(ouvrirParMorceaux(cle, nonce, c.utf8('canal'), scelle, morceau)!)).toBe(versHex(clair));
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
  it.each([
    ['un octet du texte changé', 3000],
    ['un octet de l\'étiquette changé', 5015],
  ])('par morceaux, %s : rien ne s\'ouvre', (_nom, position) => {
    const scelle = c.sceller(cle, c.nonceCompteur(1, 1), c.utf8('canal'), new Uint8Array(5000).fill(65));
    scelle[position]! ^= 1;
    const o = c.ouvertureProgressive(cle, c.nonceCompteur(1, 1), c.utf8('canal'));
    for (let i = 0; i < scelle.length; i += 700) o.ajouter(scelle.subarray(i, i + 700));
    expect(o.terminer()).toBeNull();
  });
  it('par morceaux, un message coupé : rien ne s\'ouvre', () => {
    const o = c.ouvertureProgressive(cle, c.nonceCompteur(1, 1), c.utf8('canal'));
    o.ajouter(new Uint8Array(10));
    expect(o.terminer()).toBeNull();
  });
  it('un message intact s\'ouvre', () => {
    expect(new TextDecoder().decode(c.ouvrirAleatoire(cle, c.CONTEXTES.canal, boite)!)).toBe('{"ok":true}');
  });
});

// A phone of the tests, in Node: the phones' protocol of the LAN share (web/lan/chiffrement.ts,
// host/lan/README.md) with the same audited libraries as the page, so that tests can join, log
// in and send sealed requests beside the real phone page, open what they recorded, and replay it.
import { pbkdf2Sync, randomBytes } from 'node:crypto';
import { chacha20poly1305 } from '@noble/ciphers/chacha.js';
import { hkdf } from '@noble/hashes/hkdf.js';
import { hmac } from '@noble/hashes/hmac.js';
import { sha256 } from '@noble/hashes/sha2.js';

const utf8 = (texte) => new TextEncoder().encode(texte);
const hex = (octets) => Buffer.from(octets).toString('hex');
const octets = (texte) => new Uint8Array(Buffer.from(texte, 'hex'));
const cle = (ikm, libelle, sel = new Uint8Array(0)) => hkdf(sha256, ikm, sel, utf8(libelle), 32);
const empreinte = (secret, selHex) => pbkdf2Sync(secret, Buffer.from(selHex, 'hex'), 600000, 32, 'sha256').toString('hex');

function nonce(sens, compteur) {
  const n = new Uint8Array(12);
  const vue = new DataView(n.buffer);
  vue.setUint32(0, sens);
  vue.setBigUint64(4, BigInt(compteur));
  return n;
}

function scellerAleatoire(k, contexte, clair) {
  const n = new Uint8Array(randomBytes(12));
  return Buffer.concat([n, chacha20poly1305(k, n, utf8(contexte)).encrypt(clair)]);
}

function ouvrirAleatoire(k, contexte, boite) {
  try {
    return chacha20poly1305(k, boite.subarray(0, 12), utf8(contexte)).decrypt(boite.subarray(12));
  } catch {
    return null;
  }
}

/** An opened answer: the head line (status, tag), then the body as parsed JSON when it is some. */
function lireOuvert(clair) {
  const texte = new TextDecoder().decode(clair);
  const fin = texte.indexOf('\n');
  const tete = JSON.parse(texte.slice(0, fin));
  const corpsTexte = texte.slice(fin + 1);
  const lire = () => {
    try {
      return corpsTexte ? JSON.parse(corpsTexte) : null;
    } catch {
      return corpsTexte;
    }
  };
  return { statut: tete.statut, etag: tete.etag ?? '', corps: lire() };
}

/** The code and secret of an invitation link (its fragment holds the secret). */
export function invitationDuLien(lien) {
  const code = /invite=(\d{6})/.exec(lien)?.[1] ?? '';
  const secret = /#cle=([0-9a-f]{32})$/.exec(lien)?.[1] ?? '';
  return { code, secret };
}

/**
 * Opens one recorded exchange of a session channel with its key: the request (method, path,
 * headers, body) and the answer.
 */
export function ouvrirEchange(cleSessionHex, url, corpsRequete, corpsReponse) {
  const k = octets(cleSessionHex);
  const n = Number(new URL(url, 'http://x').searchParams.get('n'));
  const requete = new TextDecoder().decode(chacha20poly1305(k, nonce(0, n), utf8('canal')).decrypt(new Uint8Array(corpsRequete)));
  const fin = requete.indexOf('\n');
  const reponse = new Uint8Array(corpsReponse);
  const cleReponse = cle(k, 'korvel-lan/reponse', reponse.subarray(0, 16));
  const clair = chacha20poly1305(cleReponse, nonce(1, n), utf8('canal')).decrypt(reponse.subarray(16));
  return { requete: { ...JSON.parse(requete.slice(0, fin)), corps: requete.slice(fin + 1) }, reponse: lireOuvert(clair) };
}

export class TelephoneLan {
  /** `base`: the server's address, e.g. http://127.0.0.1:47820. Every request sent is kept in `envoyees`. */
  constructor(base) {
    this.base = base;
    this.appareil = '';
    this.cleAppareil = null;
    this.jeton = '';
    this.envoyees = [];
  }

  /** The device a phone page joined with (its local storage's `korvel-wifi-device`). */
  adopter({ appareil, cle: cleHex }) {
    this.appareil = appareil;
    this.cleAppareil = octets(cleHex);
    return this;
  }

  async poster(chemin, corps) {
    const init = { method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: corps, signal: AbortSignal.timeout(60_000) };
    this.envoyees.push({ chemin, corps: corps ? Buffer.from(corps) : undefined });
    const r = await fetch(`${this.base}${chemin}`, init);
    const type = r.headers.get('content-type') ?? '';
    const brut = new Uint8Array(await r.arrayBuffer());
    return { statut: r.status, scelle: type.includes('octet-stream'), brut };
  }

  /** Sends again, as recorded, a request this phone sent. */
  async rejouer({ chemin, corps }) {
    const r = await fetch(`${this.base}${chemin}`, {
      method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: corps, signal: AbortSignal.timeout(60_000),
    });
    return { statut: r.status, texte: await r.text() };
  }

  async rejoindre(code, secret) {
    this.appareil = hex(randomBytes(16));
    this.cleAppareil = hkdf(sha256, octets(secret), utf8('korvel-lan/appareil'), utf8(`${code}/${this.appareil}`), 32);
    const k = cle(this.cleAppareil, 'korvel-lan/rejoindre');
    const r = await this.poster(`/api/wifi/rejoindre?code=${code}&appareil=${this.appareil}`, scellerAleatoire(k, 'rejoindre', utf8('{}')));
    return r.scelle ? lireOuvert(ouvrirAleatoire(k, 'rejoindre/reponse', r.brut)) : { statut: r.statut, corps: JSON.parse(new TextDecoder().decode(r.brut)) };
  }

  /**
   * Logs in with the PIN and password (hashed here with the account's salt, as the page does);
   * `nouveau` gives the new ones of a first access.
   */
  async connecter(identifiant, pin, motDePasse, nouveau = null) {
    const kDefi = cle(this.cleAppareil, 'korvel-lan/defi');
    const d = await this.poster(`/api/wifi/defi?appareil=${this.appareil}`);
    if (!d.scelle) return { statut: d.statut, corps: JSON.parse(new TextDecoder().decode(d.brut)) };
    const defi = lireOuvert(ouvrirAleatoire(kDefi, 'defi/reponse', d.brut)).corps;
    const pinHash = empreinte(pin, defi.sel_hex);
    const mdpHash = defi.a_mot_de_passe ? empreinte(motDePasse, defi.sel_hex) : '';
    const cleMac = hkdf(sha256, this.cleAppareil, utf8(`${pinHash}/${mdpHash}`), utf8('korvel-lan/preuve'), 32);
    const corps = {
      identifiant,
      preuve: hex(hmac(sha256, cleMac, utf8(`${defi.defi}/${this.appareil}/${identifiant}`))),
      code_invite: '',
      nouveau_sel_hex: '',
      nouveau_pin_hash_hex: '',
      nouveau_mdp_hash_hex: '',
      device_label: 'Navigateur collaborateur',
    };
    if (nouveau) {
      const sel = hex(randomBytes(16));
      Object.assign(corps, { nouveau_sel_hex: sel, nouveau_pin_hash_hex: empreinte(nouveau.pin, sel), nouveau_mdp_hash_hex: empreinte(nouveau.motDePasse, sel) });
    }
    const sel = octets(defi.defi);
    const kConnexion = cle(this.cleAppareil, 'korvel-lan/connexion', sel);
    const r = await this.poster(`/api/wifi/login?appareil=${this.appareil}&defi=${defi.defi}`, scellerAleatoire(kConnexion, 'connexion', utf8(JSON.stringify(corps))));
    if (!r.scelle) return { statut: r.statut, corps: JSON.parse(new TextDecoder().decode(r.brut)) };
    const ouvert = lireOuvert(ouvrirAleatoire(kConnexion, 'connexion/reponse', r.brut));
    if (ouvert.statut === 200) {
      this.jeton = ouvert.corps.token;
      this.canal = defi.defi;
      this.cleSession = cle(this.cleAppareil, 'korvel-lan/session', sel);
      this.compteur = 0;
    }
    return ouvert;
  }

  /** A request of the session, sealed; answers { statut, etag, corps }, a plain refusal as it came. */
  async requete(methode, chemin, corps = undefined, siAucun = '') {
    const n = ++this.compteur;
    const tete = JSON.stringify({ methode, chemin, jeton: this.jeton, si_aucun: siAucun });
    const clair = utf8(`${tete}\n${corps === undefined ? '' : JSON.stringify(corps)}`);
    const scelle = chacha20poly1305(this.cleSession, nonce(0, n), utf8('canal')).encrypt(clair);
    const r = await this.poster(`/api/wifi/canal?canal=${this.canal}&n=${n}`, scelle);
    if (!r.scelle) return { statut: r.statut, corps: JSON.parse(new TextDecoder().decode(r.brut)) };
    const cleReponse = cle(this.cleSession, 'korvel-lan/reponse', r.brut.subarray(0, 16));
    return lireOuvert(chacha20poly1305(cleReponse, nonce(1, n), utf8('canal')).decrypt(r.brut.subarray(16)));
  }
}

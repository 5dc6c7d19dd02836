// The join screen's logic: the device label, the invitation code check, and the login with its
// first-access personalisation. Every credential is hashed here with the account's salt; over
// plain http on a phone the pure JavaScript derivation does it. The digests never leave the
// phone: the login sends a proof over the server's single-use challenge, and a first access's new
// digests travel sealed.
import { empreinte_pbkdf2, nouveau_sel_hex } from '../security/empreinte';
import { nettoyerIdentifiant } from '../security/roles';
import { depuisHex, preuveConnexion } from './chiffrement';
import { ERREUR_SANS_CLE, ERREURS_ETAPES, type ClientLan, type Reponse } from './client-http';
import type { DemandeConnexion, ReponseRejoindre } from './messages';

export const MESSAGES_REJOINDRE = {
  codeFormat: 'Saisissez le code d\'invitation à 6 chiffres fourni par le Propriétaire.',
  codeRefuse: ERREURS_ETAPES.rejoindre,
  injoignable: "Impossible de joindre l'appareil maître sur le réseau Wi-Fi local.",
  identifiantVide: 'Saisissez votre identifiant collaborateur.',
  pinFormat: 'Saisissez votre code PIN à 6 chiffres.',
  compteIntrouvable: ERREURS_ETAPES.defi,
  premierAccesDetecte:
    'Premier accès détecté : définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.',
  motDePasseVide: 'Saisissez votre mot de passe.',
  nouveauMdpCourt: 'Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.',
  confirmationMdp: 'La confirmation du nouveau mot de passe ne correspond pas.',
  mdpIdentique: 'Choisissez un mot de passe différent du mot de passe initial.',
  nouveauPinFormat: 'Votre nouveau PIN personnel doit comporter exactement 6 chiffres.',
  confirmationPin: 'La confirmation du nouveau PIN ne correspond pas.',
  pinIdentique: 'Choisissez un PIN personnel différent du PIN initial.',
  connexionRefusee: ERREURS_ETAPES.connexion,
  communication: "Erreur de communication avec l'appareil maître sur le Wi-Fi local.",
} as const;

/** The device's name as the owner's device table shows it, from the browser's user agent. */
export function libelleAppareil(agent: string): string {
  const a = agent.toLowerCase();
  if (a.includes('android')) return 'Téléphone / Tablette Android';
  if (a.includes('iphone') || a.includes('ipad') || a.includes('ios')) return 'iPhone / iPad';
  if (a.includes('windows')) return 'Ordinateur Windows';
  if (a.includes('mac')) return 'Ordinateur Mac';
  return 'Navigateur collaborateur';
}

/**
 * The invitation's secret from the link's fragment ("#cle=" and 32 hexadecimal digits), which the
 * browser never sends; "" when the link has none.
 */
export function secretDuLien(fragment: string): string {
  const trouve = /(?:^#|&)cle=([0-9a-fA-F]{32})(?:&|$)/.exec(fragment);
  return trouve ? trouve[1]!.toLowerCase() : '';
}

/** Digits only, at most six: what the code and PIN fields keep of any typed or pasted text. */
export function sixChiffres(texte: string): string {
  return texte.replace(/\D/g, '').slice(0, 6);
}

/** What the invitation step learnt, or what a login challenge told. */
export interface CompteConnu {
  identifiant: string;
  nom: string;
  aMotDePasse: boolean;
  premierAcces: boolean;
  code: string;
}

export type ResultatCode = { ok: true; compte: CompteConnu; message: string } | { ok: false; erreur: string };

/** `secret` is the invitation link's (secretDuLien); without it the phone cannot join. */
export async function validerInvitation(client: ClientLan, saisie: string, secret: string): Promise<ResultatCode> {
  const code = saisie.trim();
  if (!/^\d{6}$/.test(code)) return { ok: false, erreur: MESSAGES_REJOINDRE.codeFormat };
  if (depuisHex(secret)?.length !== 16) return { ok: false, erreur: ERREUR_SANS_CLE };
  let r: Reponse<ReponseRejoindre>;
  try {
    r = await client.rejoindre(code, secret);
  } catch {
    return { ok: false, erreur: MESSAGES_REJOINDRE.injoignable };
  }
  if (!r.ok) return { ok: false, erreur: r.erreur };
  const nom = r.nom_complet || r.identifiant;
  const compte: CompteConnu = {
    identifiant: r.identifiant,
    nom,
    aMotDePasse: r.a_mot_de_passe === true,
    premierAcces: r.premier_acces === true,
    code,
  };
  const message = compte.premierAcces
    ? `Invitation validée pour ${nom}. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.`
    : `Invitation validée pour ${nom}. Saisissez vos identifiants.`;
  return { ok: true, compte, message };
}

export interface SaisieConnexion {
  identifiant: string;
  motDePasse: string;
  pin: string;
  nouveauMotDePasse: string;
  confirmationMotDePasse: string;
  nouveauPin: string;
  confirmationPin: string;
}

export type ResultatConnexion =
  | { etape: 'connecte'; jeton: string; compte: unknown; structure: unknown }
  /** The challenge found a first access: the personalisation block now shows. */
  | { etape: 'premier_acces'; connu: CompteConnu; message: string }
  | { etape: 'erreur'; erreur: string; connu?: CompteConnu };

/** The form's checks, in the order the collaborator reads them; null when all hold. */
export function verifierPersonnalisation(s: SaisieConnexion, connu: Pick<CompteConnu, 'aMotDePasse' | 'premierAcces'>): string | null {
  if (connu.aMotDePasse && s.motDePasse === '') return MESSAGES_REJOINDRE.motDePasseVide;
  if (!connu.premierAcces) return null;
  if (s.nouveauMotDePasse.length < 6) return MESSAGES_REJOINDRE.nouveauMdpCourt;
  if (s.confirmationMotDePasse !== s.nouveauMotDePasse) return MESSAGES_REJOINDRE.confirmationMdp;
  if (connu.aMotDePasse && s.nouveauMotDePasse === s.motDePasse) return MESSAGES_REJOINDRE.mdpIdentique;
  if (!/^\d{6}$/.test(s.nouveauPin)) return MESSAGES_REJOINDRE.nouveauPinFormat;
  if (s.confirmationPin !== s.nouveauPin) return MESSAGES_REJOINDRE.confirmationPin;
  if (s.nouveauPin === s.pin) return MESSAGES_REJOINDRE.pinIdentique;
  return null;
}

/**
 * The login: a fresh challenge (with the account's salt), the checks, the digests (two, or five on
 * a first access), the proof, and the request sealed for that challenge. `connu` is what the
 * invitation step or an earlier challenge learnt.
 */
export async function seConnecter(client: ClientLan, s: SaisieConnexion, connuAvant: CompteConnu | null, appareil: string): Promise<ResultatConnexion> {
  const identifiant = nettoyerIdentifiant(s.identifiant).toLowerCase();
  if (identifiant === '') return { etape: 'erreur', erreur: MESSAGES_REJOINDRE.identifiantVide };
  if (!/^\d{6}$/.test(s.pin)) return { etape: 'erreur', erreur: MESSAGES_REJOINDRE.pinFormat };
  try {
    const r = await client.defi();
    if (!r.ok) return { etape: 'erreur', erreur: r.erreur };
    const sel = r.sel_hex;
    const defi = r.defi;
    const connu: CompteConnu = {
      identifiant,
      nom: connuAvant?.nom ?? identifiant,
      aMotDePasse: r.a_mot_de_passe === true,
      premierAcces: r.premier_acces === true,
      code: connuAvant?.code ?? '',
    };
    if (!connuAvant && connu.premierAcces && (s.nouveauMotDePasse === '' || s.nouveauPin === '')) {
      return { etape: 'premier_acces', connu, message: MESSAGES_REJOINDRE.premierAccesDetecte };
    }
    const erreur = verifierPersonnalisation(s, connu);
    if (erreur) return { etape: 'erreur', erreur, connu };
    const pin = await empreinte_pbkdf2(s.pin, sel);
    const motDePasse = connu.aMotDePasse ? await empreinte_pbkdf2(s.motDePasse, sel) : '';
    const cle = client.cleAppareil();
    if (!cle) return { etape: 'erreur', erreur: ERREUR_SANS_CLE, connu };
    const demande: DemandeConnexion = {
      identifiant,
      preuve: preuveConnexion(cle, pin, motDePasse, defi, client.idAppareil(), identifiant),
      code_invite: connu.code,
      nouveau_sel_hex: '',
      nouveau_pin_hash_hex: '',
      nouveau_mdp_hash_hex: '',
      device_label: appareil,
    };
    if (connu.premierAcces) {
      const nouveauSel = nouveau_sel_hex();
      demande.nouveau_sel_hex = nouveauSel;
      demande.nouveau_pin_hash_hex = await empreinte_pbkdf2(s.nouveauPin, nouveauSel);
      demande.nouveau_mdp_hash_hex = await empreinte_pbkdf2(s.nouveauMotDePasse, nouveauSel);
    }
    const reponse = await client.connecter(defi, demande);
    if (!reponse.ok) return { etape: 'erreur', erreur: reponse.erreur, connu };
    return { etape: 'connecte', jeton: reponse.token, compte: reponse.compte, structure: reponse.structure };
  } catch {
    return { etape: 'erreur', erreur: MESSAGES_REJOINDRE.communication };
  }
}

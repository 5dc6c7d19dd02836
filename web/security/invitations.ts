// Invitations of collaborators: a six-digit code valid 15 minutes, the join link built on it, the
// list kept newest first in the `meta` store (30 entries), the check of a typed code and the
// WhatsApp message that carries it.
import { dansTransaction, requete } from '../core/base';
import { octetsAleatoires, versHex, type PlateformeCrypto } from '../core/crypto';
import { CLES_META, MAGASIN_META } from '../core/magasins';

export type StatutInvitation = 'active' | 'consommee' | 'annulee';

export interface Invitation {
  code: string;
  collaborateur_id: string;
  identifiant: string;
  nom_complet: string;
  telephone_whatsapp: string;
  lien_local: string;
  cree_le: string;
  expire_le: string;
  expire_le_ms: number;
  statut: StatutInvitation;
  /**
   * 128 random bits in hexadecimal, in the link's fragment and its QR code: the phone derives its
   * device key from it and the server checks it, yet it never crosses the Wi-Fi. Absent from
   * invitations issued before it existed, which can no longer be used to join.
   */
  secret_hex?: string;
}

export const CLE_INVITATIONS = CLES_META.invitations;
export const MAX_INVITATIONS = 30;
export const DUREE_INVITATION_MS = 15 * 60 * 1000;
export const CHEMIN_REJOINDRE = '/rejoindre-equipe?invite=';

/**
 * One unsigned 32-bit value from the secure random source, modulo 1 000 000, on six digits.
 * `getRandomValues` exists on every origin, also a phone's plain http page.
 */
export function tirerCode(plateforme?: PlateformeCrypto): string {
  const o = plateforme ? octetsAleatoires(4, plateforme) : octetsAleatoires(4);
  const valeur = ((o[0]! << 24) | (o[1]! << 16) | (o[2]! << 8) | o[3]!) >>> 0;
  return String(valeur % 1_000_000).padStart(6, '0');
}

/**
 * The join link: the base address without trailing slashes, the join path, the code and, after
 * "#", the secret (a fragment is never sent by the browser).
 */
export function lienInvitation(base: string, code: string, secret = ''): string {
  return `${base.replace(/\/+$/, '')}${CHEMIN_REJOINDRE}${code}${secret ? `#cle=${secret}` : ''}`;
}

export interface Invite {
  id: string;
  identifiant: string;
  nom_complet: string;
  telephone_whatsapp?: string | undefined;
}

/** A new active invitation for an account, issued now and expiring 15 minutes later. */
export function emettreInvitation(
  compte: Invite,
  base: string,
  maintenant: Date = new Date(),
  code: string = tirerCode(),
  secret: string = versHex(octetsAleatoires(16)),
): Invitation {
  const emis = maintenant.getTime();
  return {
    code,
    collaborateur_id: compte.id,
    identifiant: compte.identifiant,
    nom_complet: compte.nom_complet,
    telephone_whatsapp: compte.telephone_whatsapp ?? '',
    lien_local: lienInvitation(base, code, secret),
    cree_le: new Date(emis).toISOString(),
    expire_le: new Date(emis + DUREE_INVITATION_MS).toISOString(),
    expire_le_ms: emis + DUREE_INVITATION_MS,
    statut: 'active',
    secret_hex: secret,
  };
}

/** The stored list as read: anything that is not a list is empty, and entries that are not objects are dropped. */
export function listeInvitations(valeur: unknown): Invitation[] {
  if (!Array.isArray(valeur)) return [];
  return valeur.filter((e): e is Invitation => typeof e === 'object' && e !== null && !Array.isArray(e));
}

/** The list with a new invitation at its head, cut to the 30 newest. */
export function ajouterInvitation(liste: readonly Invitation[], invitation: Invitation): Invitation[] {
  return [invitation, ...liste].slice(0, MAX_INVITATIONS);
}

export const MESSAGE_ANNULEE = 'Cette invitation a été annulée.';
export const MESSAGE_CONSOMMEE = 'Cette invitation a déjà été utilisée.';
export const MESSAGE_EXPIREE = 'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.';

/** The expiry instant in milliseconds: `expire_le`, else `expire_le_ms`; NaN when neither reads. */
function expiration(invitation: Invitation): number {
  const ms = Date.parse(String(invitation.expire_le));
  if (Number.isFinite(ms)) return ms;
  return typeof invitation.expire_le_ms === 'number' ? invitation.expire_le_ms : NaN;
}

/**
 * Whether an invitation may still be used now: cancelled, used, then expired, in this order. At
 * the exact expiry instant it is still valid; one without a readable expiry counts as expired.
 */
export function verifierInvitation(invitation: Invitation, maintenant: Date = new Date()): { valide: true } | { valide: false; message: string } {
  if (invitation.statut === 'annulee') return { valide: false, message: MESSAGE_ANNULEE };
  if (invitation.statut === 'consommee') return { valide: false, message: MESSAGE_CONSOMMEE };
  const fin = expiration(invitation);
  if (!(maintenant.getTime() <= fin)) return { valide: false, message: MESSAGE_EXPIREE };
  return { valide: true };
}

/** Hours and minutes of an instant in local time, two digits each. */
export function heureLocale(iso: string): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '--:--';
  return `${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}`;
}

/** The WhatsApp invitation, line by line; the stars are WhatsApp's bold marks and stay as they are. */
export function messageInvitation(nomApplication: string, invitation: Invitation, nomWifi: string, nomProprietaire: string): string {
  const reseau = nomWifi.trim() === '' ? "le réseau Wi-Fi de l'équipe" : nomWifi;
  return [
    "*KORVEL | Invitation à rejoindre l'équipe*",
    '',
    `Bonjour *${invitation.nom_complet}*,`,
    '',
    `Votre accès collaborateur à *${nomApplication}* est prêt.`,
    '',
    "*1. Rejoignez le Wi-Fi de l'équipe*",
    `Connectez votre appareil à ${reseau}. L'appareil maître doit être allumé et le partage local actif.`,
    '',
    '*2. Ouvrez votre invitation*',
    invitation.lien_local,
    `Code d'invitation : *${invitation.code}*`,
    `Valable jusqu'à *${heureLocale(invitation.expire_le)}*, soit 15 minutes après sa génération.`,
    '',
    '*3. Connectez-vous à votre compte*',
    `Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *${invitation.identifiant}*, votre mot de passe et votre PIN personnel à six chiffres.`,
    '',
    `Si votre invitation a expiré, demandez-en une nouvelle à ${nomProprietaire}.`,
  ].join('\n');
}

/** Reads the list inside a transaction that covers `meta`. */
export async function lireInvitationsDansTransaction(tx: IDBTransaction): Promise<Invitation[]> {
  const entree = (await requete(tx.objectStore(MAGASIN_META).get(CLE_INVITATIONS))) as { valeur?: unknown } | undefined;
  return listeInvitations(entree?.valeur);
}

/** Stores the list inside a transaction that covers `meta`. */
export async function ecrireInvitationsDansTransaction(tx: IDBTransaction, liste: readonly Invitation[]): Promise<void> {
  await requete(tx.objectStore(MAGASIN_META).put({ cle: CLE_INVITATIONS, valeur: liste }));
}

export function lireInvitations(): Promise<Invitation[]> {
  return dansTransaction(MAGASIN_META, 'readonly', lireInvitationsDansTransaction);
}

/**
 * The statuses the LAN server set (a code used to join) laid over the stored list. The stored list
 * keeps its entries and order: one issued since the server last heard of it stays, one the
 * server still lists but this device has dropped does not come back, and a status moves only
 * away from "active".
 */
export function statutsDuServeur(locales: readonly Invitation[], serveur: unknown): Invitation[] {
  const recues = new Map(listeInvitations(serveur).map((i) => [i.code, i]));
  return locales.map((locale) => {
    const recue = recues.get(locale.code);
    if (!recue || locale.statut !== 'active' || recue.collaborateur_id !== locale.collaborateur_id) return locale;
    return recue.statut === 'consommee' || recue.statut === 'annulee' ? { ...locale, statut: recue.statut } : locale;
  });
}

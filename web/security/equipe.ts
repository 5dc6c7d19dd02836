// The owner's team operations: creating a collaborator with an invitation, re-inviting, revoking
// or reactivating, and checking an invitation code on this device. Each operation either refuses
// with its message and writes nothing, or writes the account, the invitation list and the
// journal entry in one transaction.
import { dansTransaction, requete } from '../core/base';
import { nouvelUuid } from '../core/crypto';
import { ajouterAuJournal, MAGASIN_JOURNAL } from '../core/journal';
import { MAGASIN_META } from '../core/magasins';
import { lireComptes, MAGASIN_COMPTES } from './comptes';
import { empreinte_pbkdf2, nouveau_sel_hex } from './empreinte';
import {
  ajouterInvitation, ecrireInvitationsDansTransaction, emettreInvitation, lireInvitationsDansTransaction, verifierInvitation,
  type Invitation,
} from './invitations';
import { memeIdentifiant, nettoyerIdentifiant, type Compte } from './roles';

export type RoleCollaborateur = 'gestionnaire' | 'operateur' | 'lecteur';

export const OPTIONS_ROLE: readonly { valeur: RoleCollaborateur; texte: string }[] = [
  { valeur: 'gestionnaire', texte: 'Gestionnaire (écriture + suppression + audit)' },
  { valeur: 'operateur', texte: 'Opérateur (saisie, sans suppression)' },
  { valeur: 'lecteur', texte: 'Lecteur (consultation seule)' },
];

export interface SaisieCollaborateur {
  nomComplet: string;
  identifiant: string;
  motDePasse: string;
  pin: string;
  role: RoleCollaborateur;
  telephone: string;
}

export const MESSAGE_SAISIE_INCOMPLETE =
  "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.";
export const MESSAGE_IDENTIFIANT_EXISTANT = 'Cet identifiant existe déjà sur cet appareil.';
export const MESSAGE_CODE_SIX_CHIFFRES = "Saisissez le code d'invitation à 6 chiffres.";
export const MESSAGE_CODE_INCONNU = 'Aucun code d\'invitation correspondant trouvé sur cet appareil maître.';

const MAGASINS = [MAGASIN_COMPTES, MAGASIN_META, MAGASIN_JOURNAL];

/** The user named in journal entries: the acting account's identifier, or "proprietaire". */
function auteur(identifiant: string | null | undefined): string {
  return identifiant || 'proprietaire';
}

/** The message that refuses a creation, or null. The password counts as typed, blanks included. */
export function verifierSaisie(s: SaisieCollaborateur, comptes: readonly Pick<Compte, 'identifiant'>[]): string | null {
  if (s.nomComplet.trim() === '' || nettoyerIdentifiant(s.identifiant) === '' || s.motDePasse.length < 6 || !/^\d{6}$/.test(s.pin)) {
    return MESSAGE_SAISIE_INCOMPLETE;
  }
  const identifiant = nettoyerIdentifiant(s.identifiant).toLowerCase();
  if (comptes.some((c) => memeIdentifiant(c.identifiant, identifiant))) return MESSAGE_IDENTIFIANT_EXISTANT;
  return null;
}

export type ResultatEquipe<T> = ({ ok: true } & T) | { ok: false; message: string };

/**
 * Creates a collaborator and its first invitation. The checks run before the two hashes (which
 * take a moment) and again inside the writing transaction, so that two quick submissions of the
 * same identifier cannot both be stored.
 */
export async function creerCollaborateur(
  s: SaisieCollaborateur,
  contexte: { auteur: string | null | undefined; base: string; maintenant?: Date },
): Promise<ResultatEquipe<{ compte: Compte; invitation: Invitation; message: string }>> {
  const refus = verifierSaisie(s, await lireComptes());
  if (refus) return { ok: false, message: refus };
  const sel_hex = nouveau_sel_hex();
  const pin_hash_hex = await empreinte_pbkdf2(s.pin, sel_hex);
  const mot_de_passe_hash_hex = await empreinte_pbkdf2(s.motDePasse, sel_hex);
  const maintenant = contexte.maintenant ?? new Date();
  const identifiant = nettoyerIdentifiant(s.identifiant).toLowerCase();
  const compte: Compte = {
    id: nouvelUuid(),
    identifiant,
    nom_affiche: identifiant,
    nom_complet: s.nomComplet.trim(),
    role: s.role,
    sel_hex,
    pin_hash_hex,
    mot_de_passe_hash_hex,
    actif: true,
    premier_acces: true,
    telephone_whatsapp: s.telephone.trim(),
    cree_le: maintenant.toISOString(),
  };
  const invitation = emettreInvitation(compte, contexte.base, maintenant);
  return dansTransaction(MAGASINS, 'readwrite', async (tx) => {
    const magasin = tx.objectStore(MAGASIN_COMPTES);
    const existants = (await requete(magasin.getAll())) as Compte[];
    if (existants.some((c) => memeIdentifiant(c.identifiant, identifiant))) return { ok: false as const, message: MESSAGE_IDENTIFIANT_EXISTANT };
    await requete(magasin.add(compte));
    await ecrireInvitationsDansTransaction(tx, ajouterInvitation(await lireInvitationsDansTransaction(tx), invitation));
    await ajouterAuJournal(tx, auteur(contexte.auteur), 'AJOUT_COLLABORATEUR', identifiant, s.role);
    return {
      ok: true as const,
      compte,
      invitation,
      message: `Collaborateur créé (premier accès protégé). Invitation ${invitation.code} valable 15 minutes prête.`,
    };
  });
}

/** A new invitation for an active collaborator, with its stored number; earlier ones stay as they are. */
export async function reinviter(compte: Compte, base: string, maintenant: Date = new Date()): Promise<{ invitation: Invitation; message: string }> {
  const invitation = emettreInvitation(compte, base, maintenant);
  await dansTransaction(MAGASIN_META, 'readwrite', async (tx) => {
    await ecrireInvitationsDansTransaction(tx, ajouterInvitation(await lireInvitationsDansTransaction(tx), invitation));
  });
  return { invitation, message: `Nouvelle invitation 15 minutes générée pour ${compte.nom_complet} : code ${invitation.code}.` };
}

/** Revokes an active collaborator or reactivates a revoked one; the owner is never touched. */
export async function basculerAcces(compte: Compte, acteur: string | null | undefined): Promise<ResultatEquipe<{ compte: Compte; message: string }>> {
  if (compte.role === 'proprietaire') return { ok: false, message: "Le compte Propriétaire ne peut pas être révoqué." };
  return dansTransaction([MAGASIN_COMPTES, MAGASIN_JOURNAL], 'readwrite', async (tx) => {
    const magasin = tx.objectStore(MAGASIN_COMPTES);
    const stocke = (await requete(magasin.get(compte.id))) as Compte | undefined;
    if (!stocke || stocke.role === 'proprietaire') return { ok: false as const, message: 'Compte introuvable sur cet appareil.' };
    const modifie: Compte = { ...stocke, actif: !stocke.actif };
    await requete(magasin.put(modifie));
    await ajouterAuJournal(tx, auteur(acteur), modifie.actif ? 'REACTIVATION_COLLAB' : 'REVOCATION_COLLAB', modifie.identifiant, String(modifie.role));
    const message = modifie.actif ? `Compte ${modifie.identifiant} réactivé.` : `Accès de ${modifie.identifiant} révoqué immédiatement.`;
    return { ok: true as const, compte: modifie, message };
  });
}

/** Digits only, at most six: what the code field keeps of any typed or pasted text. */
export function chiffresCode(texte: string): string {
  return texte.replace(/\D/g, '').slice(0, 6);
}

/** Checks a typed code against the stored list; a valid one is marked used and journaled. */
export function validerCode(saisie: string, maintenant: Date = new Date()): Promise<ResultatEquipe<{ message: string }>> {
  const code = saisie.trim();
  if (!/^\d{6}$/.test(code)) return Promise.resolve({ ok: false, message: MESSAGE_CODE_SIX_CHIFFRES });
  return dansTransaction([MAGASIN_META, MAGASIN_JOURNAL], 'readwrite', async (tx) => {
    const liste = await lireInvitationsDansTransaction(tx);
    // The list is kept newest first, so the first match is the newest one.
    const rang = liste.findIndex((i) => i.code === code);
    const invitation = liste[rang];
    if (!invitation) return { ok: false as const, message: MESSAGE_CODE_INCONNU };
    const verification = verifierInvitation(invitation, maintenant);
    if (!verification.valide) return { ok: false as const, message: verification.message };
    const nouvelle = liste.map((i, n) => (n === rang ? { ...i, statut: 'consommee' as const } : i));
    await ecrireInvitationsDansTransaction(tx, nouvelle);
    await ajouterAuJournal(tx, String(invitation.identifiant), 'INVITATION_VALIDEE', code, '15min_ok');
    return {
      ok: true as const,
      message: `Invitation ${code} vérifiée et validée pour ${invitation.nom_complet} (${invitation.identifiant}). Ce collaborateur peut se connecter.`,
    };
  });
}

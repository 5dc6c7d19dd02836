// Accounts of the `comptes` table, the four roles and what each one may do. Every screen that
// hides or refuses an action by role reads the permission set from here.

export type Role = 'proprietaire' | 'gestionnaire' | 'operateur' | 'lecteur';

export interface Compte {
  id: string;
  identifiant: string;
  nom_affiche: string;
  nom_complet: string;
  role: string;
  sel_hex: string;
  pin_hash_hex: string;
  mot_de_passe_hash_hex?: string;
  actif: boolean;
  premier_acces?: boolean;
  telephone_whatsapp?: string;
  cree_le: string;
}

export interface Permissions {
  peutEcrire: boolean;
  peutSupprimer: boolean;
  peutGererEquipe: boolean;
  peutGererParametres: boolean;
  peutVoirAudit: boolean;
  /** Records tenants' payments; a payment so recorded waits "À vérifier" unless they may also manage rents. */
  peutEncaisser: boolean;
  /** Edits leases, validates and cancels payments. */
  peutGererLoyers: boolean;
}

const AUCUNE: Permissions = Object.freeze({
  peutEcrire: false,
  peutSupprimer: false,
  peutGererEquipe: false,
  peutGererParametres: false,
  peutVoirAudit: false,
  peutEncaisser: false,
  peutGererLoyers: false,
});

const ROLES: Readonly<Record<Role, { libelle: string; permissions: Permissions }>> = Object.freeze({
  proprietaire: {
    libelle: 'Propriétaire',
    permissions: Object.freeze({ peutEcrire: true, peutSupprimer: true, peutGererEquipe: true, peutGererParametres: true, peutVoirAudit: true, peutEncaisser: true, peutGererLoyers: true }),
  },
  gestionnaire: {
    libelle: 'Gestionnaire',
    permissions: Object.freeze({ peutEcrire: true, peutSupprimer: true, peutGererEquipe: false, peutGererParametres: false, peutVoirAudit: true, peutEncaisser: true, peutGererLoyers: true }),
  },
  operateur: {
    libelle: 'Opérateur',
    permissions: Object.freeze({ ...AUCUNE, peutEcrire: true, peutEncaisser: true }),
  },
  lecteur: { libelle: 'Lecteur', permissions: AUCUNE },
});

function roleConnu(role: unknown): Role {
  return typeof role === 'string' && Object.prototype.hasOwnProperty.call(ROLES, role) ? (role as Role) : 'lecteur';
}

/** The permission set of a role; anything unknown or missing has none. */
export function permissionsDuRole(role: unknown): Permissions {
  return ROLES[roleConnu(role)].permissions;
}

/** The label of a role; anything unknown reads "Lecteur". */
export function libelleRole(role: unknown): string {
  return ROLES[roleConnu(role)].libelle;
}

/**
 * An identifier as typed, without control and invisible formatting characters (direction marks,
 * zero-width spaces) and blanks around it: they cannot be told apart on screen, so an account
 * named with them could never be typed again, or would pass for another in the journal.
 */
export function nettoyerIdentifiant(saisie: string): string {
  return saisie.replace(/[\p{Cc}\p{Cf}]/gu, '').trim();
}

/** Identifiers are compared lower-cased on both sides. */
export function memeIdentifiant(a: unknown, b: unknown): boolean {
  return String(a ?? '').toLowerCase() === String(b ?? '').toLowerCase();
}

export function trouverCompte(comptes: readonly Compte[], identifiant: string): Compte | undefined {
  return comptes.find((c) => memeIdentifiant(c.identifiant, identifiant));
}

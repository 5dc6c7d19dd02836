// The local lock: the start-up decision, the unlock check with its five refusals, the PIN status
// line, and the inactivity and background watch.
import { empreinte_pbkdf2 } from './empreinte';
import { memeIdentifiant, nettoyerIdentifiant, type Compte } from './roles';

export const LIMITE_INACTIVITE_MS = 900000;
export const LIMITE_INACTIVITE_SECONDAIRE_MS = 300000;
export const PERIODE_VERIFICATION_MS = 15000;

export const RAISON_DEMARRAGE = 'Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.';
export const RAISON_MANUELLE = 'Session verrouillée manuellement.';
export const RAISON_INACTIVITE = "Verrouillage automatique après 15 minutes d'inactivité.";
export const RAISON_ARRIERE_PLAN = 'Verrouillage automatique après 15 minutes en arrière-plan.';
export const RAISON_INACTIVITE_SECONDAIRE = "Session Wi-Fi expirée après 5 minutes d'inactivité.";
export const RAISON_ARRIERE_PLAN_SECONDAIRE = "Session Wi-Fi fermée après 5 minutes d'inactivité.";
export const SOUS_TITRE_SANS_RAISON = 'Session verrouillée — Déverrouillage local par PIN';

export const ERREUR_IDENTIFIANT_VIDE = 'Sélectionnez ou saisissez votre identifiant.';
export const ERREUR_PIN_FORMAT = 'Saisissez votre code PIN personnel à 6 chiffres.';
export const ERREUR_INTROUVABLE = 'Identifiant introuvable sur cet appareil.';
export const ERREUR_REVOQUE = 'Ce compte a été révoqué par le Propriétaire.';
export const ERREUR_PIN_INCORRECT = 'Code PIN incorrect. Veuillez réessayer.';

export type Demarrage =
  | { ecran: 'initialisation' }
  | { ecran: 'coquille'; compte: Compte }
  | { ecran: 'verrou'; compte: Compte; raison: string };

/** What start-up shows on the principal device, from all accounts and the session marker. */
export function decisionDemarrage(comptes: readonly Compte[], marqueur: string | null): Demarrage {
  const premier = comptes[0];
  if (!premier) return { ecran: 'initialisation' };
  const marque = marqueur ? comptes.find((c) => c.id === marqueur) : undefined;
  if (marque && marque.actif === true) return { ecran: 'coquille', compte: marque };
  return { ecran: 'verrou', compte: premier, raison: RAISON_DEMARRAGE };
}

export const comptesActifs = (comptes: readonly Compte[]) => comptes.filter((c) => c.actif === true);

/** The identifier the lock screen starts with: first active account, else first account. */
export function identifiantInitial(comptes: readonly Compte[]): string {
  return (comptesActifs(comptes)[0] ?? comptes[0])?.identifiant ?? '';
}

export function statutPin(chiffres: number, occupe: boolean): string {
  if (occupe) return 'Vérification sécurisée…';
  if (chiffres <= 0) return 'Saisissez vos 6 chiffres';
  if (chiffres >= 6) return 'PIN complet — prêt à déverrouiller';
  return `${chiffres} / 6 chiffres saisis`;
}

export type ResultatDeverrouillage = { ok: true; compte: Compte } | { ok: false; message: string; viderPin: boolean };

/**
 * The unlock check. `avantDerivation` runs once the cheap checks have passed, just before the
 * costly derivation, so the screen can show its busy state only then.
 */
export async function verifierDeverrouillage(
  comptes: readonly Compte[],
  saisie: string,
  pin: string,
  avantDerivation: () => void = () => {},
  deriver: (pin: string, sel: string) => Promise<string> = (p, s) => empreinte_pbkdf2(p, s),
): Promise<ResultatDeverrouillage> {
  const identifiant = nettoyerIdentifiant(saisie).toLowerCase();
  if (identifiant === '') return { ok: false, message: ERREUR_IDENTIFIANT_VIDE, viderPin: false };
  if (!/^\d{6}$/.test(pin)) return { ok: false, message: ERREUR_PIN_FORMAT, viderPin: false };
  const compte = comptes.find((c) => memeIdentifiant(c.identifiant, identifiant));
  if (!compte) return { ok: false, message: ERREUR_INTROUVABLE, viderPin: false };
  if (compte.actif !== true) return { ok: false, message: ERREUR_REVOQUE, viderPin: false };
  avantDerivation();
  const empreinte = await deriver(pin, compte.sel_hex);
  if (empreinte !== compte.pin_hash_hex) return { ok: false, message: ERREUR_PIN_INCORRECT, viderPin: true };
  return { ok: true, compte };
}

/**
 * The inactivity and background watch, over an injectable clock. The owner calls `activite` on
 * every input, `verifier` every period, and `masquee`/`visible` on visibility changes; each
 * returns the lock reason when the limit has been reached.
 */
export class SurveillanceInactivite {
  private derniereActivite: number;
  private masqueeDepuis: number | null = null;

  constructor(
    private readonly maintenant: () => number = Date.now,
    private readonly limite: number = LIMITE_INACTIVITE_MS,
    private readonly raisons: { inactivite: string; arrierePlan: string } = { inactivite: RAISON_INACTIVITE, arrierePlan: RAISON_ARRIERE_PLAN },
  ) {
    this.derniereActivite = maintenant();
  }

  activite(): void {
    this.derniereActivite = this.maintenant();
  }

  verifier(): string | null {
    return this.maintenant() - this.derniereActivite >= this.limite ? this.raisons.inactivite : null;
  }

  masquee(): void {
    this.masqueeDepuis = this.maintenant();
  }

  visible(): string | null {
    const depuis = this.masqueeDepuis;
    this.masqueeDepuis = null;
    return depuis !== null && this.maintenant() - depuis >= this.limite ? this.raisons.arrierePlan : null;
  }
}

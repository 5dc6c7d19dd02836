// The native bridge: the only way from the web application to the host. The host injects
// `window.korvelNatif.invoke(commande, arguments)` into the pages of its own origin; everywhere
// else (a phone on the LAN share, a plain browser) it is absent and the application runs as an
// ordinary web page.

/** Argument object of each native command, with the keys the host expects. */
export interface ArgumentsCommandes {
  enregistrer_fichier_local: { dossierApp: string; nomFichier: string; contenuBase64: string; ouvrirApres: boolean };
  ouvrir_url_externe: { url: string };
  preparer_impression: { orientation: 'portrait' | 'landscape' };
  demarrer_serveur_wifi: { port: number; snapshotJson: string };
  arreter_serveur_wifi: Record<string, never>;
  etat_serveur_wifi: Record<string, never>;
  maj_snapshot_wifi: { snapshotJson: string };
  maj_partielle_snapshot_wifi: { base: string; changementsJson: string };
  tirer_mutations_wifi: Record<string, never>;
  revoquer_session_wifi: { token: string };
}

export type NomCommande = keyof ArgumentsCommandes;

/** What the host injects: results are texts (paths or JSON) or null. */
export interface PontNatif {
  invoke(commande: string, args: Record<string, unknown>): Promise<string | null>;
}

declare global {
  interface Window {
    korvelNatif?: PontNatif;
  }
}

export function pontNatif(fenetre: { korvelNatif?: unknown } = globalThis as { korvelNatif?: unknown }): PontNatif | null {
  const pont = fenetre.korvelNatif as Partial<PontNatif> | undefined;
  return pont && typeof pont.invoke === 'function' ? (pont as PontNatif) : null;
}

/** True exactly when the application runs inside the desktop host. */
export function estDansHote(): boolean {
  return pontNatif() !== null;
}

/**
 * Calls a native command. Rejects with an Error whose message is the host's French text, so
 * screens can put it inside their own sentence.
 */
export async function invoquer<C extends NomCommande>(commande: C, args: ArgumentsCommandes[C]): Promise<string | null> {
  const pont = pontNatif();
  if (!pont) throw new Error('Fonction native indisponible hors de l\'application de bureau.');
  try {
    return await pont.invoke(commande, args as Record<string, unknown>);
  } catch (erreur) {
    throw new Error(messageErreur(erreur), { cause: erreur });
  }
}

export function messageErreur(erreur: unknown): string {
  if (erreur instanceof Error) return erreur.message;
  if (typeof erreur === 'string') return erreur;
  return String(erreur);
}

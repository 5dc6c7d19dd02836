// What the team screen and the other screens ask of the LAN share after a local change. Nothing
// happens while the share is off.
import { abonnerPilote, cycleTirage, initialiserPilote, publierMaintenant, statutLan } from './pilote';

/**
 * Hands the LAN server a fresh snapshot once local writes are stored; with `puisTirer`, runs a
 * pull cycle right after (a revocation must reach the server at once).
 */
export function publierInstantane(options: { puisTirer?: boolean } = {}): Promise<void> {
  return publierMaintenant(options);
}

/** After a change on a module screen or of the settings: one pull cycle at once. */
export function demanderCycle(): void {
  void cycleTirage();
}

/** At start-up on the principal device: the share may still run from before a reload. */
export function initialiserPartage(): Promise<void> {
  return initialiserPilote();
}

/** Records a pull brought in: the dashboard recounts. */
export function abonnerDonneesTirees(abonne: () => void): () => void {
  return abonnerPilote('donnees', abonne);
}

/** Accounts a pull changed (a collaborator's first access): the team screen reloads its table. */
export function abonnerComptesTires(abonne: () => void): () => void {
  return abonnerPilote('comptes', abonne);
}

/**
 * The address invitation links are built on: the LAN server's while the share runs, else the
 * page's own origin. Custom schemes have an opaque origin ("null"), so the scheme and host are
 * used there instead.
 */
export function adresseBaseInvitations(lieu: Pick<Location, 'origin' | 'protocol' | 'host'> | undefined = globalThis.location): string {
  const s = statutLan();
  if (s.actif && s.url_base !== '') return s.url_base;
  if (!lieu) return '';
  return lieu.origin && lieu.origin !== 'null' ? lieu.origin : `${lieu.protocol}//${lieu.host}`;
}

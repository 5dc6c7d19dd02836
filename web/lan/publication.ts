// What the team screen asks of the LAN share after a change of accounts or invitations. The
// principal-side driver fills these in; until it exists the share is never running, so there is
// nothing to publish and invitation links are built on the page's own address.

/**
 * Hands the LAN server a fresh snapshot once local writes are stored; with `puisTirer`, runs a
 * pull cycle right after (a revocation must reach the server at once). Does nothing while the
 * share is off.
 */
export async function publierInstantane(_options: { puisTirer?: boolean } = {}): Promise<void> {
  // The share cannot be started yet: nothing to publish.
}

/**
 * The address invitation links are built on: the LAN server's while the share runs, else the
 * page's own origin. Custom schemes have an opaque origin ("null"), so the scheme and host are
 * used there instead.
 */
export function adresseBaseInvitations(lieu: Pick<Location, 'origin' | 'protocol' | 'host'> | undefined = globalThis.location): string {
  if (!lieu) return '';
  return lieu.origin && lieu.origin !== 'null' ? lieu.origin : `${lieu.protocol}//${lieu.host}`;
}

// The invitation on display on the team screen. It lives in memory only, so it survives leaving
// and reopening the screen but not a reload; starting the LAN share rewrites its link on the
// server's address (the stored copy keeps the link it was issued with).
import { lienInvitation, type Invitation } from './invitations';

let affichee: Invitation | null = null;
const abonnes = new Set<() => void>();

export function invitationAffichee(): Invitation | null {
  return affichee;
}

export function afficherInvitation(invitation: Invitation | null): void {
  affichee = invitation;
  for (const abonne of abonnes) abonne();
}

/** Rebuilds the displayed link on a new base address; nothing happens without one. */
export function reconstruireLienAffiche(urlBase: string): void {
  if (affichee && urlBase !== '') afficherInvitation({ ...affichee, lien_local: lienInvitation(urlBase, affichee.code, affichee.secret_hex) });
}

export function abonnerInvitationAffichee(abonne: () => void): () => void {
  abonnes.add(abonne);
  return () => abonnes.delete(abonne);
}

import { describe, expect, it } from 'vitest';
import { abonnerInvitationAffichee, afficherInvitation, invitationAffichee, reconstruireLienAffiche } from './invitation-affichee';
import { emettreInvitation } from './invitations';

describe('invitation affichée', () => {
  it('prévient ses abonnés, et reconstruit son lien sur une nouvelle adresse seulement', () => {
    let appels = 0;
    const desabonner = abonnerInvitationAffichee(() => appels++);
    reconstruireLienAffiche('http://10.0.0.5:47820');
    expect(invitationAffichee()).toBeNull();
    const invitation = emettreInvitation({ id: 'c1', identifiant: 'jean.m', nom_complet: 'Jean' }, 'korvel://app', new Date(), '012345');
    afficherInvitation(invitation);
    reconstruireLienAffiche('');
    expect(invitationAffichee()?.lien_local).toBe(`korvel://app/rejoindre-equipe?invite=012345#cle=${invitation.secret_hex}`);
    reconstruireLienAffiche('http://10.0.0.5:47820/');
    expect(invitationAffichee()).toEqual({ ...invitation, lien_local: `http://10.0.0.5:47820/rejoindre-equipe?invite=012345#cle=${invitation.secret_hex}` });
    expect(appels).toBe(2);
    desabonner();
    afficherInvitation(null);
    expect(appels).toBe(2);
  });
});

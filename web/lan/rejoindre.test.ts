import { describe, expect, it } from 'vitest';
import { ClientLan, ERREUR_SANS_CLE, type Recuperer } from './client-http';
import { secretDuLien, seConnecter, validerInvitation } from './rejoindre';

const SECRET = '00112233445566778899aabbccddeeff';

describe('la clé de l’invitation', () => {
  it.each([
    [`#cle=${SECRET}`, SECRET],
    [`#cle=${SECRET.toUpperCase()}`, SECRET],
    [`#x=1&cle=${SECRET}`, SECRET],
    ['', ''],
    ['#cle=123', ''],
    [`#cle=${SECRET}00`, ''],
  ])('fragment %j → %j', (fragment, attendu) => {
    expect(secretDuLien(fragment)).toBe(attendu);
  });

  it('sans clé, rien ne part et le téléphone demande une nouvelle invitation', async () => {
    const envois: string[] = [];
    const recuperer: Recuperer = (url) => {
      envois.push(url);
      return Promise.resolve(new Response('{}'));
    };
    const client = new ClientLan(recuperer, null, null);
    expect(await validerInvitation(client, '123456', '')).toEqual({ ok: false, erreur: ERREUR_SANS_CLE });
    const saisie = { identifiant: 'awa', motDePasse: 'x', pin: '123456', nouveauMotDePasse: '', confirmationMotDePasse: '', nouveauPin: '', confirmationPin: '' };
    expect(await seConnecter(client, saisie, null, 'Téléphone')).toEqual({ etape: 'erreur', erreur: ERREUR_SANS_CLE });
    expect(envois).toEqual([]);
  });
});

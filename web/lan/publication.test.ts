import { describe, expect, it } from 'vitest';
import { adresseBaseInvitations, publierInstantane } from './publication';

describe('publication', () => {
  it.each([
    ['origine http', { origin: 'http://127.0.0.1:47830', protocol: 'http:', host: '127.0.0.1:47830' }, 'http://127.0.0.1:47830'],
    ['schéma propre, origine opaque', { origin: 'null', protocol: 'korvel:', host: 'app' }, 'korvel://app'],
    ['sans page', undefined, ''],
  ])('adresse de base : %s', (_cas, lieu, attendu) => {
    expect(adresseBaseInvitations(lieu)).toBe(attendu);
  });

  it('ne publie rien tant que le partage ne peut pas démarrer', async () => {
    await expect(publierInstantane({ puisTirer: true })).resolves.toBeUndefined();
  });
});

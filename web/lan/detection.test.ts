import { describe, expect, it } from 'vitest';
import { detecterSecondaire, type EnvironnementDetection } from './detection';

const JSON_PRINCIPAL = { mode_principal: true, app_nom: 'KORVEL', app_version: '1.2.0', structure_nom: 'Agence Lagune', revision: 3 };
type Reponse = 'reseau' | { ok: boolean; type: string; corps: unknown };

function env(adresse: string, marqueurHote: boolean, pontNatif: boolean, reponse: Reponse, appels: string[] = []): EnvironnementDetection {
  return {
    adresse,
    marqueurHote,
    pontNatif,
    info: async () => {
      appels.push('info');
      if (reponse === 'reseau') throw new TypeError('Failed to fetch');
      return { ok: reponse.ok, typeContenu: reponse.type, corps: async () => reponse.corps };
    },
  };
}
const json = (corps: unknown, ok = true) => ({ ok, type: 'application/json; charset=utf-8', corps });

describe('détection de l’appareil secondaire', () => {
  it.each([
    ['fenêtre de bureau', 'korvel://app/index.html', true, true, json(JSON_PRINCIPAL), false, 0],
    ['page sans marqueur', 'http://127.0.0.1:5000/', false, false, json(JSON_PRINCIPAL), false, 0],
    ['marqueur et serveur principal', 'http://192.168.1.20:47820/', true, false, json(JSON_PRINCIPAL), true, 1],
    ['marqueur, corps sans mode principal', 'http://192.168.1.20:47820/', true, false, json({ ok: true }), false, 1],
    ['marqueur, réponse HTML', 'http://192.168.1.20:47820/', true, false, { ok: true, type: 'text/html', corps: null }, false, 1],
    ['lien d’invitation, serveur en erreur', 'http://192.168.1.20:47820/rejoindre-equipe?invite=123456', false, false, json(null, false), true, 1],
    ['lien d’invitation, réseau coupé', 'http://192.168.1.20:47820/?invite=%20123456%20', false, false, 'reseau', true, 1],
    ['lien d’invitation, réponse HTML', 'http://192.168.1.20:47820/rejoindre-equipe', false, false, { ok: true, type: 'text/html', corps: null }, false, 1],
    ['lien d’invitation dans la fenêtre', 'korvel://app/rejoindre-equipe?invite=1', false, true, 'reseau', true, 1],
  ] as const)('%s', async (_cas, adresse, marqueur, pont, reponse, secondaire, nbAppels) => {
    const appels: string[] = [];
    const d = await detecterSecondaire(env(adresse, marqueur, pont, reponse as Reponse, appels));
    expect(d.secondaire).toBe(secondaire);
    expect(appels).toHaveLength(nbAppels);
  });

  it('garde l’invitation et les informations du serveur', async () => {
    const d = await detecterSecondaire(env('http://10.0.0.2:47820/rejoindre-equipe?invite=%20654321%20', true, false, json(JSON_PRINCIPAL)));
    expect(d).toEqual({ secondaire: true, invite: '654321', info: { app_nom: 'KORVEL', app_version: '1.2.0', structure_nom: 'Agence Lagune', revision: 3 } });
  });
});

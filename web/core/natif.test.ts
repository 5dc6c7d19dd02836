import { afterEach, describe, expect, it } from 'vitest';
import { estDansHote, invoquer, pontNatif } from './natif';

const global = globalThis as { korvelNatif?: unknown };

describe('pont natif', () => {
  afterEach(() => {
    delete global.korvelNatif;
  });

  it.each([
    ['absent', undefined, false],
    ['sans fonction invoke', { invoke: 'non' }, false],
    ['objet quelconque', {}, false],
    ['présent', { invoke: async () => null }, true],
  ])('détection : %s', (_cas, valeur, attendu) => {
    if (valeur !== undefined) global.korvelNatif = valeur;
    expect(pontNatif() !== null).toBe(attendu);
    expect(estDansHote()).toBe(attendu);
  });

  it("rend le résultat de l'hôte et rejette avec son texte français", async () => {
    const appels: unknown[] = [];
    global.korvelNatif = {
      invoke: async (commande: string, args: unknown) => {
        appels.push([commande, args]);
        if (commande === 'ouvrir_url_externe') throw 'Seuls les liens WhatsApp peuvent être ouverts.';
        return '{"actif":false}';
      },
    };
    await expect(invoquer('etat_serveur_wifi', {})).resolves.toBe('{"actif":false}');
    await expect(invoquer('ouvrir_url_externe', { url: 'https://exemple.test' })).rejects.toThrow(
      'Seuls les liens WhatsApp peuvent être ouverts.',
    );
    expect(appels).toEqual([
      ['etat_serveur_wifi', {}],
      ['ouvrir_url_externe', { url: 'https://exemple.test' }],
    ]);
  });

  it("rejette hors de l'application de bureau", async () => {
    await expect(invoquer('etat_serveur_wifi', {})).rejects.toThrow(/hors de l'application de bureau/);
  });
});

import { afterEach, describe, expect, it } from 'vitest';
import type { DefinitionModule } from '../core/definition';
import { encoderMessage, lienWhatsApp, MESSAGE_WHATSAPP_OUVERT, ouvrirWhatsApp, recapitulatifWhatsApp } from './whatsapp';

describe('lien WhatsApp', () => {
  it.each([
    ['plus, blancs et points réduits aux chiffres', '+242 06.123 45', 'Bonjour', 'https://wa.me/2420612345?text=Bonjour'],
    ['aucun chiffre : pas de destinataire', '+ . -', 'Bonjour', 'https://wa.me/?text=Bonjour'],
    ['numéro absent : pas de destinataire', undefined, 'Bonjour', 'https://wa.me/?text=Bonjour'],
    ['numéro vide', '', 'a b', 'https://wa.me/?text=a%20b'],
    ['accents et tiret cadratin en UTF-8', '242', 'Équipe — à', 'https://wa.me/242?text=%C3%89quipe%20%E2%80%94%20%C3%A0'],
    ['seul l’ensemble non échappé reste nu', '1', "aZ09-_.!~*'()", "https://wa.me/1?text=aZ09-_.!~*'()"],
    ['le reste est échappé', '1', '*gras*\n?&=#+/:%', 'https://wa.me/1?text=*gras*%0A%3F%26%3D%23%2B%2F%3A%25'],
  ])('%s', (_cas, numero, message, attendu) => {
    expect(lienWhatsApp(message, numero)).toBe(attendu);
  });

  it('encode comme encodeURIComponent, et une moitié d’émoji sans lever', () => {
    const texte = 'Loyer : 150 000 FCFA — reçu n°12 (payé) 😀';
    expect(encoderMessage(texte)).toBe(encodeURIComponent(texte));
    expect(encoderMessage('a\uD83D')).toBe('a%EF%BF%BD');
  });
});

describe('ouverture', () => {
  const global = globalThis as { korvelNatif?: unknown };
  afterEach(() => delete global.korvelNatif);

  it("passe par l'hôte quand il existe, sinon par une nouvelle fenêtre ; ne signale jamais d'échec", async () => {
    const ouvertes: string[] = [];
    const fenetre = (url: string) => ouvertes.push(url);
    const sansHote = await ouvrirWhatsApp('Salut', '+242 01', fenetre);
    expect(sansHote).toEqual({ ok: true, url: 'https://wa.me/24201?text=Salut', message: MESSAGE_WHATSAPP_OUVERT });
    expect(ouvertes).toEqual(['https://wa.me/24201?text=Salut']);

    const appels: unknown[] = [];
    global.korvelNatif = { invoke: async (commande: string, args: unknown) => (appels.push([commande, args]), null) };
    await ouvrirWhatsApp('Salut', '', fenetre);
    expect(appels).toEqual([['ouvrir_url_externe', { url: 'https://wa.me/?text=Salut' }]]);
    expect(ouvertes).toHaveLength(1);

    global.korvelNatif = { invoke: async () => Promise.reject(new Error('refus')) };
    expect((await ouvrirWhatsApp('Re', '7', fenetre)).ok).toBe(true);
    expect(ouvertes).toEqual(['https://wa.me/24201?text=Salut', 'https://wa.me/7?text=Re']);

    const bloquee = () => {
      throw new Error('bloquée');
    };
    expect((await ouvrirWhatsApp('Re', '7', bloquee)).ok).toBe(true);
  });
});

describe('récapitulatif', () => {
  const definition = {
    objetCentral: 'Dossier immo',
    champs: [
      { cle: 'numero', libelle: 'N° dossier', type: 'texte' },
      { cle: 'vide', libelle: 'Vide', type: 'texte' },
      { cle: 'blanc', libelle: 'Blanc', type: 'textarea' },
      { cle: 'loyer', libelle: 'Loyer mensuel', type: 'montant' },
      { cle: 'reste_du', libelle: 'Reste dû', type: 'calcule' },
      { cle: 'nb_pieces', libelle: 'Pièces', type: 'entier' },
      { cle: 'absent', libelle: 'Absent', type: 'montant' },
      { cle: 'note', libelle: 'Note', type: 'texte' },
    ],
  } as unknown as DefinitionModule;

  it.each([
    [
      'champs vides et blancs omis, 0 gardé, montants dans la devise',
      { numero: 'LOC-001', vide: '', blanc: '  \n ', loyer: 150000, reste_du: 0, nb_pieces: 0, absent: null, note: 'Près du marché' },
      'FCFA',
      ['*Agence Soleil — Dossier immo*', '- N° dossier : LOC-001', '- Loyer mensuel : 150\u00a0000 FCFA', '- Reste dû : 0 FCFA', '- Pièces : 0', '- Note : Près du marché'],
    ],
    ['devise de l’organisme', { loyer: '2500' }, 'CDF', ['*Agence Soleil — Dossier immo*', '- Loyer mensuel : 2\u00a0500 CDF']],
    ['fiche sans valeur', {}, 'FCFA', ['*Agence Soleil — Dossier immo*']],
  ])('%s', (_cas, enregistrement, devise, lignes) => {
    expect(recapitulatifWhatsApp(definition, enregistrement, { nomOrganisme: 'Agence Soleil', devise })).toBe(lignes.join('\n'));
  });
});

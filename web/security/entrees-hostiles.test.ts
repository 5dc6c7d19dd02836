// Hostile identifiers and PINs at the owner initialisation, the collaborator creation and the
// unlock: each is refused with the screen's own message, or accepted without its invisible
// characters, and nothing is written for a refusal.
import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it } from 'vitest';
import { utiliserFabrique } from '../core/base';
import { structureParDefaut } from '../core/parametres';
import { lireComptes } from './comptes';
import { MESSAGE_SAISIE_INCOMPLETE, verifierSaisie } from './equipe';
import { creerProprietaire, MESSAGE_IDENTIFIANT_OBLIGATOIRE, MESSAGE_PIN_SIX_CHIFFRES, verifierSoumission } from './initialisation';
import { nettoyerIdentifiant } from './roles';
import { ERREUR_IDENTIFIANT_VIDE, ERREUR_PIN_FORMAT, verifierDeverrouillage } from './verrou';

beforeEach(() => utiliserFabrique(new IDBFactory()));

const IDENTIFIANTS_VIDES: [string, string][] = [
  ['blancs et fin de ligne', ' \t\r\n '],
  ['marque de droite à gauche', '\u200f'],
  ['inversion de sens et espace sans largeur', '\u202e\u200b'],
  ['caractères de contrôle', '\u0000\u0007\u001b'],
  ['marque d\'ordre des octets', '\ufeff'],
];

const PINS_REFUSES: [string, string][] = [
  ['cinq chiffres', '12345'],
  ['sept chiffres', '1234567'],
  ['chiffres pleine largeur', '１２３４５６'],
  ['chiffres arabes orientaux', '١٢٣٤٥٦'],
  ['fin de ligne après', '123456\n'],
  ['marque de sens au milieu', '123\u200f456'],
  ['inversion de sens devant', '\u202e123456'],
  ['octet nul', '12345\u0000'],
  ['espace', '123 456'],
  ['un million de chiffres', '9'.repeat(1_000_000)],
];

const PIN = '482916';
const saisie = (identifiant: string, pin = PIN) => ({ nomComplet: 'Awa Diop', identifiant, motDePasse: 'secret1', pin, role: 'gestionnaire' as const, telephone: '' });

describe('identifiers made only of invisible characters', () => {
  it.each(IDENTIFIANTS_VIDES)('%s: refused everywhere as empty', async (_cas, identifiant) => {
    expect(verifierSoumission(identifiant, PIN)).toBe(MESSAGE_IDENTIFIANT_OBLIGATOIRE);
    expect(verifierSaisie(saisie(identifiant), [])).toBe(MESSAGE_SAISIE_INCOMPLETE);
    expect(await verifierDeverrouillage([], identifiant, PIN)).toEqual({ ok: false, message: ERREUR_IDENTIFIANT_VIDE, viderPin: false });
    expect(await lireComptes()).toEqual([]);
  });
});

describe('PINs that are not six ASCII digits', () => {
  it.each(PINS_REFUSES)('%s: refused with the PIN message', async (_cas, pin) => {
    expect(verifierSoumission('gerant', pin)).toBe(MESSAGE_PIN_SIX_CHIFFRES);
    expect(verifierSaisie(saisie('awa', pin), [])).toBe(MESSAGE_SAISIE_INCOMPLETE);
    let derivations = 0;
    const r = await verifierDeverrouillage([], 'gerant', pin, () => void derivations++);
    expect(r).toEqual({ ok: false, message: ERREUR_PIN_FORMAT, viderPin: false });
    expect(derivations).toBe(0);
  });
});

describe('identifiers carrying invisible characters among visible ones', () => {
  it.each([
    ['inversion de sens au milieu', 'Gé\u202erant', 'Gérant'],
    ['marques et octet nul autour', '\u200f\u0000Gérant\u200e', 'Gérant'],
    ['espace sans largeur', 'Gé\u200brant ', 'Gérant'],
  ])('%s: the owner is stored without them and unlocks typed either way', async (_cas, identifiant, propre) => {
    expect(nettoyerIdentifiant(identifiant)).toBe(propre);
    expect(verifierSoumission(identifiant, PIN)).toBeNull();
    const compte = await creerProprietaire(identifiant, PIN, structureParDefaut());
    expect(compte.identifiant).toBe(propre);
    const comptes = await lireComptes();
    for (const tape of [propre, identifiant, propre.toLowerCase()]) expect((await verifierDeverrouillage(comptes, tape, PIN)).ok).toBe(true);
  });

  it('a very long identifier is checked and stored in bounded time', async () => {
    const long = `${'é'.repeat(200_000)}\u202e`;
    expect(verifierSoumission(long, PIN)).toBeNull();
    const compte = await creerProprietaire(long, PIN, structureParDefaut());
    expect(compte.identifiant).toHaveLength(200_000);
    expect((await verifierDeverrouillage(await lireComptes(), long, '000000')).ok).toBe(false);
  });
});

import { describe, expect, it } from 'vitest';
import type { Compte } from './roles';
import {
  RAISON_ARRIERE_PLAN,
  RAISON_DEMARRAGE,
  RAISON_INACTIVITE,
  SurveillanceInactivite,
  decisionDemarrage,
  identifiantInitial,
  statutPin,
  verifierDeverrouillage,
} from './verrou';

const compte = (id: string, identifiant: string, actif = true, pin = '111111'): Compte => ({
  id, identifiant, nom_affiche: identifiant, nom_complet: identifiant, role: 'operateur', sel_hex: `sel-${id}`,
  pin_hash_hex: `h(${pin},sel-${id})`, actif, cree_le: '2026-12-01T08:00:00.000Z',
});
const deriver = async (pin: string, sel: string) => `h(${pin},${sel})`;
const comptes = [compte('a', 'Proprio'), compte('b', 'jean', false), compte('c', 'awa', true, '222222')];

describe('décision de démarrage', () => {
  it.each([
    ['aucun compte', [], 'x', 'initialisation'],
    ['marqueur valide', comptes, 'c', 'coquille:c'],
    ['sans marqueur', comptes, null, 'verrou:a'],
    ['marqueur inconnu', comptes, 'z', 'verrou:a'],
    ['marqueur révoqué', comptes, 'b', 'verrou:a'],
  ])('%s', (_cas, liste, marqueur, attendu) => {
    const d = decisionDemarrage(liste, marqueur);
    expect(d.ecran === 'initialisation' ? d.ecran : `${d.ecran}:${d.compte.id}`).toBe(attendu);
    if (d.ecran === 'verrou') expect(d.raison).toBe(RAISON_DEMARRAGE);
  });

  it('commence par le premier compte actif', () => {
    expect(identifiantInitial([compte('b', 'jean', false), compte('c', 'awa')])).toBe('awa');
    expect(identifiantInitial([compte('b', 'jean', false)])).toBe('jean');
    expect(identifiantInitial([])).toBe('');
  });
});

describe('déverrouillage', () => {
  it.each([
    ['  ', '111111', 'Sélectionnez ou saisissez votre identifiant.', false],
    ['proprio', '11111', 'Saisissez votre code PIN personnel à 6 chiffres.', false],
    ['inconnu', '111111', 'Identifiant introuvable sur cet appareil.', false],
    ['JEAN', '111111', 'Ce compte a été révoqué par le Propriétaire.', false],
    ['proprio', '999999', 'Code PIN incorrect. Veuillez réessayer.', true],
    [' PROPRIO ', '111111', 'a', null],
    ['Awa', '222222', 'c', null],
  ])('%j / %j', async (saisie, pin, attendu, viderPin) => {
    let derive = false;
    const r = await verifierDeverrouillage(comptes, saisie, pin, () => (derive = true), deriver);
    if (r.ok) expect(r.compte.id).toBe(attendu);
    else expect([r.message, r.viderPin]).toEqual([attendu, viderPin]);
    // Only a PIN check reaches the costly derivation.
    expect(derive).toBe(viderPin !== false);
  });

  it.each([
    [0, false, 'Saisissez vos 6 chiffres'],
    [1, false, '1 / 6 chiffres saisis'],
    [5, false, '5 / 6 chiffres saisis'],
    [6, false, 'PIN complet — prêt à déverrouiller'],
    [6, true, 'Vérification sécurisée…'],
  ])('statut %i chiffres, occupé %s', (n, occupe, texte) => {
    expect(statutPin(n, occupe)).toBe(texte);
  });
});

describe('surveillance d’inactivité', () => {
  it('verrouille à 15 minutes sans saisie, pas avant', () => {
    let t = 0;
    const s = new SurveillanceInactivite(() => t);
    t = 899_999;
    expect(s.verifier()).toBeNull();
    s.activite();
    t += 899_999;
    expect(s.verifier()).toBeNull();
    t += 1;
    expect(s.verifier()).toBe(RAISON_INACTIVITE);
  });

  it.each([
    [14 * 60_000, null],
    [15 * 60_000, RAISON_ARRIERE_PLAN],
  ])('retour après %i ms en arrière-plan', (duree, raison) => {
    let t = 1000;
    const s = new SurveillanceInactivite(() => t);
    s.masquee();
    t += duree;
    expect(s.visible()).toBe(raison);
    // Coming back does not count as input.
    expect(s.verifier()).toBe(duree >= 900_000 ? RAISON_INACTIVITE : null);
    expect(s.visible()).toBeNull();
  });
});

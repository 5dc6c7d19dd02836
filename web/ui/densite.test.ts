import { describe, expect, it } from 'vitest';
import { stockageMemoire } from '../core/stockage-memoire.test-outil';
import { appliquerDensite, lireDensite } from './densite';

const json = (v: unknown) => JSON.stringify(v);

describe('lecture de la densité', () => {
  it.each([
    ['rien, écran large', {}, false, [44, 8]],
    ['rien, téléphone', {}, true, [40, 2]],
    ['bornée', { 'korvel-form-affichage': json({ hauteurChampPx: 90, espacementLibellePx: -4 }) }, false, [56, 2]],
    ['bornée en bas', { 'korvel-form-affichage': json({ hauteurChampPx: 12, espacementLibellePx: 99 }) }, false, [40, 16]],
    ['non numérique', { 'korvel-form-affichage': json({ hauteurChampPx: 'grand', espacementLibellePx: null }) }, false, [44, 8]],
    ['texte numérique', { 'korvel-form-affichage': json({ hauteurChampPx: '50', espacementLibellePx: '10' }) }, false, [50, 10]],
    ['JSON illisible', { 'korvel-form-affichage': '{' }, false, [44, 8]],
    ['tableau', { 'korvel-form-affichage': '[48, 4]' }, false, [44, 8]],
    ['nombre', { 'korvel-form-affichage': '48' }, false, [44, 8]],
    ['compte avant appareil', { 'korvel-form-affichage': json({ hauteurChampPx: 50, espacementLibellePx: 4 }), 'korvel-form-affichage-u1': json({ hauteurChampPx: 52, espacementLibellePx: 6 }) }, false, [52, 6]],
    ['clé téléphone en mode téléphone', { 'korvel-form-affichage': json({ hauteurChampPx: 50, espacementLibellePx: 4 }), 'korvel-form-affichage-android': json({ hauteurChampPx: 46, espacementLibellePx: 3 }) }, true, [46, 3]],
    ['44/8 personnalisé gardé', { 'korvel-form-affichage-android': json({ hauteurChampPx: 44, espacementLibellePx: 8, personnaliseParUtilisateur: true }) }, true, [44, 8]],
  ])('%s', (_cas, valeurs, telephone, attendu) => {
    const d = lireDensite(stockageMemoire(valeurs), telephone, 'u1');
    expect([d.hauteurChampPx, d.espacementLibellePx]).toEqual(attendu);
  });

  it('réécrit 44/8 non personnalisé en 40/2 en mode téléphone, pour l’appareil et le compte', () => {
    const s = stockageMemoire({ 'korvel-form-affichage-android': json({ hauteurChampPx: 44, espacementLibellePx: 8 }) });
    const d = lireDensite(s, true, 'u1');
    expect([d.hauteurChampPx, d.espacementLibellePx]).toEqual([40, 2]);
    const attendu = { hauteurChampPx: 40, espacementLibellePx: 2, personnaliseParUtilisateur: false, versionSchema: 2 };
    expect(JSON.parse(s.valeurs.get('korvel-form-affichage-android')!)).toEqual(attendu);
    expect(JSON.parse(s.valeurs.get('korvel-form-affichage-android-u1')!)).toEqual(attendu);
  });

  it('un stockage inaccessible donne les valeurs du mode', () => {
    const d = lireDensite(stockageMemoire({}, true), true, 'u1');
    expect([d.hauteurChampPx, d.espacementLibellePx]).toEqual([40, 2]);
  });
});

describe('application de la densité', () => {
  it('borne, pose les variables et écrit les deux clés en gardant la marque', () => {
    const s = stockageMemoire({ 'korvel-form-affichage-u1': json({ hauteurChampPx: 48, espacementLibellePx: 4, personnaliseParUtilisateur: true }) });
    const poses: string[] = [];
    const racine = { style: { setProperty: (n: string, v: string) => poses.push(`${n}=${v}`) } };
    appliquerDensite(s, { hauteurChampPx: 60, espacementLibellePx: 5 }, false, 'u1', racine);
    expect(poses).toEqual(['--korvel-field-height=56px', '--korvel-label-gap=5px']);
    const attendu = { hauteurChampPx: 56, espacementLibellePx: 5, personnaliseParUtilisateur: true, versionSchema: 2 };
    expect(JSON.parse(s.valeurs.get('korvel-form-affichage')!)).toEqual(attendu);
    expect(JSON.parse(s.valeurs.get('korvel-form-affichage-u1')!)).toEqual(attendu);
    expect(() => appliquerDensite(stockageMemoire({}, true), { hauteurChampPx: 50, espacementLibellePx: 5 }, true, 'u1', null)).not.toThrow();
  });
});

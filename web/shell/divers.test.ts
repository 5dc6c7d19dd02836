import { describe, expect, it } from 'vitest';
import { stockageMemoire } from '../core/stockage-memoire.test-outil';
import { clavierOuvert, modeTelephone, ouvreClavier } from './ecran-telephone';
import { ecrireTheme, lireTheme } from './theme';
import { ajusterTitre, type BoiteTitre } from '../ui/ajustement-titre';

describe('thème', () => {
  it.each([
    [{}, null, 'clair'],
    [{ 'korvel-theme': 'sombre' }, null, 'sombre'],
    [{ 'korvel-theme': 'SOMBRE' }, null, 'clair'],
    [{ 'korvel-theme': 'sombre', 'korvel-theme-u1': 'clair' }, 'u1', 'clair'],
    [{ 'korvel-theme': 'sombre', 'korvel-theme-u1': '{"x":1}' }, 'u1', 'sombre'],
    [{ 'korvel-theme': 'sombre' }, 'u2', 'sombre'],
  ])('%j pour %s → %s', (valeurs, compte, theme) => {
    expect(lireTheme(stockageMemoire(valeurs), compte)).toBe(theme);
  });

  it('écrit les deux clés ; un compte sans clé prend le dernier thème de l’appareil', () => {
    const s = stockageMemoire();
    ecrireTheme(s, 'sombre', 'u1');
    expect(lireTheme(s, 'u1')).toBe('sombre');
    ecrireTheme(s, 'clair', 'u2');
    expect([lireTheme(s, 'u1'), lireTheme(s, 'u2'), lireTheme(s, 'u3')]).toEqual(['sombre', 'clair', 'clair']);
    expect(lireTheme(stockageMemoire({}, true), 'u1')).toBe('clair');
  });
});

describe('mode téléphone et clavier', () => {
  it.each([
    [639, 800, false, true],
    [640, 800, false, false],
    [844, 390, true, true],
    [844, 390, false, false],
    [921, 400, true, false],
    [undefined, undefined, true, false],
    [0, 0, false, false],
  ])('%s × %s, pointeur grossier %s → %s', (largeur, hauteur, pointeurGrossier, attendu) => {
    expect(modeTelephone({ largeur, hauteur, pointeurGrossier })).toBe(attendu);
  });

  it.each([
    [{ tagName: 'INPUT', type: 'text' }, true],
    [{ tagName: 'input', type: 'tel' }, true],
    [{ tagName: 'TEXTAREA' }, true],
    [{ tagName: 'SELECT' }, true],
    [{ tagName: 'INPUT', type: 'checkbox' }, false],
    [{ tagName: 'INPUT', type: 'range' }, false],
    [{ tagName: 'INPUT', type: 'file' }, false],
    [{ tagName: 'BUTTON' }, false],
    [null, false],
  ])('%j ouvre le clavier : %s', (element, attendu) => {
    expect(ouvreClavier(element)).toBe(attendu);
  });

  it.each([
    [390, 844, 844, false, false],
    [390, 844, 600, false, true],
    [390, 844, 844, true, true],
    [800, 844, 300, true, false],
  ])('%i × %i, visible %i, champ %s → %s', (l, h, v, champ, attendu) => {
    expect(clavierOuvert(l, h, v, champ)).toBe(attendu);
  });
});

/** A fake title whose width is proportional to size and spacing, as a text measure would be. */
function boite(largeurBoite: number, caracteres: number): BoiteTitre & { poses: [number, number][] } {
  let taille = 0;
  let espacement = 0;
  const poses: [number, number][] = [];
  return {
    poses,
    largeurBoite: () => largeurBoite,
    largeurContenu: () => caracteres * taille * (0.55 + espacement),
    poser: (t, e) => {
      taille = t;
      espacement = e;
      poses.push([t, e]);
    },
  };
}

describe('ajustement du titre', () => {
  it('ne touche à rien quand le titre tient, ni dans une boîte de moins de 40 px', () => {
    expect(ajusterTitre(boite(400, 20), 10, 16.5)).toEqual({ taille: 16.5, espacement: 0 });
    const etroite = boite(39, 200);
    expect(ajusterTitre(etroite, 10, 16.5)).toEqual({ taille: 16.5, espacement: 0 });
    expect(etroite.poses).toHaveLength(1);
  });

  it('réduit la taille par 0,4 jusqu’à 11,2, puis l’espacement, puis la taille par 0,3 jusqu’au minimum', () => {
    const b = boite(100, 30);
    const r = ajusterTitre(b, 10, 16.5);
    const tailles = b.poses.map(([t]) => t);
    expect(tailles.slice(0, 4)).toEqual([16.5, 16.1, 15.7, 15.3]);
    const premierEspacement = b.poses.findIndex(([, e]) => e < 0);
    expect(b.poses[premierEspacement]).toEqual([11.2, -0.005]);
    expect(b.poses[premierEspacement - 1]![0]).toBe(11.2);
    expect(b.poses.some(([t, e]) => t < 11.2 && e > -0.04)).toBe(false);
    expect(r.taille).toBeGreaterThanOrEqual(10);
    expect(b.poses.length).toBeLessThanOrEqual(61);
  });

  it('s’arrête au minimum quand rien ne suffit, en 60 pas au plus', () => {
    const b = boite(50, 500);
    expect(ajusterTitre(b, 14, 20)).toEqual({ taille: 14, espacement: -0.04 });
    expect(b.poses.length).toBeLessThanOrEqual(61);
  });

  it('s’arrête dès que le titre tient', () => {
    const b = boite(200, 24);
    const r = ajusterTitre(b, 10, 16.5);
    expect(24 * r.taille * 0.55).toBeLessThanOrEqual(200.5);
    expect(24 * (r.taille + 0.4) * 0.55).toBeGreaterThan(200.5);
  });
});

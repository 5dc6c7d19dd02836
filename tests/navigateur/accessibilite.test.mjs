// Accessibility and legibility of the main screens in headless Chromium: axe-core finds no serious
// or critical violation on the dashboard, a module screen and the settings, on a desktop and on a
// phone, in both themes; the drawer button is named from the word it shows; red texts stay
// readable in the dark theme; the phone's contextual bar shows every title whole.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { violationsGraves } from '../outils/axe.mjs';
import { lancerChromium, surveiller } from '../outils/chromium.mjs';
import { demarrerNavigateur, dossierCaptures } from '../outils/korvel.mjs';

const TAILLES = { bureau: { width: 1280, height: 800 }, telephone: { width: 390, height: 844 } };

let serveur;
let navigateur;

before(async () => {
  serveur = await demarrerNavigateur();
  navigateur = await lancerChromium();
});
after(async () => {
  await navigateur?.close();
  await serveur?.arreter();
});

/** A new owner with the examples, in a context of its own at the given size and theme. */
async function demarrer(taille, theme) {
  const contexte = await navigateur.newContext({ viewport: taille });
  const page = await contexte.newPage();
  const suivi = surveiller(page);
  await page.addInitScript((t) => localStorage.setItem('korvel-theme', t), theme);
  await page.goto(serveur.adresse);
  await page.getByText("Initialisation de l'appareil maître").waitFor();
  await page.getByLabel('Identifiant du Propriétaire *').fill('proprietaire');
  await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('123456');
  await page.getByRole('button', { name: 'Configurer ma structure' }).click();
  await page.getByLabel('Nom de votre structure').fill('Agence Soleil');
  await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
  await page.getByRole('heading', { name: 'Tableau de bord — Agence Soleil' }).waitFor();
  await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
  await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).waitFor({ state: 'detached' });
  return { page, contexte, suivi };
}

const ouvrir = (page, detail) => page.evaluate((d) => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: d })), detail);

async function capture(page, nom) {
  await page.waitForFunction(() => [...document.images].every((i) => i.complete));
  await page.screenshot({ path: join(dossierCaptures(), `${nom}.png`) });
}

/** WCAG contrast ratio of two computed colours ("rgb(r, g, b)"). */
function contraste(couleur, fond) {
  const luminance = (texte) => {
    const [r, g, b] = texte.match(/\d+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [a, b] = [luminance(couleur), luminance(fond)].sort((x, y) => y - x);
  return (a + 0.05) / (b + 0.05);
}

/** The colour of an element's text and the first opaque background behind it. */
function couleurs(locator) {
  return locator.evaluate((e) => {
    let fond = e;
    while (fond && ['rgba(0, 0, 0, 0)', 'transparent'].includes(getComputedStyle(fond).backgroundColor)) fond = fond.parentElement;
    return { texte: getComputedStyle(e).color, fond: getComputedStyle(fond ?? document.body).backgroundColor };
  });
}

describe('axe-core sur le tableau de bord, un module et les paramètres', () => {
  for (const [nomTaille, taille] of Object.entries(TAILLES)) {
    for (const theme of ['clair', 'sombre']) {
      it(`${nomTaille} ${theme} : aucune violation grave ou critique`, { timeout: 120_000 }, async () => {
        const { page, contexte, suivi } = await demarrer(taille, theme);
        const suffixe = `${taille.width}x${taille.height}-${theme}`;
        const constats = {};
        constats.accueil = await violationsGraves(page);

        await ouvrir(page, { moduleId: 'module1' });
        await page.locator('.korvel-module-compte').filter({ hasText: '3 éléments' }).waitFor();
        constats.module = await violationsGraves(page);
        await capture(page, `accessibilite-module-${suffixe}`);

        await ouvrir(page, { ecran: 'parametres' });
        await page.getByRole('button', { name: 'Effacer les exemples' }).waitFor();
        constats.parametres = await violationsGraves(page);
        await page.getByRole('button', { name: 'Effacer les exemples' }).scrollIntoViewIfNeeded();
        await capture(page, `accessibilite-parametres-${suffixe}`);
        assert.deepEqual(constats, { accueil: [], module: [], parametres: [] });
        assert.deepEqual(suivi.erreurs, []);
        await contexte.close();
      });
    }
  }
});

describe('bouton du tiroir', () => {
  it('porte un nom qui commence par le mot affiché, le tiroir garde le sien', async () => {
    const { page, contexte } = await demarrer(TAILLES.telephone, 'clair');
    const bouton = page.getByRole('button', { name: 'Modules — Menu principal', exact: true });
    assert.equal((await bouton.innerText()).trim(), 'Modules');
    await bouton.click();
    await page.getByRole('navigation', { name: 'Menu principal', exact: true }).waitFor();
    await contexte.close();
  });
});

describe('rouge des erreurs et des actions destructives', () => {
  it('atteint 4,5:1 dans le thème sombre et reste #DC2626 dans le thème clair', async () => {
    const mesures = {};
    for (const theme of ['clair', 'sombre']) {
      const { page, contexte } = await demarrer(TAILLES.bureau, theme);
      await ouvrir(page, { ecran: 'parametres' });
      const destructif = await couleurs(page.getByRole('button', { name: 'Effacer les exemples' }));
      // An error line of the module form: a required field left empty.
      await ouvrir(page, { moduleId: 'module4' });
      await page.getByRole('button', { name: 'Ajouter Fiche contact' }).click();
      await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
      const erreur = await couleurs(page.locator('.korvel-fchamp-erreur').first());
      mesures[theme] = { destructif, erreur };
      await contexte.close();
    }
    for (const { texte } of Object.values(mesures.clair)) assert.equal(texte, 'rgb(220, 38, 38)');
    for (const [nom, { texte, fond }] of Object.entries(mesures.sombre)) {
      const ratio = contraste(texte, fond);
      assert.ok(ratio >= 4.5, `${nom} : ${texte} sur ${fond} = ${ratio.toFixed(2)}:1`);
    }
  });
});

describe('barre contextuelle du téléphone', () => {
  it('montre chaque titre en entier, sans mot coupé', async () => {
    const { page, contexte } = await demarrer(TAILLES.telephone, 'clair');
    const tronques = [];
    for (const ecran of ['parametres', 'equipe', 'journal', 'formation', 'aide', 'apropos']) {
      await ouvrir(page, { ecran });
      const titre = page.locator('.korvel-barre-contexte-titre');
      await titre.waitFor();
      const etat = await titre.evaluate((e) => {
        const texte = e.firstChild;
        // A word drawn on two lines has boxes at two heights.
        const motsCoupes = [...texte.data.matchAll(/\S+/g)].filter((m) => {
          const r = document.createRange();
          r.setStart(texte, m.index);
          r.setEnd(texte, m.index + m[0].length);
          return new Set([...r.getClientRects()].filter((b) => b.width > 0).map((b) => Math.round(b.top))).size > 1;
        });
        return { texte: texte.data, coupe: e.scrollWidth > e.clientWidth || e.scrollHeight > e.clientHeight, motsCoupes: motsCoupes.map((m) => m[0]) };
      });
      if (etat.coupe || etat.motsCoupes.length > 0) tronques.push(etat);
      await capture(page, `barre-contexte-${ecran}-390x844-clair`);
    }
    assert.deepEqual(tronques, []);
    await contexte.close();
  });
});

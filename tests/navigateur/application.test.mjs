// The application served by `korvel --navigateur`, in headless Chromium.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { bancNavigateur, capture } from '../outils/banc-navigateur.mjs';
import { surveiller } from '../outils/chromium.mjs';
import { RACINE } from '../outils/korvel.mjs';

const CSP_PAGE =
  "default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:; img-src 'self' data: blob:; font-src 'self' data:; " +
  "connect-src 'self' http://127.0.0.1:* http://localhost:* ws://127.0.0.1:* ws://localhost:* ipc: korvel://app";
const ICONES = Object.keys(JSON.parse(readFileSync(join(RACINE, 'web/icones/correspondance.json'), 'utf8')));

describe('application servie par korvel --navigateur', () => {
  const banc = bancNavigateur();

  it('charge la page sans erreur ni requête hors de 127.0.0.1', async () => {
    const page = await banc.navigateur.newPage({ viewport: { width: 1280, height: 800 } });
    const { requetes, erreurs } = surveiller(page);
    const reponse = await page.goto(banc.serveur.adresse);
    assert.equal(reponse.status(), 200);
    assert.match(reponse.headers()['content-security-policy'], /^default-src 'self'/);
    await page.getByText("Initialisation de l'appareil maître").waitFor();
    await page.waitForLoadState('networkidle');

    assert.deepEqual(erreurs, []);
    const origine = new URL(banc.serveur.adresse).origin;
    assert.ok(requetes.length >= 3, `requêtes : ${requetes}`);
    assert.deepEqual(
      requetes.filter((url) => !url.startsWith(origine + '/')),
      [],
    );
    await capture(page, 'navigateur-accueil-1280x800');
    await page.setViewportSize({ width: 390, height: 844 });
    await capture(page, 'navigateur-accueil-390x844');
    await page.close();
  });

  it("a l'en-tête de page attendu, dans l'ordre", async () => {
    const page = await banc.navigateur.newPage();
    await page.goto(banc.serveur.adresse);
    const tete = await page.evaluate(() => ({
      langue: document.documentElement.lang,
      theme: document.documentElement.dataset.theme,
      titre: document.title,
      elements: Array.from(document.head.children).map((e) => {
        const a = (n) => e.getAttribute(n);
        switch (e.tagName) {
          case 'META':
            return a('charset') ? `charset ${a('charset')}` : `meta ${a('name') ?? a('http-equiv')}=${a('content')}`;
          case 'LINK':
            return `link ${a('rel')} ${a('type') ?? ''} ${a('href').replace(/index-[\w-]+/, 'index-H')} ${e.hasAttribute('crossorigin')}`;
          case 'SCRIPT':
            return `script ${a('type')} ${a('src').replace(/index-[\w-]+/, 'index-H')} ${e.hasAttribute('crossorigin')}`;
          default:
            return e.tagName.toLowerCase();
        }
      }),
      corps: Array.from(document.body.children).map((e) => `${e.tagName.toLowerCase()}#${e.id}`),
    }));
    assert.equal(tete.langue, 'fr');
    assert.equal(tete.theme, 'clair');
    assert.equal(tete.titre, 'KORVEL Agence Immobilière Pro — Application hors ligne KORVEL');
    assert.deepEqual(tete.elements, [
      'charset UTF-8',
      `meta Content-Security-Policy=${CSP_PAGE}`,
      'meta viewport=width=device-width, initial-scale=1.0, viewport-fit=cover',
      'meta theme-color=#1D3F91',
      'meta description=Pilotez hors ligne votre agence immobilière et gestion locative (locations, ventes, mandats propriétaires, portefeuille biens et acquéreurs) : dossiers, barèmes commissions, biens, clients et caisse.',
      'link icon image/svg+xml ./favicon.svg false',
      'title',
      'script module ./assets/index-H.js true',
      'link stylesheet  ./assets/index-H.css true',
    ]);
    assert.deepEqual(tete.corps, ['div#root']);
    await page.close();
  });

  it('sert les icônes, le logo et les routes de l’application', async () => {
    for (const nom of ICONES) {
      const reponse = await fetch(`${banc.serveur.adresse}icones/${nom}.svg`);
      assert.equal(reponse.status, 200, nom);
      assert.equal(reponse.headers.get('content-type'), 'image/svg+xml', nom);
      assert.match(await reponse.text(), /<svg/, nom);
    }
    const page = await (await fetch(banc.serveur.adresse)).text();
    for (const route of ['rejoindre-equipe?invite=123456', 'icones/cadenas']) {
      assert.equal(await (await fetch(banc.serveur.adresse + route)).text(), page, route);
    }
    const png = await Promise.all(
      ['icon-256.png', 'icon-512.png', 'medias/logos/logo-agence-immobiliere-512.png'].map(async (cle) =>
        Buffer.from(await (await fetch(banc.serveur.adresse + cle)).arrayBuffer()),
      ),
    );
    assert.ok(png[0].equals(png[1]) && png[0].equals(png[2]));
  });
});

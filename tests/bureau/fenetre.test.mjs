// The real window under Xvfb, started and driven through WebKitWebDriver.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { KORVEL, dossierCaptures } from '../outils/korvel.mjs';
import { fenetreSurProfilNeuf } from '../outils/webdriver.mjs';

const TITRE_FENETRE = 'KORVEL Agence Immobilière Pro';

/** Titles of the top-level windows on the X display, as the window manager sees them. */
function titresFenetres() {
  const arbre = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
  return [...arbre.matchAll(/0x[0-9a-f]+ "([^"]*)"/g)].map((m) => m[1]);
}

describe('fenêtre de bureau', () => {
  let fenetre;
  let pilote;

  before(async () => {
    fenetre = await fenetreSurProfilNeuf(KORVEL);
    pilote = fenetre.pilote;
  });
  after(async () => {
    await fenetre?.fermer();
  });

  it("s'ouvre à 1200 × 800 sur la page de l'application, avec son titre", async () => {
    assert.equal(await pilote.url(), 'korvel://app/index.html');
    const rect = await pilote.rectangle();
    assert.deepEqual([rect.width, rect.height], [1200, 800]);
    assert.deepEqual(await pilote.executer('return [innerWidth, innerHeight]'), [1200, 800]);
    assert.ok(titresFenetres().includes(TITRE_FENETRE), `fenêtres : ${titresFenetres()}`);
    await pilote.attendre(
      async () => (await pilote.executer('return document.body.innerText')).includes("Initialisation de l'appareil maître"),
      10_000,
      "l'écran d'initialisation n'est pas apparu",
    );
    writeFileSync(join(dossierCaptures(), 'bureau-fenetre-1200x800.png'), await pilote.capture());
  });

  it('sert la page avec la politique de sécurité et charge script et style', async () => {
    const page = await pilote.executerAsync(`
      const r = await fetch('./index.html');
      return { statut: r.status, csp: r.headers.get('content-security-policy'),
               script: !!document.querySelector('script[type=module][crossorigin]'),
               styles: document.styleSheets.length, securise: isSecureContext };`);
    assert.equal(page.statut, 200);
    assert.equal(
      page.csp,
      "default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:; img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' ipc: korvel://app http://127.0.0.1:* http://localhost:*",
    );
    assert.ok(page.script);
    assert.equal(page.styles, 1);
    assert.equal(page.securise, true);
  });

  it('fait l’aller-retour par window.korvelNatif.invoke', async () => {
    const etat = await pilote.executerAsync(`return JSON.parse(await window.korvelNatif.invoke('etat_serveur_wifi', {}));`);
    assert.deepEqual(
      { actif: etat.actif, ip: etat.ip, port: etat.port, url_base: etat.url_base },
      { actif: false, ip: '127.0.0.1', port: 47820, url_base: '' },
    );
    const rejets = await pilote.executerAsync(`
      const rejet = (p) => p.then((r) => 'résolu : ' + r, (e) => e);
      return [await rejet(window.korvelNatif.invoke('inconnue', {})),
              await rejet(window.korvelNatif.invoke('etat_serveur_wifi', [1, 2]))];`);
    assert.deepEqual(rejets, [
      'Commande native inconnue : « inconnue ».',
      'Arguments invalides pour la commande etat_serveur_wifi : un objet JSON est attendu.',
    ]);
    // The bridge cannot be replaced by another script of the page.
    assert.equal(
      await pilote.executer(`try { window.korvelNatif = null; } catch {} return typeof window.korvelNatif.invoke;`),
      'function',
    );
  });

  it('refuse le pont aux messages venus d’ailleurs que son script et les cadres data: ou blob:', async () => {
    const resultat = await pilote.executerAsync(`
      const rejet = (p) => p.then((r) => 'résolu : ' + r, (e) => (e && e.message) || String(e));
      const poster = (w) => w.webkit.messageHandlers.korvelNatif.postMessage({ commande: 'etat_serveur_wifi', arguments: {} });
      const direct = await rejet(poster(window));
      const cadre = document.createElement('iframe');
      document.body.appendChild(cadre);
      const depuisCadre = await rejet(poster(cadre.contentWindow));
      cadre.remove();
      const charger = (src) => new Promise((fin) => {
        const f = document.createElement('iframe');
        f.src = src;
        document.body.appendChild(f);
        setTimeout(() => {
          let vu;
          try { vu = f.contentDocument ? f.contentDocument.URL : 'inaccessible'; } catch { vu = 'inaccessible'; }
          f.remove();
          fin(vu);
        }, 500);
      });
      const donnees = await charger('data:text/html,<p>cadre</p>');
      const blob = await charger(URL.createObjectURL(new Blob(['<p>cadre</p>'], { type: 'text/html' })));
      const toujours = JSON.parse(await window.korvelNatif.invoke('etat_serveur_wifi', {})).actif;
      return { direct, depuisCadre, donnees, blob, toujours };`);
    assert.equal(resultat.direct, "Commande native refusée hors de l'application.");
    assert.equal(resultat.depuisCadre, "Commande native refusée hors de l'application.");
    // Navigation to data: or blob: is ignored: the frames stay on their empty initial document.
    assert.equal(resultat.donnees, 'about:blank');
    assert.equal(resultat.blob, 'about:blank');
    assert.equal(resultat.toujours, false);
  });

  it('ne se réduit pas sous 360 × 560', async () => {
    await pilote.redimensionner(200, 200);
    assert.deepEqual(await pilote.executer('return [innerWidth, innerHeight]'), [360, 560]);
    await pilote.redimensionner(1200, 800);
  });

  it('garde les données de la page d’un démarrage à l’autre', async () => {
    await pilote.executerAsync(`
      localStorage.setItem('korvel-essai', 'conservé');
      await new Promise((ok, ko) => {
        const r = indexedDB.open('korvel-essai', 1);
        r.onupgradeneeded = () => r.result.createObjectStore('s');
        r.onsuccess = () => { const t = r.result.transaction('s', 'readwrite'); t.objectStore('s').put('conservé', 1);
                              t.oncomplete = () => { r.result.close(); ok(); }; t.onerror = () => ko(t.error); };
        r.onerror = () => ko(r.error);
      });`);
    await pilote.fermer();
    await pilote.ouvrir(KORVEL);
    const relu = await pilote.executerAsync(`
      const valeur = await new Promise((ok, ko) => {
        const r = indexedDB.open('korvel-essai', 1);
        r.onsuccess = () => { const g = r.result.transaction('s').objectStore('s').get(1);
                              g.onsuccess = () => ok(g.result); g.onerror = () => ko(g.error); };
        r.onerror = () => ko(r.error);
      });
      return [localStorage.getItem('korvel-essai'), valeur];`);
    assert.deepEqual(relu, ['conservé', 'conservé']);
  });
});

describe('démarrage sans fenêtre possible', () => {
  const environnement = (affichage) => {
    const env = { ...process.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    return affichage ? { ...env, DISPLAY: affichage } : env;
  };

  it('explique en français comment utiliser --navigateur quand il n’y a pas d’affichage', () => {
    const resultat = spawnSync(KORVEL, [], { env: environnement(null), encoding: 'utf8', timeout: 10_000 });
    assert.equal(resultat.status, 2);
    assert.match(resultat.stderr, /Aucun affichage graphique n'est disponible/);
    assert.match(resultat.stderr, /korvel --navigateur/);
  });

  it("signale l'échec du démarrage quand l'affichage ne répond pas", () => {
    const resultat = spawnSync(KORVEL, [], { env: environnement(':987'), encoding: 'utf8', timeout: 10_000 });
    assert.equal(resultat.status, 1);
    assert.match(resultat.stderr, /^Erreur au démarrage de l'application KORVEL : /m);
  });

  it('refuse une option inconnue avec son mode d’emploi', () => {
    const resultat = spawnSync(KORVEL, ['--inconnue'], { env: environnement(null), encoding: 'utf8', timeout: 10_000 });
    assert.equal(resultat.status, 2);
    assert.match(resultat.stderr, /^Option inconnue : « --inconnue »\.\nUtilisation : korvel/);
  });
});

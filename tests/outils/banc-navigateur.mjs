// What every browser test file shares: the served application (`korvel --navigateur` unless told
// otherwise) and one headless Chromium for the file, a fresh context per page (its own IndexedDB
// and storage), the owner's creation, the examples, and screenshots under build/screenshots/.
import { after, before } from 'node:test';
import { join } from 'node:path';
import { lancerChromium, surveiller } from './chromium.mjs';
import { demarrerNavigateur, dossierCaptures } from './korvel.mjs';

export const TAILLES = Object.freeze({ bureau: { width: 1280, height: 800 }, telephone: { width: 390, height: 844 } });

/**
 * Registers the file's (or the enclosing suite's) set-up and tear-down: the server and Chromium
 * start before its tests; every context opened through `ouvrirPage`, Chromium and the server are
 * closed after them. `serveur` starts another server with the same `{ adresse, arreter }` shape;
 * `argumentsChromium` are added to Chromium's command line.
 */
export function bancNavigateur({ serveur: demarrerServeur = demarrerNavigateur, argumentsChromium = [] } = {}) {
  const contextes = [];
  const banc = {
    /** `{ adresse, arreter }` of the server, once started. */
    serveur: null,
    navigateur: null,
    /**
     * A page in a context of its own, watched (`suivi.requetes`, `suivi.erreurs`), at the server's
     * address followed by `chemin`. `theme` is stored before the page's scripts run; `avant(page,
     * contexte)` runs before the page is loaded.
     */
    async ouvrirPage({ taille = TAILLES.bureau, theme, telechargements = false, chemin = '', avant } = {}) {
      const contexte = await banc.navigateur.newContext({ viewport: taille, acceptDownloads: telechargements });
      contextes.push(contexte);
      const page = await contexte.newPage();
      const suivi = surveiller(page);
      if (theme) await page.addInitScript((t) => localStorage.setItem('korvel-theme', t), theme);
      if (avant) await avant(page, contexte);
      await page.goto(banc.serveur.adresse + chemin);
      return { page, contexte, suivi, erreurs: suivi.erreurs };
    },
  };
  before(async () => {
    banc.serveur = await demarrerServeur();
    banc.navigateur = await lancerChromium({ argumentsEnPlus: argumentsChromium });
  });
  after(async () => {
    for (const c of contextes) await c.close().catch(() => {});
    await banc.navigateur?.close();
    await banc.serveur?.arreter();
  });
  return banc;
}

/** Saves a screenshot of a page or of one element as build/screenshots/`nom`.png, once the page's images are loaded. */
export async function capture(cible, nom, options = {}) {
  const page = typeof cible.page === 'function' ? cible.page() : cible;
  await page.waitForFunction(() => [...document.images].every((i) => i.complete));
  await cible.screenshot({ path: join(dossierCaptures(), `${nom}.png`), ...options });
}

/** Creates the owner on a fresh profile and waits for the dashboard. */
export async function creerProprietaire(page, { identifiant = 'proprietaire', pin = '123456', nom = 'Agence Soleil', signataire } = {}) {
  await page.getByText("Initialisation de l'appareil maître").waitFor();
  await page.getByLabel('Identifiant du Propriétaire *').fill(identifiant);
  await page.getByLabel('Code PIN personnel (6 chiffres) *').fill(pin);
  await page.getByRole('button', { name: 'Configurer ma structure' }).click();
  await page.getByLabel('Nom de votre structure').fill(nom);
  if (signataire) await page.getByLabel('Nom complet du signataire').fill(signataire);
  await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
  await page.getByRole('heading', { name: `Tableau de bord — ${nom}` }).waitFor();
}

/** Loads the example records of the five modules from the dashboard. */
export async function chargerExemples(page) {
  const bouton = page.getByRole('button', { name: 'Charger des exemples (5 modules)' });
  await bouton.click();
  await bouton.waitFor({ state: 'detached' });
}

/** The audit journal of the page's database, oldest first, each entry as "user action target details". */
export async function lireJournal(page) {
  return page.evaluate(
    () =>
      new Promise((ok, ko) => {
        const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
        r.onsuccess = () => {
          const g = r.result.transaction('journal').objectStore('journal').index('horodatage').getAll();
          g.onsuccess = () => (r.result.close(), ok(g.result.map((e) => `${e.utilisateur} ${e.action} ${e.cible} ${e.details}`)));
          g.onerror = () => ko(g.error);
        };
        r.onerror = () => ko(r.error);
      }),
  );
}

/**
 * Writes records straight into the page's database (`tables`: store name → records), in one
 * transaction; the page reads them after a reload.
 */
export async function ecrireTables(page, tables) {
  await page.evaluate(
    (t) =>
      new Promise((ok, ko) => {
        const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
        r.onsuccess = () => {
          const tx = r.result.transaction(Object.keys(t), 'readwrite');
          for (const [table, fiches] of Object.entries(t)) for (const f of fiches) tx.objectStore(table).put(f);
          tx.oncomplete = () => (r.result.close(), ok());
          tx.onerror = () => ko(tx.error);
        };
        r.onerror = () => ko(r.error);
      }),
    tables,
  );
}

// Unlock in headless Chromium, against the application served by `korvel --navigateur`: from
// pressing "Déverrouiller l'application" to the dashboard painted, median of several unlocks,
// with the 600 000-iteration Web Crypto derivation timed alone beside it, and whether the busy
// state shows in the very next frame.
// Usage (after a build): node bench/deverrouillage.mjs   (KORVEL_BUILD names the build folder)
import { lancerChromium } from '../tests/outils/chromium.mjs';
import { mediane } from './commun/banc.mjs';
import { demarrerNavigateur } from '../tests/outils/korvel.mjs';

const ESSAIS = Number(process.env.ESSAIS ?? 7);

const serveur = await demarrerNavigateur();
const navigateur = await lancerChromium();
try {
  const page = await (await navigateur.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  await page.goto(serveur.adresse);
  await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('123456');
  await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
  await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
  await page.getByText('Total enregistrements').waitFor();

  const durees = [];
  const occupes = [];
  for (let i = 0; i < ESSAIS; i++) {
    await page.getByRole('button', { name: 'Verrouiller la session' }).click();
    await page.getByLabel('Code PIN (6 chiffres) *').fill('123456');
    const m = await page.evaluate(
      () =>
        new Promise((resoudre) => {
          const bouton = [...document.querySelectorAll('button')].find((b) => b.textContent.includes("Déverrouiller l'application"));
          let occupe = null;
          const debut = performance.now();
          requestAnimationFrame(() => {
            occupe = bouton.textContent.includes('Vérification...') && bouton.disabled;
          });
          const fini = () => {
            if (!document.querySelector('.korvel-titre-accueil')) return false;
            // After the next frame's callbacks, the frame holding the dashboard has been painted.
            requestAnimationFrame(() => setTimeout(() => resoudre({ ms: performance.now() - debut, occupe })));
            return true;
          };
          const observateur = new MutationObserver(() => fini() && observateur.disconnect());
          observateur.observe(document.body, { childList: true, subtree: true });
          bouton.click();
        }),
    );
    durees.push(m.ms);
    occupes.push(m.occupe);
  }
  const hachages = [];
  for (let i = 0; i < ESSAIS; i++) {
    hachages.push(
      await page.evaluate(async () => {
        const debut = performance.now();
        const cle = await crypto.subtle.importKey('raw', new TextEncoder().encode('123456'), 'PBKDF2', false, ['deriveBits']);
        await crypto.subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: new Uint8Array(16), iterations: 600000 }, cle, 256);
        return performance.now() - debut;
      }),
    );
  }
  console.log(`Déverrouillages (ms) : ${durees.map((d) => d.toFixed(0)).join(', ')}`);
  console.log(`Du clic sur « Déverrouiller l'application » au tableau de bord peint : médiane ${mediane(durees).toFixed(0)} ms (cible < 500 ms)`);
  console.log(`PBKDF2 Web Crypto seul, 600 000 itérations : médiane ${mediane(hachages).toFixed(0)} ms`);
  console.log(`État occupé visible dès l'image suivante : ${occupes.filter(Boolean).length} / ${occupes.length}`);
} finally {
  await navigateur.close();
  await serveur.arreter();
}

// Start-up of the real window to the lock screen painted, with an owner in the profile: the
// owner is created once, then the application is started again several times. Each start is
// timed from the WebDriver request that launches it to the lock screen's paint mark.
// Run under a display: xvfb-run -a node bench/demarrage-verrou.mjs   (KORVEL_BUILD names the build)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { KORVEL } from '../tests/outils/korvel.mjs';
import { PiloteWebDriver } from '../tests/outils/webdriver.mjs';

const ESSAIS = Number(process.env.ESSAIS ?? 5);
const mediane = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
const profil = mkdtempSync(join(tmpdir(), 'korvel-bench-verrou-'));
const pilote = await PiloteWebDriver.demarrer({ ...process.env, XDG_DATA_HOME: join(profil, 'd'), XDG_CACHE_HOME: join(profil, 'c') });
try {
  await pilote.ouvrir(KORVEL);
  await pilote.attendre(async () => (await pilote.executer('return document.body.innerText')).includes("Initialisation de l'appareil maître"), 20_000);
  await pilote.executer(`
    const champ = [...document.querySelectorAll('input')][1];
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(champ, '123456');
    champ.dispatchEvent(new Event('input', { bubbles: true }));
    [...document.querySelectorAll('button')].find((b) => b.textContent === 'Créer le compte et démarrer').click();`);
  await pilote.attendre(async () => (await pilote.executer('return document.body.innerText')).includes('Total enregistrements'), 20_000);
  const durees = [];
  const dansLaPage = [];
  for (let i = 0; i < ESSAIS; i++) {
    await pilote.fermer();
    const debut = Date.now();
    await pilote.ouvrir(KORVEL);
    let peint = null;
    await pilote.attendre(async () => {
      peint = await pilote.executer(
        "const m = performance.getEntriesByName('korvel-verrou-peint')[0]; return m ? [performance.timeOrigin + m.startTime, m.startTime] : null;",
      );
      return peint !== null;
    }, 20_000);
    durees.push(peint[0] - debut);
    dansLaPage.push(peint[1]);
  }
  console.log(`Démarrages (ms) : ${durees.map((d) => d.toFixed(0)).join(', ')}`);
  console.log(`dont, depuis le début de la navigation de la page : médiane ${mediane(dansLaPage).toFixed(0)} ms`);
  console.log(`Démarrage de la fenêtre jusqu'à l'écran de verrouillage peint : médiane ${mediane(durees).toFixed(0)} ms sur ${ESSAIS} (cible < 800 ms)`);
} finally {
  await pilote.arreter();
  // The window's process may still be writing its shader cache for a moment after the driver stops.
  await new Promise((r) => setTimeout(r, 1000));
  try {
    rmSync(profil, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
  } catch {
    console.log(`Profil temporaire laissé en place : ${profil}`);
  }
}

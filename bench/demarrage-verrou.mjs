// Start-up of the real window to the lock screen painted, with an owner in the profile, against the
// floor of a bare WebKitGTK window painting a trivial page, measured in the same run (floor and
// real starts alternate). The owner is created once through WebKitWebDriver; then the window is
// started again several times on that profile, each start timed from its spawn until the lock
// screen's paint mark ("korvel-verrou-peint") has been followed by a painted frame.
// Run under a display: xvfb-run -a node bench/demarrage-verrou.mjs   (KORVEL_BUILD names the build)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { KORVEL } from '../tests/outils/korvel.mjs';
import { PiloteWebDriver } from '../tests/outils/webdriver.mjs';
import { ESSAIS, afficherBarre, alterner, unDemarrage, unPlancher, verifierPlancher } from './demarrage-commun.mjs';

// What the application may add to the floor before its lock screen is painted.
const MARGE_MS = 450;

verifierPlancher();
const profil = mkdtempSync(join(tmpdir(), 'korvel-bench-verrou-'));
const environnement = { XDG_DATA_HOME: join(profil, 'd'), XDG_CACHE_HOME: join(profil, 'c') };

async function creerProprietaire() {
  const pilote = await PiloteWebDriver.demarrer({ ...process.env, ...environnement });
  try {
    await pilote.ouvrir(KORVEL);
    const texte = () => pilote.executer('return document.body.innerText');
    await pilote.attendre(async () => (await texte()).includes("Initialisation de l'appareil maître"), 20_000);
    await pilote.executer(`
      const champ = [...document.querySelectorAll('input')][1];
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(champ, '123456');
      champ.dispatchEvent(new Event('input', { bubbles: true }));
      [...document.querySelectorAll('button')].find((b) => b.textContent === 'Créer le compte et démarrer').click();`);
    await pilote.attendre(async () => (await texte()).includes('Total enregistrements'), 20_000);
  } finally {
    await pilote.arreter();
  }
  // The driven window may take a moment to end and release the profile.
  await new Promise((r) => setTimeout(r, 1500));
}

const unDemarrageVerrou = () => unDemarrage(KORVEL, { ...environnement, KORVEL_MESURE_DEMARRAGE: 'korvel-verrou-peint' });

try {
  await creerProprietaire();
  // One start of each first, so both find the shared graphics cache filled.
  await unDemarrageVerrou();
  await unPlancher(environnement.XDG_CACHE_HOME);
  const mesures = await alterner(ESSAIS, () => unPlancher(environnement.XDG_CACHE_HOME), unDemarrageVerrou);
  afficherBarre("Démarrage jusqu'à l'écran de verrouillage peint", mesures, MARGE_MS);
} finally {
  // The window's process may still be writing its shader cache for a moment after it ends.
  await new Promise((r) => setTimeout(r, 1000));
  try {
    rmSync(profil, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
  } catch {
    console.log(`Profil temporaire laissé en place : ${profil}`);
  }
}

// The module screen with 20 000 rent files in module1, in headless Chromium: opening the module to
// its painted list (store read from disk, then already in memory), one search character to the
// list repainted, and scrolling the whole list, for the wide table and the phone table.
// Usage: node bench/ecran-module.mjs   (prints medians; nothing fails on a slow machine)
import { join } from 'node:path';
import { lancerChromium } from '../tests/outils/chromium.mjs';
import { BUILD, RACINE } from '../tests/outils/korvel.mjs';
import { servirPageVite } from '../tests/outils/page-vite.mjs';

const TOURS = 7;
const mediane = (v) => {
  const t = [...v].sort((a, b) => a - b);
  const m = t.length >> 1;
  return t.length % 2 ? t[m] : (t[m - 1] + t[m]) / 2;
};
const centile = (v, p) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.ceil((p / 100) * v.length) - 1)];
const ms = (n) => `${n.toFixed(1)} ms`;

const serveur = await servirPageVite(join(RACINE, 'tests/navigateur/banc-module'), join(BUILD, 'banc-module'));
const navigateur = await lancerChromium();
try {
  for (const [nom, taille] of [['table large 1280×800', { width: 1280, height: 800 }], ['table téléphone 390×844', { width: 390, height: 844 }]]) {
    const page = await navigateur.newPage({ viewport: taille });
    page.setDefaultTimeout(600000);
    page.on('pageerror', (e) => console.error(String(e)));
    await page.goto(`${serveur.adresse}?module=module1&dossiers=20000&banc=1`);
    await page.waitForFunction(() => window.banc?.pret, null, { timeout: 600000 });
    console.log(`— ${nom}, 20 000 dossiers`);
    const nus = [];
    const froids = [];
    const chauds = [];
    for (let i = 0; i < TOURS; i++) {
      nus.push(await page.evaluate(() => window.mesures.getAllNu()));
      froids.push(await page.evaluate(() => window.mesures.ouvrir(true)));
      chauds.push(await page.evaluate(() => window.mesures.ouvrir(false)));
    }
    console.log(`  getAll nu du magasin              ${ms(mediane(nus))} (médiane de ${TOURS})`);
    console.log(`  ouverture, magasin lu du disque   ${ms(mediane(froids))}  (soit getAll + ${ms(mediane(froids) - mediane(nus))} ; borne getAll + 150 ms)`);
    console.log(`  ouverture, magasin en mémoire     ${ms(mediane(chauds))}  (borne 150 ms)`);
    const frappes = await page.evaluate(() => window.mesures.frapper('mabiala 12⌫⌫⌫⌫⌫⌫⌫⌫⌫⌫client 19⌫⌫⌫⌫⌫⌫⌫⌫⌫quartier 3'));
    console.log(`  un caractère de recherche         médiane ${ms(mediane(frappes))}, p95 ${ms(centile(frappes, 95))} sur ${frappes.length} (borne p95 50 ms) ; les plus lentes ${[...frappes].sort((a, b) => b - a).slice(0, 3).map(ms).join(', ')}`);
    const d = await page.evaluate(() => window.mesures.defiler(1500));
    const pire = d.longues.length ? Math.max(...d.longues) : 0;
    console.log(`  défilement complet                ${d.images} images, ${d.longues.length} tâches longues (la pire ${ms(pire)} ; borne aucune > 50 ms), ${d.lignesMax} lignes dessinées au plus`);
    await page.close();
  }
} finally {
  await navigateur.close();
  await serveur.arreter();
}

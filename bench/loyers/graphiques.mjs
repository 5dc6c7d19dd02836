// The dashboard's rent charts in headless Chromium, 2 000 leases and 48 000 payments in IndexedDB:
// from mounting the rent cards to the four charts painted, the stores already in memory, on a
// 1280 px desktop (200 ms) and on a 390 px phone at 4× CPU throttling (600 ms); medians, PASS/FAIL.
// Then the compressed asset store against the one of the build before the charts (80 KB more at
// most), read from build/host/assets/magasin/magasin.bin (run `bash outils/construire.sh` first).
// Usage: node bench/loyers/graphiques.mjs [--tours=N] [--magasin-avant=OCTETS]   (exit status 1 when a bar is missed)
import { existsSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { lancerChromium } from '../../tests/outils/chromium.mjs';
import { BUILD } from '../../tests/outils/korvel.mjs';
import { servirPageVite } from '../../tests/outils/page-vite.mjs';
import { bornes, mediane } from '../commun/banc.mjs';

const argument = (nom, defaut) => Number(process.argv.find((a) => a.startsWith(`--${nom}=`))?.split('=')[1] ?? defaut);
const tours = argument('tours', 9);
// The compressed store of the build just before the charts and their library came in.
const MAGASIN_AVANT = argument('magasin-avant', 888169);
const ms = (v) => `${v.toFixed(1)} ms`;
const serveur = await servirPageVite(fileURLToPath(new URL('graphiques/', import.meta.url)), fileURLToPath(new URL('../../build/bench-graphiques', import.meta.url)));
const navigateur = await lancerChromium();
const { ligne, terminer } = bornes({ largeurs: [66, 20] });
try {
  const page = await navigateur.newPage({ viewport: { width: 1280, height: 800 } });
  page.on('pageerror', (e) => console.error(String(e)));
  page.setDefaultTimeout(600_000);
  await page.goto(serveur.adresse);
  await page.waitForFunction(() => 'bancLoyers' in globalThis && 'bancGraphiques' in globalThis);
  const n = await page.evaluate(() => globalThis.bancLoyers.preparer());
  console.log(`${n.baux} baux, ${n.encaissements} encaissements dans IndexedDB`);

  const mesurer = async () => {
    // The first opening brings the chart library's script and warms the code: not counted.
    await page.evaluate(() => globalThis.bancGraphiques.ouvrir());
    const temps = [];
    for (let t = 0; t < tours; t++) temps.push(await page.evaluate(() => globalThis.bancGraphiques.ouvrir()));
    return mediane(temps);
  };
  const bureau = await mesurer();
  ligne(`graphiques peints, 1280 px, données en mémoire (médiane de ${tours})`, ms(bureau), '200 ms', bureau <= 200);

  await page.setViewportSize({ width: 390, height: 844 });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  const telephone = await mesurer();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  ligne(`graphiques peints, 390 px, CPU ×4 (médiane de ${tours})`, ms(telephone), '600 ms', telephone <= 600);
  const { largeur, toiles } = await page.evaluate(() => globalThis.bancGraphiques.compter());
  console.log(`      sur téléphone : page de ${largeur} px, graphiques de ${toiles.join(', ')} px de large`);
} finally {
  await navigateur.close();
  await serveur.arreter();
}

const magasin = join(BUILD, 'host/assets/magasin/magasin.bin');
if (existsSync(magasin)) {
  const croissance = statSync(magasin).size - MAGASIN_AVANT;
  ligne(`magasin d'actifs compressé : ${statSync(magasin).size} octets, avant ${MAGASIN_AVANT}`, `+${(croissance / 1024).toFixed(1)} Kio`, '80 Kio', croissance <= 80 * 1024);
} else {
  console.log("Magasin d'actifs absent : construire d'abord (bash outils/construire.sh).");
}
terminer();

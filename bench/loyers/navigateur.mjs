// The rent screens in headless Chromium's real IndexedDB, 2 000 leases and 48 000 payments: reading
// the two rent stores through the application's path against a bare getAll of them in the same
// run (×1,10), and the Impayés tab on a 390 px phone at 4× CPU throttling, from the press on the
// tab to its painted cards (300 ms); medians, PASS/FAIL.
// Usage: node bench/loyers/navigateur.mjs [--tours=N]   (exit status 1 when a bar is missed)
import { fileURLToPath } from 'node:url';
import { lancerChromium } from '../../tests/outils/chromium.mjs';
import { servirPageVite } from '../../tests/outils/page-vite.mjs';
import { bornes, mediane } from '../commun/banc.mjs';

const tours = Number(process.argv.find((a) => a.startsWith('--tours='))?.split('=')[1] ?? 9);
const ms = (v) => `${v.toFixed(1)} ms`;
const serveur = await servirPageVite(fileURLToPath(new URL('ecran/', import.meta.url)), fileURLToPath(new URL('../../build/bench-loyers', import.meta.url)));
const navigateur = await lancerChromium();
const { ligne, terminer } = bornes({ largeurs: [66, 20] });
try {
  const page = await navigateur.newPage({ viewport: { width: 390, height: 844 } });
  page.on('pageerror', (e) => console.error(String(e)));
  page.setDefaultTimeout(600_000);
  await page.goto(serveur.adresse);
  await page.waitForFunction(() => 'bancLoyers' in globalThis);
  const n = await page.evaluate(() => globalThis.bancLoyers.preparer());
  console.log(`${n.baux} baux, ${n.encaissements} encaissements dans IndexedDB`);

  const l = await page.evaluate((t) => globalThis.bancLoyers.lecture(t), tours);
  console.log(`getAll nu des baux et encaissements : ${ms(l.nuDeux)} ; des cinq magasins lus par l'écran : ${ms(l.nuCinq)} (médianes de ${tours})`);
  ligne('baux et encaissements lus par lireEnregistrements, contrôlés / getAll nu', `${ms(l.appliDeux)} ×${l.rapportDeux.toFixed(2)}`, '×1,10', l.rapportDeux <= 1.1);
  console.log(`      dont les contrôles des baux et encaissements, déjà en mémoire : ${ms(l.controles)} (médiane)`);
  ligne('lireDonneesLoyers (cinq magasins) / getAll nu des cinq', `${ms(l.appliCinq)} ×${l.rapportCinq.toFixed(2)}`, '×1,10', l.rapportCinq <= 1.1);

  const cdp = await page.context().newCDPSession(page);
  await page.evaluate(() => globalThis.bancLoyers.ouvrirEcran('echeancier'));
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  const onglet = [];
  const froid = [];
  const echeancier = [];
  for (let t = 0; t < tours; t++) {
    echeancier.push(await page.evaluate(() => globalThis.bancLoyers.ouvrirEcran('echeancier')));
    onglet.push(await page.evaluate(() => globalThis.bancLoyers.ongletImpayes()));
    froid.push(await page.evaluate(() => globalThis.bancLoyers.ouvrirEcran('impayes')));
  }
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  const { cartes, largeur } = await page.evaluate(() => globalThis.bancLoyers.compter());
  console.log(`Impayés sur téléphone : ${cartes} cartes dessinées d'abord, page de ${largeur} px de large pour 390 px`);
  const m = mediane(onglet);
  ligne(`onglet Impayés, 390 px, CPU ×4 : appui → cartes peintes (médiane de ${tours})`, ms(m), '300 ms', m <= 300);
  console.log(`      écran ouvert sur l'Échéancier du mois (données en mémoire, index construit), CPU ×4 : ${ms(mediane(echeancier))} (médiane)`);
  console.log(`      écran ouvert directement sur les Impayés (index des paiements construit), CPU ×4 : ${ms(mediane(froid))} (médiane)`);
} finally {
  await navigateur.close();
  await serveur.arreter();
}
terminer();

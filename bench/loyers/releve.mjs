// The management statement PDF of an owner with 50 leases over 12 months, in headless Chromium,
// from the records to the PDF with its chart: the statements of a page whose generator is loaded
// against 1 s (median, PASS/FAIL), and beside it the first of a fresh page, which also loads the
// generator and its fonts as any first document of the application does (printed, no bar).
// Usage: node bench/loyers/releve.mjs   (TOURS=3 fresh pages, SUIVANTS=5 statements after the first)
import { fileURLToPath } from 'node:url';
import { availableParallelism, loadavg } from 'node:os';
import { lancerChromium } from '../../tests/outils/chromium.mjs';
import { bornes, mediane, ouvrirBanc } from '../commun/banc.mjs';
import { servirPageVite } from '../../tests/outils/page-vite.mjs';

const TOURS = Number(process.env.TOURS ?? 3);
const SUIVANTS = Number(process.env.SUIVANTS ?? 5);
const ici = fileURLToPath(new URL('releve/', import.meta.url));
const serveur = await servirPageVite(ici, fileURLToPath(new URL('../../build/bench-releve', import.meta.url)));
const navigateur = await lancerChromium();
const premiers = [];
const suivants = [];
let taille = '';
try {
  for (let t = 0; t < TOURS; t++) {
    const page = await ouvrirBanc(navigateur, serveur.adresse, 'bancReleve', { delai: 120_000 });
    try {
      const premier = await page.evaluate(() => globalThis.bancReleve.releve());
      premiers.push(premier.ms);
      taille = `${(premier.octets / 1024).toFixed(0)} Kio, ${premier.lignes} baux`;
      for (let i = 0; i < SUIVANTS; i++) suivants.push((await page.evaluate(() => globalThis.bancReleve.releve())).ms);
    } finally {
      await page.close();
    }
  }
} finally {
  await navigateur.close();
  await serveur.arreter();
}

console.log(`relevé : ${taille} ; charge de la machine : ${loadavg()[0].toFixed(1)} pour ${availableParallelism()} cœurs`);
const { ligne, terminer } = bornes({ largeurs: [64, 10] });
const premier = mediane(premiers);
const suite = mediane(suivants);
console.log(`      ${`premier relevé d’une page neuve, générateur chargé en route (médiane de ${TOURS})`.padEnd(64)} ${`${premier.toFixed(0)} ms`.padStart(10)}`);
ligne(`relevés suivants, 50 baux sur 12 mois (médiane de ${suivants.length})`, `${suite.toFixed(0)} ms`, '1 000 ms', suite <= 1000);
terminer();

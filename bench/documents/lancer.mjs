// A 1 000-row landscape list report rendered to PDF in headless Chromium: the first document of
// a run (the generator and fonts loaded on the way), then the median of several, and whether the
// page fetched the generator before the first document.
// Usage: node bench/documents/lancer.mjs   (ESSAIS=7 LIGNES=1000 by default)
import { fileURLToPath } from 'node:url';
import { lancerChromium } from '../../tests/outils/chromium.mjs';
import { mediane } from '../commun/banc.mjs';
import { servirPageVite } from '../../tests/outils/page-vite.mjs';

const ESSAIS = Number(process.env.ESSAIS ?? 7);
const LIGNES = Number(process.env.LIGNES ?? 1000);
const ici = fileURLToPath(new URL('.', import.meta.url));
const sortie = fileURLToPath(new URL('../../build/bench-documents', import.meta.url));

const serveur = await servirPageVite(ici, sortie);
const navigateur = await lancerChromium();
const generateur = (u) => /\/assets\/(pdfmake|vfs_fonts)-[\w-]+\.js$/.test(u);
try {
  const page = await navigateur.newPage();
  page.setDefaultTimeout(120_000);
  const requetes = [];
  page.on('request', (r) => requetes.push(r.url()));
  await page.goto(serveur.adresse);
  await page.waitForFunction(() => 'bancDocuments' in window);
  console.log(`Générateur demandé avant le premier document : ${requetes.some(generateur) ? 'OUI' : 'non'}`);
  const premier = await page.evaluate((n) => window.bancDocuments.generer(n), LIGNES);
  console.log(`Morceaux chargés par le premier document : ${requetes.filter(generateur).map((u) => u.split('/').pop()).join(', ')}`);
  console.log(`Premier état de ${LIGNES} lignes (paysage, chargement compris) : ${premier.ms.toFixed(0)} ms, ${(premier.octets / 1024).toFixed(0)} Kio (seuil 4000 ms)`);
  const durees = [];
  for (let i = 0; i < ESSAIS; i++) durees.push((await page.evaluate((n) => window.bancDocuments.generer(n), LIGNES)).ms);
  console.log(`États suivants : médiane ${mediane(durees).toFixed(0)} ms sur ${ESSAIS} (min ${Math.min(...durees).toFixed(0)}, max ${Math.max(...durees).toFixed(0)}) (seuil 3000 ms)`);
} finally {
  await navigateur.close();
  await serveur.arreter();
}

// Storage benchmark in headless Chromium: builds page.ts, serves it on 127.0.0.1, runs the three
// measurements and prints medians and ratios, each against a bare read measured in the same run.
// Usage: node bench/stockage/lancer.mjs   (exit status 1 when a bar is missed)
//        MESURES=sauvegardes node bench/stockage/lancer.mjs   (only some of lecture, sauvegardes, journal)
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import { build } from 'vite';
import { lancerChromium } from '../../tests/outils/chromium.mjs';

const ici = fileURLToPath(new URL('.', import.meta.url));
const sortie = fileURLToPath(new URL('../../build/bench-stockage', import.meta.url));

await build({
  configFile: false,
  logLevel: 'warn',
  root: ici,
  build: {
    outDir: sortie,
    emptyOutDir: true,
    minify: true,
    lib: { entry: join(ici, 'page.ts'), formats: ['es'], fileName: () => 'banc.js' },
  },
});

const fichiers = {
  '/': ['text/html', '<!doctype html><meta charset="utf-8"><title>banc</title><script type="module" src="banc.js"></script>'],
  '/banc.js': ['text/javascript', await readFile(join(sortie, 'banc.js'), 'utf8')],
};
const serveur = createServer((req, res) => {
  const f = fichiers[new URL(req.url, 'http://x').pathname];
  res.writeHead(f ? 200 : 404, { 'content-type': f?.[0] ?? 'text/plain' });
  res.end(f?.[1] ?? '');
});
await new Promise((r) => serveur.listen(0, '127.0.0.1', r));
const adresse = `http://127.0.0.1:${serveur.address().port}/`;

const mesures = new Set((process.env.MESURES ?? 'lecture,sauvegardes,journal').split(','));
const navigateur = await lancerChromium();
const echecs = [];
const ligne = (nom, valeur, borne, ok) => {
  if (!ok) echecs.push(nom);
  console.log(`${ok ? 'PASS' : 'FAIL'}  ${nom.padEnd(58)} ${valeur.padStart(16)}   (borne ${borne})`);
};
try {
  const page = await navigateur.newPage();
  page.on('pageerror', (e) => console.error(String(e)));
  await page.goto(adresse);
  await page.waitForFunction(() => 'bancStockage' in globalThis);
  page.setDefaultTimeout(600000);

  if (mesures.has('lecture')) {
    const l = await page.evaluate(() => globalThis.bancStockage.lecture(20000, 9));
    console.log(`getAll nu de 20 000 dossiers : ${l.nu.toFixed(1)} ms (médiane)`);
    ligne('lecture du module (magasin, filtre, tri, indicateurs)', `${l.module.toFixed(1)} ms ×${l.rapport.toFixed(2)}`, '×1,30', l.rapport <= 1.3);
    ligne('seconde lecture, magasin inchangé', `${l.seconde.toFixed(2)} ms`, '20 ms', l.seconde < 20);
    ligne('un caractère de recherche de plus', `${l.caractere.toFixed(2)} ms`, '30 ms', l.caractere < 30);
  }

  if (mesures.has('sauvegardes')) {
    const s = await page.evaluate(() => globalThis.bancStockage.sauvegardes(1000));
    console.log(`transaction nue (lecture, écriture, journal ; mêmes magasins, mêmes données) : ${s.nu.toFixed(2)} ms (médiane sur 1 000)`);
    ligne('enregistrement (2 000 tombstones, journal) / transaction nue', `${s.mediane.toFixed(2)} ms ×${s.rapport.toFixed(2)}`, '×1,50', s.rapport <= 1.5);
    ligne('enregistrement (2 000 tombstones, journal), médiane sur 1 000', `${s.mediane.toFixed(2)} ms`, '5 ms', s.mediane < 5);
    ligne('journal des 2 000 écritures intact', String(s.intact), 'true', s.intact);
    ligne('liste des 2 000 tombstones inchangée', String(s.tombstonesIntacts), 'true', s.tombstonesIntacts);
  }

  if (mesures.has('journal')) {
    const j = await page.evaluate(() => globalThis.bancStockage.journal(100000, 7));
    console.log(`lecture nue de 100 000 entrées par horodatage : ${j.nu.toFixed(1)} ms (médiane)`);
    ligne('verifier_journal sur 100 000 entrées', `${j.verification.toFixed(1)} ms ×${j.rapport.toFixed(2)}`, '×1,30', j.rapport <= 1.3 && j.intact);
  }
} finally {
  await navigateur.close();
  serveur.close();
}
if (echecs.length) {
  console.log(`Bornes manquées : ${echecs.join(', ')}`);
  process.exit(1);
}

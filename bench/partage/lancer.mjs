// LAN share benchmark in headless Chromium: builds page.ts, serves it on 127.0.0.1 and prints the
// figures with their bars: the owner's pull cycle with 5 × 10 000 records (idle, and applying one
// change then publishing), the longest main-thread task while the share runs idle, and a phone's
// refresh of a changed 5 × 10 000 snapshot at 4× CPU throttling (the server sends what changed
// since the phone's revision; the whole snapshot's first load is printed beside it). The server's own figures (a 304,
// guessed invitation codes) are printed by bench/lan/serveur-lan.sh.
// Usage: node bench/partage/lancer.mjs   (REPOS_MS: how long the share runs idle, 60000 by default)
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import { build } from 'vite';
import { lancerChromium } from '../../tests/outils/chromium.mjs';

const ici = fileURLToPath(new URL('.', import.meta.url));
const sortie = fileURLToPath(new URL('../../build/bench-partage', import.meta.url));
const TOURS = 7;
const N = 10000;
const REPOS_MS = Number(process.env.REPOS_MS ?? 60000);

await build({
  configFile: false,
  logLevel: 'warn',
  root: ici,
  build: { outDir: sortie, emptyOutDir: true, minify: true, lib: { entry: join(ici, 'page.ts'), formats: ['es'], fileName: () => 'banc.js' } },
});

let snapshot = '';
let changements = '';
const fichiers = {
  '/': ['text/html', '<!doctype html><meta charset="utf-8"><title>banc</title><script type="module" src="banc.js"></script>'],
  '/banc.js': ['text/javascript', await readFile(join(sortie, 'banc.js'), 'utf8')],
};
const serveur = createServer((req, res) => {
  const chemin = new URL(req.url, 'http://x').pathname;
  if (chemin === '/snapshot.json' || chemin === '/changements.json') {
    res.writeHead(200, { 'content-type': 'application/json; charset=utf-8', etag: `"${Date.now()}"` });
    res.end(chemin === '/snapshot.json' ? snapshot : changements);
    return;
  }
  const f = fichiers[chemin];
  res.writeHead(f ? 200 : 404, { 'content-type': f?.[0] ?? 'text/plain' });
  res.end(f?.[1] ?? '');
});
await new Promise((r) => serveur.listen(0, '127.0.0.1', r));
const adresse = `http://127.0.0.1:${serveur.address().port}/`;

const navigateur = await lancerChromium();
const echecs = [];
const ms = (v) => `${v.toFixed(1)} ms`;
const ligne = (nom, valeur, borne, ok) => {
  if (!ok) echecs.push(nom);
  console.log(`${ok ? 'PASS' : 'FAIL'}  ${nom.padEnd(62)} ${valeur.padStart(14)}   (borne ${borne})`);
};
try {
  const page = await navigateur.newPage();
  page.on('pageerror', (e) => console.error(String(e)));
  await page.goto(adresse);
  await page.waitForFunction(() => 'bancPartage' in globalThis);
  page.setDefaultTimeout(1_800_000);

  const p = await page.evaluate(([n, t, r]) => globalThis.bancPartage.principal(n, t, r), [N, TOURS, REPOS_MS]);
  console.log(`Appareil maître, 5 × ${N} fiches : démarrage du partage (instantané complet) ${ms(p.demarrage)} ; cycle au repos le plus long ${ms(p.reposMax)}`);
  console.log(`  instantané après relecture complète d'un module (import) : ${ms(p.snapshot)} (médiane)`);
  ligne('cycle de tirage au repos (rien à appliquer), médiane', ms(p.repos), '5 ms', p.repos < 5);
  ligne('cycle appliquant un changement puis publiant, médiane', ms(p.changement), '400 ms', p.changement < 400);
  ligne(`plus longue tâche pendant ${REPOS_MS / 1000} s de partage au repos`, ms(p.taches.plusLongue), '100 ms', p.taches.plusLongue <= 100);

  snapshot = await page.evaluate((n) => globalThis.bancPartage.texteSnapshot(n), N);
  changements = await page.evaluate((n) => globalThis.bancPartage.texteChangements(n), N);
  const client = await page.context().newCDPSession(page);
  await client.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  const t = await page.evaluate((tours) => globalThis.bancPartage.telephone(tours), TOURS);
  await client.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  console.log(`Téléphone : instantané complet de ${(snapshot.length / 1e6).toFixed(1)} Mo, ${t.fiches} fiches, chargé en ${ms(t.complet)} à 4× (médiane ; à la connexion, sans borne)`);
  ligne('instantané changé récupéré et redessiné, processeur ralenti 4×', ms(t.rafraichissement), '2000 ms', t.rafraichissement < 2000);
} finally {
  await navigateur.close();
  serveur.close();
}
if (echecs.length > 0) process.exitCode = 1;

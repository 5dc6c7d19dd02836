// The credential hash through the pure JavaScript fallback, in headless Chromium on a non-secure
// origin (a made-up host name mapped to loopback) with 4× CPU throttling as a phone stand-in.
// Prints the median of several derivations and the longest task seen.
// Usage: node bench/empreinte/lancer.mjs
import { createHash, pbkdf2Sync } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import { build } from 'vite';
import { chromium } from 'playwright-core';

const ESSAIS = Number(process.env.ESSAIS ?? 5);
const ici = fileURLToPath(new URL('.', import.meta.url));
const sortie = fileURLToPath(new URL('../../build/bench-empreinte', import.meta.url));

await build({
  configFile: false,
  logLevel: 'warn',
  root: ici,
  build: { outDir: sortie, emptyOutDir: true, minify: true, lib: { entry: join(ici, 'page.ts'), formats: ['es'], fileName: () => 'banc.js' } },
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

const navigateur = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--host-resolver-rules=MAP korvel-lan.test 127.0.0.1'],
});
const mediane = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
try {
  const page = await navigateur.newPage();
  page.setDefaultTimeout(120_000);
  await page.goto(`http://korvel-lan.test:${serveur.address().port}/`);
  await page.waitForFunction(() => 'bancEmpreinte' in globalThis);
  const contexte = await page.evaluate(() => ({ securise: globalThis.bancEmpreinte.securise, subtil: globalThis.bancEmpreinte.subtil }));
  console.log(`Origine non sécurisée : isSecureContext=${contexte.securise}, crypto.subtle=${contexte.subtil}`);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  console.log(`Étalonnage : une tâche de 150 ms est vue longue de ${(await page.evaluate(() => globalThis.bancEmpreinte.etalonner())).toFixed(0)} ms`);
  const sel = createHash('sha256').update('banc').digest('hex').slice(0, 32);
  const attendu = pbkdf2Sync('123456', Buffer.from(sel, 'hex'), 600000, 32, 'sha256').toString('hex');
  const durees = [];
  const taches = [];
  for (let i = 0; i < ESSAIS; i++) {
    const m = await page.evaluate(([s]) => globalThis.bancEmpreinte.repli('123456', s), [sel]);
    if (m.empreinte !== attendu) throw new Error('empreinte différente de celle de Node');
    durees.push(m.ms);
    taches.push(m.plusLongueTache);
    if (m.taches.length > 0) console.log(`  essai ${i + 1}, tâches de plus de 50 ms : ${m.taches.join(", ")} ms`);
  }
  console.log(`Durées (ms) : ${durees.map((d) => d.toFixed(0)).join(', ')}`);
  console.log(`empreinte_pbkdf2 par le repli JavaScript, 600 000 itérations, CPU ÷4 : médiane ${mediane(durees).toFixed(0)} ms (cible < 3000 ms)`);
  console.log(`Plus longue tâche pendant le calcul : ${Math.max(...taches).toFixed(0)} ms (cible ≤ 100 ms)`);
} finally {
  await navigateur.close();
  serveur.close();
}

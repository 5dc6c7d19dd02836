// The credential hash through the pure JavaScript fallback, in headless Chromium on a non-secure
// origin (a made-up host name mapped to loopback) with 4× CPU throttling as a phone stand-in.
// Prints the median of several derivations and the longest task seen.
// Usage: node bench/empreinte/lancer.mjs
import { createHash, pbkdf2Sync } from 'node:crypto';
import { fileURLToPath } from 'node:url';
import { lancerChromium } from '../../tests/outils/chromium.mjs';
import { mediane, servirBanc } from '../commun/banc.mjs';

const ESSAIS = Number(process.env.ESSAIS ?? 5);
const ici = fileURLToPath(new URL('.', import.meta.url));
const serveur = await servirBanc(ici, 'empreinte');

const navigateur = await lancerChromium({ argumentsEnPlus: ['--host-resolver-rules=MAP korvel-lan.test 127.0.0.1'] });
try {
  const page = await navigateur.newPage();
  page.setDefaultTimeout(120_000);
  await page.goto(`http://korvel-lan.test:${serveur.port}/`);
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
  await serveur.arreter();
}

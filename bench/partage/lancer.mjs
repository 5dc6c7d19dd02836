// LAN share benchmark in headless Chromium: builds page.ts, serves it on 127.0.0.1 and prints the
// figures with their bars: the owner's pull cycle with 5 × 10 000 records (idle, and applying one
// change then publishing), the longest main-thread task while the share runs idle, and a phone's
// refresh of a changed 5 × 10 000 snapshot at 4× CPU throttling (the server sends what changed
// since the phone's revision; the whole snapshot's first load is printed beside it). The server's own figures (a 304,
// guessed invitation codes) are printed by bench/lan/serveur-lan.sh.
// Usage: node bench/partage/lancer.mjs   (REPOS_MS: how long the share runs idle, 60000 by default)
import { fileURLToPath } from 'node:url';
import { lancerChromium } from '../../tests/outils/chromium.mjs';
import { bornes, ouvrirBanc, servirBanc } from '../commun/banc.mjs';

const ici = fileURLToPath(new URL('.', import.meta.url));
const TOURS = 7;
const N = 10000;
const REPOS_MS = Number(process.env.REPOS_MS ?? 60000);

let snapshot = '';
let changements = '';
// The phone's refresh reads the snapshot and the changes the page prepared.
const serveur = await servirBanc(ici, 'partage', {
  routes(chemin, res) {
    if (chemin !== '/snapshot.json' && chemin !== '/changements.json') return false;
    res.writeHead(200, { 'content-type': 'application/json; charset=utf-8', etag: `"${Date.now()}"` });
    res.end(chemin === '/snapshot.json' ? snapshot : changements);
    return true;
  },
});

const navigateur = await lancerChromium();
const { ligne, terminer } = bornes({ largeurs: [62, 14] });
const ms = (v) => `${v.toFixed(1)} ms`;
try {
  const page = await ouvrirBanc(navigateur, serveur.adresse, 'bancPartage');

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
  await serveur.arreter();
}
terminer();

// LAN share benchmark in headless Chromium: builds page.ts, serves it on 127.0.0.1 and prints the
// figures with their bars: the owner's pull cycle with 5 × 10 000 records (idle, and applying one
// change then publishing) and the longest main-thread task while the share runs idle; then a phone
// at 4× CPU throttling in a page the host's LAN server serves (build/korvel-bench-lan
// page-telephone, with the page's publication of 5 × 10 000 records): the whole snapshot's first
// load and the refresh after one change, sealed through the session channel against the same work
// plain through routes only that executable has, alternating in the same run, with their ratios.
// The server's own figures (a 304, guessed invitation codes, mutate) are printed by
// bench/lan/serveur-lan.sh.
// Usage: node bench/partage/lancer.mjs   (REPOS_MS: how long the share runs idle, 60000 by default;
// MESURES=principal or MESURES=telephone for one part only; TOURS_TELEPHONE, 7 by default)
import { spawn } from 'node:child_process';
import { existsSync, writeFileSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { lancerChromium } from '../../tests/outils/chromium.mjs';
import { bornes, ouvrirBanc, servirBanc } from '../commun/banc.mjs';

const ici = fileURLToPath(new URL('.', import.meta.url));
const racine = fileURLToPath(new URL('../../', import.meta.url));
const TOURS = 7;
const TOURS_TELEPHONE = Number(process.env.TOURS_TELEPHONE ?? 7);
const N = 10000;
const REPOS_MS = Number(process.env.REPOS_MS ?? 60000);
const MESURES = (process.env.MESURES ?? 'principal,telephone').split(',');
const BANC_LAN = `${racine}build/korvel-bench-lan`;
if (MESURES.includes('telephone') && !existsSync(BANC_LAN)) {
  console.error(`Construire d'abord : ${BANC_LAN} manquant`);
  process.exit(1);
}

const serveur = await servirBanc(ici, 'partage');
const navigateur = await lancerChromium();
const { ligne, terminer } = bornes({ largeurs: [66, 14] });
const ms = (v) => `${v.toFixed(1)} ms`;
const ratio = (a, b) => a / b;
let banc = null;
try {
  const page = await ouvrirBanc(navigateur, serveur.adresse, 'bancPartage');

  if (MESURES.includes('principal')) {
    const p = await page.evaluate(([n, t, r]) => globalThis.bancPartage.principal(n, t, r), [N, TOURS, REPOS_MS]);
    console.log(`Appareil maître, 5 × ${N} fiches : démarrage du partage (instantané complet) ${ms(p.demarrage)} ; cycle au repos le plus long ${ms(p.reposMax)}`);
    console.log(`  instantané après relecture complète d'un module (import) : ${ms(p.snapshot)} (médiane)`);
    ligne('cycle de tirage au repos (rien à appliquer), médiane', ms(p.repos), '5 ms', p.repos < 5);
    ligne('cycle appliquant un changement puis publiant, médiane', ms(p.changement), '400 ms', p.changement < 400);
    ligne(`plus longue tâche pendant ${REPOS_MS / 1000} s de partage au repos`, ms(p.taches.plusLongue), '100 ms', p.taches.plusLongue <= 100);
  }

  if (MESURES.includes('telephone')) {
    // The publication the page's builder makes, served by the host's LAN server with the page.
    const fichier = `${racine}build/bench-partage/instantane.json`;
    writeFileSync(fichier, await page.evaluate((n) => globalThis.bancPartage.texteSnapshot(n), N));
    banc = spawn(BANC_LAN, ['page-telephone', fichier, `${racine}build/bench-partage`], { stdio: ['pipe', 'pipe', 'inherit'] });
    const premiere = await new Promise((resolve, reject) => {
      createInterface({ input: banc.stdout }).once('line', resolve);
      banc.once('exit', (code) => reject(new Error(`korvel-bench-lan a quitté (${code})`)));
    });
    const { port, appareil, cle } = JSON.parse(premiere);
    const telephone = await ouvrirBanc(navigateur, `http://127.0.0.1:${port}/`, 'bancPartage');
    const client = await telephone.context().newCDPSession(telephone);
    await client.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const t = await telephone.evaluate(([tours, a]) => globalThis.bancPartage.telephone(tours, a), [TOURS_TELEPHONE, { appareil, cle }]);
    await client.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    const liste = (v) => v.map((x) => x.toFixed(0)).join(' ');
    console.log(`Téléphone à 4×, instantané de ${t.fiches} fiches servi par le serveur LAN de l'hôte, médianes de ${TOURS_TELEPHONE} tours alternés :`);
    console.log(`  premier chargement complet : scellé ${ms(t.scelle.complet)}, en clair ${ms(t.clair.complet)} (scellé : ${liste(t.bruts.scelle.complet)} ; en clair : ${liste(t.bruts.clair.complet)})`);
    console.log(`  rafraîchissement après un changement : scellé ${ms(t.scelle.rafraichissement)}, en clair ${ms(t.clair.rafraichissement)} (scellé : ${liste(t.bruts.scelle.rafraichissement)} ; en clair : ${liste(t.bruts.clair.rafraichissement)})`);
    const rc = ratio(t.scelle.complet, t.clair.complet);
    const rr = ratio(t.scelle.rafraichissement, t.clair.rafraichissement);
    ligne('premier chargement complet, scellé / en clair, 4×', rc.toFixed(2), '1,30', rc <= 1.3);
    ligne('rafraîchissement après un changement, scellé / en clair, 4×', rr.toFixed(2), '1,30', rr <= 1.3);
    ligne('instantané changé récupéré et redessiné (scellé), processeur ralenti 4×', ms(t.scelle.rafraichissement), '2000 ms', t.scelle.rafraichissement < 2000);
  }
} finally {
  banc?.stdin.end();
  await navigateur.close();
  await serveur.arreter();
}
terminer();

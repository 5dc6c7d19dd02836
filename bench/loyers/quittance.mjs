// The quittance PDF in headless Chromium: the first of a fresh page (content built from the lease
// and its payments, generator and fonts loaded on the way) against the first record sheet of a
// fresh page in the same run (bar ×1,2), then the next quittances of a page against 300 ms;
// medians, PASS/FAIL. Fresh pages alternate which of the two goes first.
// Usage: node bench/loyers/quittance.mjs   (TOURS=5 fresh pages of each, SUIVANTES=9 by default)
import { fileURLToPath } from 'node:url';
import { availableParallelism, loadavg } from 'node:os';
import { lancerChromium } from '../../tests/outils/chromium.mjs';
import { bornes, mediane, ouvrirBanc } from '../commun/banc.mjs';
import { servirPageVite } from '../../tests/outils/page-vite.mjs';

const TOURS = Number(process.env.TOURS ?? 5);
const SUIVANTES = Number(process.env.SUIVANTES ?? 9);
const ici = fileURLToPath(new URL('quittance/', import.meta.url));
const serveur = await servirPageVite(ici, fileURLToPath(new URL('../../build/bench-quittance', import.meta.url)));
const navigateur = await lancerChromium();
const fiches = [];
const premieres = [];
const suivantes = [];
const processeur = { fiches: [], premieres: [], suivantes: [] };

/** Runs one document in the page: wall clock and the page's main-thread task time (CDP), in ms. */
async function mesurer(page, cdp, fonction, argument) {
  const tache = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value * 1000;
  const avant = await tache();
  const r = await page.evaluate(([f, a]) => globalThis.bancQuittance[f](a), [fonction, argument]);
  return { ...r, cpu: (await tache()) - avant };
}
try {
  // A fresh page for each first document: nothing of the generator is loaded or compiled yet.
  const premierDocument = async (sorte) => {
    const page = await ouvrirBanc(navigateur, serveur.adresse, 'bancQuittance', { delai: 120_000 });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    try {
      if (sorte === 'fiche') {
        const fiche = await mesurer(page, cdp, 'fiche');
        fiches.push(fiche.ms);
        processeur.fiches.push(fiche.cpu);
        return;
      }
      const premiere = await mesurer(page, cdp, 'quittance', 0);
      premieres.push(premiere.ms);
      processeur.premieres.push(premiere.cpu);
      for (let i = 1; i <= SUIVANTES; i++) {
        const q = await mesurer(page, cdp, 'quittance', i % 12);
        suivantes.push(q.ms);
        processeur.suivantes.push(q.cpu);
      }
      if (premieres.length === 1) console.log(`quittance : ${(premiere.octets / 1024).toFixed(0)} Kio`);
    } finally {
      await page.close();
    }
  };
  for (let t = 0; t < TOURS; t++) {
    const ordre = t % 2 === 0 ? ['fiche', 'quittance'] : ['quittance', 'fiche'];
    for (const sorte of ordre) await premierDocument(sorte);
  }
} finally {
  await navigateur.close();
  await serveur.arreter();
}

// On a shared machine the wall clock stretches with the queue of runnable processes; the page's
// main-thread time beside it is the work itself.
console.log(`charge de la machine : ${loadavg()[0].toFixed(1)} pour ${availableParallelism()} cœurs`);
const { ligne, terminer } = bornes({ largeurs: [64, 10] });
const chiffre = (nom, valeur) => console.log(`      ${nom.padEnd(64)} ${valeur.padStart(10)}`);
const ms = (v) => `${mediane(v).toFixed(0)} ms`;
const fiche = mediane(fiches);
const premiere = mediane(premieres);
chiffre(`première fiche d’un enregistrement (page neuve, médiane de ${TOURS})`, ms(fiches));
chiffre('  temps du fil principal (médiane)', ms(processeur.fiches));
ligne(`première quittance (page neuve, médiane de ${TOURS}), rapport à la fiche`, `×${(premiere / fiche).toFixed(2)}`, '×1,20', premiere <= 1.2 * fiche);
chiffre('  soit', ms(premieres));
chiffre('  temps du fil principal (médiane)', ms(processeur.premieres));
const suite = mediane(suivantes);
ligne(`quittances suivantes (médiane de ${suivantes.length})`, `${suite.toFixed(0)} ms`, '300 ms', suite <= 300);
chiffre('  temps du fil principal (médiane)', ms(processeur.suivantes));
chiffre('  la plus lente', `${Math.max(...suivantes).toFixed(0)} ms`);
terminer();

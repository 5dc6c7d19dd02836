// The team screen's two speed figures in headless Chromium: the QR code of a 192-byte text (it is
// drawn again on every redraw of the invitation), and opening the screen over 200 accounts and 30
// invitations to its painted table, without and with 2× CPU throttling (a low-end laptop).
// Usage: node bench/equipe/lancer.mjs   (ESSAIS=9 by default; prints medians, never fails)
import { fileURLToPath } from 'node:url';
import { lancerChromium } from '../../tests/outils/chromium.mjs';
import { centile, mediane, verdict } from '../commun/banc.mjs';
import { servirPageVite } from '../../tests/outils/page-vite.mjs';

const ESSAIS = Number(process.env.ESSAIS ?? 9);
const ici = fileURLToPath(new URL('.', import.meta.url));
const sortie = fileURLToPath(new URL('../../build/bench-equipe', import.meta.url));


const serveur = await servirPageVite(ici, sortie);
const navigateur = await lancerChromium();
try {
  const page = await navigateur.newPage({ viewport: { width: 1280, height: 800 } });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  // CPU seconds of the renderer's main thread and of its whole process: on a loaded machine the
  // wall-clock figure mostly measures waiting for a core, these do not.
  const cpu = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const valeur = (nom) => metrics.find((m) => m.name === nom)?.value ?? NaN;
    return { fil: valeur('ThreadTime'), processus: valeur('ProcessTime') };
  };
  await page.goto(serveur.adresse);
  await page.waitForFunction(() => 'bancEquipe' in window);

  // The first calls warm up the code; the figure is over the calls after them.
  await page.evaluate(() => window.bancEquipe.qr(10));
  const durees = await page.evaluate(() => window.bancEquipe.qr(200));
  const mQr = mediane(durees);
  console.log(`QR code d'un texte de 192 octets (version 8) : médiane ${mQr.toFixed(3)} ms, p95 ${centile(durees, 95).toFixed(3)} ms sur ${durees.length} lots de 10 (borne médiane 2 ms) ${verdict(mQr, 2)}`);

  await page.evaluate(() => window.bancEquipe.preparer());
  for (const debit of [1, 2]) {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: debit });
    await page.evaluate(() => window.bancEquipe.ouvrir());
    const ouvertures = [];
    const lectures = [];
    const fils = [];
    const processus = [];
    for (let i = 0; i < ESSAIS; i++) {
      lectures.push(await page.evaluate(() => window.bancEquipe.lireNu()));
      const avant = await cpu();
      ouvertures.push(await page.evaluate(() => window.bancEquipe.ouvrir()));
      const apres = await cpu();
      fils.push((apres.fil - avant.fil) * 1000);
      processus.push((apres.processus - avant.processus) * 1000);
    }
    const m = mediane(ouvertures);
    console.log(
      `Écran de l'équipe, 200 comptes et 30 invitations, CPU ×${debit} : ouvert et peint en ${m.toFixed(1)} ms (médiane de ${ESSAIS}, min ${Math.min(...ouvertures).toFixed(1)}, max ${Math.max(...ouvertures).toFixed(1)}) (borne 150 ms) ${verdict(m, 150)} ; lecture nue des comptes ${mediane(lectures).toFixed(1)} ms`,
    );
    console.log(`  temps CPU par ouverture : fil principal ${mediane(fils).toFixed(1)} ms, processus de rendu ${mediane(processus).toFixed(1)} ms (médianes)`);
  }
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
} finally {
  await navigateur.close();
  await serveur.arreter();
}

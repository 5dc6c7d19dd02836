// The training's two speed figures in the application served by `korvel --navigateur`, in
// headless Chromium: the certificate PDF (the first of the session, with the generator and its
// fonts loaded on the way, then the median of 5) from the click to the file, and the training
// screen opened over 5 × 1 000 training records to its painted cards (median of 5 fresh page
// loads), beside a bare read of the same five stores. The dashboard shown first has read the five
// stores for its counts, and the screen counts from that shared read, as it does in use.
// Usage: node bench/formation/lancer.mjs   (after bash outils/construire.sh; prints, never fails)
import { lancerChromium } from '../../tests/outils/chromium.mjs';
import { mediane, verdict } from '../commun/banc.mjs';
import { demarrerNavigateur } from '../../tests/outils/korvel.mjs';

const ESSAIS = Number(process.env.ESSAIS ?? 5);
const FICHES = 1000;
const ms = (v) => `${v.toFixed(1)} ms`;

const serveur = await demarrerNavigateur();
const navigateur = await lancerChromium();
try {
  const contexte = await navigateur.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  const page = await contexte.newPage();
  const cdp = await contexte.newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  // CPU time of the renderer's main thread: on a loaded machine the wall-clock figure mostly
  // measures waiting for a core, this does not.
  const cpuFil = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime')?.value * 1000;
  await page.goto(serveur.adresse);
  await page.getByLabel('Identifiant du Propriétaire *').fill('Gerant');
  await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('123456');
  await page.getByRole('button', { name: 'Configurer ma structure' }).click();
  await page.getByLabel('Nom complet du signataire').fill('Awa Ndiaye');
  await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
  await page.getByRole('heading', { name: /^Tableau de bord/ }).waitFor();
  const ouvrir = (ecran) => page.evaluate((e) => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { ecran: e } })), ecran);

  // A passed module, written as the screen writes it, so that its certificate can be opened.
  await page.evaluate(
    () =>
      new Promise((ok, ko) => {
        const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
        r.onsuccess = () => {
          const tx = r.result.transaction('formation', 'readwrite');
          tx.objectStore('formation').put({
            id: 'Awa Ndiaye::module1', apprenant_id: 'Awa Ndiaye', module_id: 'module1', etat: 'reussi', note: 20,
            date_reussite: '01/12/2026', date_delivrance: '01/12/2026', reference: 'CERT-IMM-MODULE1-4460',
          });
          tx.oncomplete = () => (r.result.close(), ok());
          tx.onerror = () => ko(tx.error);
        };
      }),
  );
  await ouvrir('formation');
  await page.getByRole('button', { name: 'Certificat officiel' }).waitFor();
  const generateurCharge = await page.evaluate(() => performance.getEntriesByType('resource').some((e) => /\/assets\/(pdfmake|vfs_fonts)-/.test(e.name)));
  const certificat = async () => {
    await page.getByRole('button', { name: 'Certificat officiel' }).click();
    const bouton = page.getByRole('dialog', { name: 'Titre officiel KORVEL' }).getByRole('button', { name: 'Télécharger en PDF officiel' });
    await bouton.waitFor();
    const attente = page.waitForEvent('download');
    const cpuAvant = await cpuFil();
    const debut = performance.now();
    await bouton.click();
    const fichier = await attente;
    const duree = performance.now() - debut;
    const cpu = (await cpuFil()) - cpuAvant;
    await fichier.delete();
    await page.getByRole('dialog', { name: 'Titre officiel KORVEL' }).waitFor({ state: 'detached' });
    return { duree, cpu };
  };
  const premier = await certificat();
  const suivants = [];
  for (let i = 0; i < ESSAIS; i++) suivants.push(await certificat());
  const durees = suivants.map((s) => s.duree);
  console.log(
    `Certificat PDF, premier de la session (générateur ${generateurCharge ? 'déjà chargé' : 'chargé à l\'ouverture du dialogue, clic aussitôt'}) : ${ms(premier.duree)} du clic au fichier, CPU du fil principal ${ms(premier.cpu)} (borne 2 000 ms) ${verdict(premier.duree, 2000)}`,
  );
  console.log(
    `Certificat PDF suivant : médiane ${ms(mediane(durees))} sur ${ESSAIS} (min ${ms(Math.min(...durees))}, max ${ms(Math.max(...durees))}), CPU du fil principal ${ms(mediane(suivants.map((s) => s.cpu)))} (borne 800 ms) ${verdict(mediane(durees), 800)}`,
  );

  // 1 000 training records in each module store.
  const tables = await page.evaluate(
    (n) =>
      new Promise((ok, ko) => {
        const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
        r.onsuccess = () => {
          const fixes = new Set(['comptes', 'parametres', 'journal', 'meta', 'formation']);
          const noms = [...r.result.objectStoreNames].filter((t) => !fixes.has(t));
          const tx = r.result.transaction(noms, 'readwrite');
          for (const t of noms) {
            const magasin = tx.objectStore(t);
            for (let i = 0; i < n; i++) {
              magasin.put({
                id: `entrainement-${i}`, op_uuid: `op-${i}`, version_enregistrement: 1, cree_le: '2026-12-01T08:00:00.000Z', modifie_le: '2026-12-01T08:00:00.000Z',
                est_exemple: false, est_formation: true, nom_client: `Client d'essai ${i}`, observations: 'Fiche créée pendant un exercice guidé de la formation.',
              });
            }
          }
          tx.oncomplete = () => (r.result.close(), ok(noms));
          tx.onerror = () => ko(tx.error);
        };
      }),
    FICHES,
  );
  const ouvertures = [];
  const lectures = [];
  for (let i = 0; i < ESSAIS; i++) {
    await page.reload();
    await page.getByRole('heading', { name: /^Tableau de bord/ }).waitFor();
    // The deferred screens' scripts are fetched 1.5 s after the shell; the figure is the screen's own.
    await page.waitForTimeout(2500);
    ouvertures.push(
      await page.evaluate(
        (n) =>
          new Promise((ok) => {
            const debut = performance.now();
            window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { ecran: 'formation' } }));
            const verifier = () => {
              const cartes = [...document.querySelectorAll('.korvel-formation-carte')];
              const prets = cartes.length === 5 && cartes.every((c) => c.textContent.includes(`créées : ${n} ·`));
              // The frame that shows the cards is painted before the task after its animation frame.
              if (prets) requestAnimationFrame(() => setTimeout(() => ok(performance.now() - debut), 0));
              else requestAnimationFrame(verifier);
            };
            verifier();
          }),
        FICHES,
      ),
    );
    // The same five stores read bare afterwards, for scale.
    lectures.push(
      await page.evaluate(
        (noms) =>
          new Promise((ok, ko) => {
            const debut = performance.now();
            const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
            r.onsuccess = () => {
              const tx = r.result.transaction(noms);
              for (const t of noms) tx.objectStore(t).getAll();
              tx.oncomplete = () => (r.result.close(), ok(performance.now() - debut));
              tx.onerror = () => ko(tx.error);
            };
          }),
        tables,
      ),
    );
  }
  const m = mediane(ouvertures);
  console.log(
    `Écran de formation sur 5 × ${FICHES} fiches d'entraînement, page rechargée : ouvert et peint en ${ms(m)} (médiane de ${ESSAIS}, min ${ms(Math.min(...ouvertures))}, max ${ms(Math.max(...ouvertures))}) (borne 200 ms) ${verdict(m, 200)} ; lecture nue des cinq tables ${ms(mediane(lectures))}`,
  );
  await contexte.close();
} finally {
  await navigateur.close();
  await serveur.arreter();
}

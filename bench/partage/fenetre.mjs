// The owner's side of the LAN share in the real window (WebKitGTK, the host's bridge and server):
// 5 × 10 000 records, the share started from the team screen, one phone session (a phone of the
// tests joining with the invitation link and speaking the sealed protocol). Prints the start of the share, the idle pull cycles, the cycles that apply
// one change and publish (median of 7), and the main thread's longest stall while the share runs
// idle, measured by a timer probe in the page.
// Usage: xvfb-run -a node bench/partage/fenetre.mjs   (REPOS_MS: idle time, 60000 by default)
import { randomUUID } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { KORVEL } from '../../tests/outils/korvel.mjs';
import { bornes, mediane } from '../commun/banc.mjs';
import { remplirDepuisExemples } from '../commun/fenetre.mjs';
import { activerPartage, creerCollaborateur, initialiserProprietaire } from '../../tests/outils/partage-lan.mjs';
import { invitationDuLien, TelephoneLan } from '../../tests/outils/telephone-lan.mjs';
import { PiloteWebDriver, environnementProfil } from '../../tests/outils/webdriver.mjs';

const N = 10000;
const TOURS = 7;
const REPOS_MS = Number(process.env.REPOS_MS ?? 60000);
const ms = (v) => `${v.toFixed(1)} ms`;
const { ligne, terminer } = bornes({ largeurs: [62, 12] });

const profil = mkdtempSync(join(tmpdir(), 'korvel-banc-partage-'));
const pilote = await PiloteWebDriver.demarrer(environnementProfil(profil));
try {
  await pilote.ouvrir(KORVEL);
  await initialiserProprietaire(pilote, { exemples: true });
  await remplirDepuisExemples(pilote, N);
  const debut = Date.now();
  const port = await activerPartage(pilote);
  const demarrage = Date.now() - debut;
  const lien = await creerCollaborateur(pilote, { nom: 'Banc Partage', identifiant: 'banc', motDePasse: 'initial1', pin: '246810', role: 'gestionnaire' });
  const telephone = new TelephoneLan(`http://127.0.0.1:${port}`);
  const { code, secret } = invitationDuLien(lien);
  if ((await telephone.rejoindre(code, secret)).statut !== 200) throw new Error('invitation refusée');
  const connexion = await telephone.connecter('banc', '246810', 'initial1', { pin: '135790', motDePasse: 'personnel2' });
  if (connexion.statut !== 200) throw new Error(`connexion refusée : ${JSON.stringify(connexion.corps)}`);

  // The page's main thread: a 10 ms timer whose lateness is the longest stall.
  await pilote.executer(`window.bancRetard = 0; let t = performance.now();
    window.bancSonde = setInterval(() => { const n = performance.now(); window.bancRetard = Math.max(window.bancRetard, n - t - 10); t = n; }, 10);`);
  await new Promise((r) => setTimeout(r, 5000));
  await pilote.executer(`window.bancRetard = 0; performance.clearMeasures('korvel-cycle-lan');`);
  await new Promise((r) => setTimeout(r, REPOS_MS));
  const repos = await pilote.executer(`return { retard: window.bancRetard, cycles: performance.getEntriesByName('korvel-cycle-lan').map((e) => [e.duration, e.detail.publie]) };`);

  await pilote.executer(`performance.clearMeasures('korvel-cycle-lan');`);
  for (let i = 0; i < TOURS; i++) {
    await telephone.requete('POST', '/api/wifi/mutate', { op_uuid: randomUUID(), type: 'upsert', table: 'clients_immo', record: { id: `banc-nouveau-${i}`, nom_complet: `Banc ${i}` }, force: false });
    await new Promise((r) => setTimeout(r, 4000));
  }
  const details = await pilote.executer(`return performance.getEntriesByName('korvel-cycle-lan').filter((e) => e.detail.appliquees > 0).map((e) => ({ duree: e.duration, ...e.detail }));`);
  const changes = details.map((d) => d.duree);

  console.log(`Fenêtre réelle, 5 × ${N} fiches : démarrage du partage (clic → badge) ${demarrage} ms ; ${repos.cycles.length} cycles au repos, ${repos.cycles.filter((c) => c[1]).length} publiés`);
  ligne('cycle au repos (rien à appliquer), médiane', ms(mediane(repos.cycles.map((c) => c[0]))), '5 ms', mediane(repos.cycles.map((c) => c[0])) < 5);
  const etape = (cle) => ms(mediane(details.map((d) => d[cle] ?? 0)));
  console.log(`  dont application ${etape('application')}, construction de l'instantané ${etape('construction')}, transmission à l'hôte ${etape('transmission')} (médianes)`);
  ligne(`cycle appliquant un changement puis publiant, médiane de ${changes.length}`, ms(mediane(changes)), '400 ms', mediane(changes) < 400);
  ligne(`plus long blocage du fil principal, ${REPOS_MS / 1000} s de partage au repos`, ms(repos.retard), '100 ms', repos.retard <= 100);
} finally {
  await pilote.arreter();
  rmSync(profil, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
}
terminer();

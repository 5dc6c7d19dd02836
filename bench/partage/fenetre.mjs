// The owner's side of the LAN share in the real window (WebKitGTK, the host's bridge and server):
// 5 × 10 000 records, the share started from the team screen, one phone session (an HTTP client
// with a real token). Prints the start of the share, the idle pull cycles, the cycles that apply
// one change and publish (median of 7), and the main thread's longest stall while the share runs
// idle, measured by a timer probe in the page.
// Usage: xvfb-run -a node bench/partage/fenetre.mjs   (REPOS_MS: idle time, 60000 by default)
import { pbkdf2Sync, randomUUID } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { KORVEL } from '../../tests/outils/korvel.mjs';
import { bornes, mediane } from '../commun/banc.mjs';
import { remplirDepuisExemples } from '../commun/fenetre.mjs';
import { activerPartage, creerCollaborateur, initialiserProprietaire } from '../../tests/outils/partage-lan.mjs';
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
  await creerCollaborateur(pilote, { nom: 'Banc Partage', identifiant: 'banc', motDePasse: 'initial1', pin: '246810', role: 'gestionnaire' });

  const api = async (methode, chemin, corps, jeton) => {
    const entetes = { Accept: 'application/json' };
    if (corps !== undefined) entetes['Content-Type'] = 'application/json';
    if (jeton) entetes.Authorization = `Bearer ${jeton}`;
    const r = await fetch(`http://127.0.0.1:${port}${chemin}`, { method: methode, headers: entetes, body: corps === undefined ? undefined : JSON.stringify(corps) });
    return r.json();
  };
  const empreinte = (secret, sel) => pbkdf2Sync(secret, Buffer.from(sel, 'hex'), 600000, 32, 'sha256').toString('hex');
  const sel = await api('GET', '/api/wifi/salt?identifiant=banc');
  const nouveau = randomUUID().replace(/-/g, '');
  const { token } = await api('POST', '/api/wifi/login', {
    identifiant: 'banc',
    pin_hash_hex: empreinte('246810', sel.sel_hex),
    mot_de_passe_hash_hex: empreinte('initial1', sel.sel_hex),
    code_invite: '',
    nouveau_sel_hex: nouveau,
    nouveau_pin_hash_hex: empreinte('135790', nouveau),
    nouveau_mdp_hash_hex: empreinte('personnel2', nouveau),
    device_label: 'Navigateur collaborateur',
  });

  // The page's main thread: a 10 ms timer whose lateness is the longest stall.
  await pilote.executer(`window.bancRetard = 0; let t = performance.now();
    window.bancSonde = setInterval(() => { const n = performance.now(); window.bancRetard = Math.max(window.bancRetard, n - t - 10); t = n; }, 10);`);
  await new Promise((r) => setTimeout(r, 5000));
  await pilote.executer(`window.bancRetard = 0; performance.clearMeasures('korvel-cycle-lan');`);
  await new Promise((r) => setTimeout(r, REPOS_MS));
  const repos = await pilote.executer(`return { retard: window.bancRetard, cycles: performance.getEntriesByName('korvel-cycle-lan').map((e) => [e.duration, e.detail.publie]) };`);

  await pilote.executer(`performance.clearMeasures('korvel-cycle-lan');`);
  for (let i = 0; i < TOURS; i++) {
    await api('POST', '/api/wifi/mutate', { op_uuid: randomUUID(), type: 'upsert', table: 'clients_immo', record: { id: `banc-nouveau-${i}`, nom_complet: `Banc ${i}` }, force: false }, token);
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

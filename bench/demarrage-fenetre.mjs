// Cold start of the real window, from process start to the first frame painted with the
// application's content. Each run starts with an empty profile, as on a first start. The graphics
// stack's shader cache is per machine: the very first start fills it (printed apart), the measured
// starts share it, as every start after the first one on a machine does.
// Run under a display: xvfb-run -a node bench/demarrage-fenetre.mjs
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { KORVEL } from '../tests/outils/korvel.mjs';

const ESSAIS = Number(process.env.ESSAIS ?? 5);
const CIBLE_MS = 600;

const cacheSysteme = mkdtempSync(join(tmpdir(), 'korvel-bench-cache-'));

function unDemarrage() {
  const profil = mkdtempSync(join(tmpdir(), 'korvel-bench-'));
  const debut = performance.now();
  const processus = spawn(KORVEL, [], {
    env: { ...process.env, KORVEL_MESURE_DEMARRAGE: '1', XDG_DATA_HOME: join(profil, 'd'), XDG_CACHE_HOME: cacheSysteme },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  return new Promise((resoudre, rejeter) => {
    let duree = null;
    const delai = setTimeout(() => processus.kill('SIGKILL'), 30_000);
    processus.stdout.on('data', (morceau) => {
      if (duree === null && String(morceau).includes('premier-rendu')) duree = performance.now() - debut;
    });
    processus.on('exit', () => {
      clearTimeout(delai);
      rmSync(profil, { recursive: true, force: true });
      if (duree === null) rejeter(new Error('pas de premier rendu'));
      else resoudre(duree);
    });
  });
}

const premier = await unDemarrage();
const durees = [];
for (let i = 0; i < ESSAIS; i++) durees.push(await unDemarrage());
const triees = [...durees].sort((a, b) => a - b);
const mediane = triees[Math.floor(triees.length / 2)];
rmSync(cacheSysteme, { recursive: true, force: true });
console.log(`Tout premier démarrage de la machine (cache graphique vide) : ${premier.toFixed(0)} ms`);
console.log(`Démarrages (ms) : ${durees.map((d) => d.toFixed(0)).join(', ')}`);
console.log(`Démarrage à froid jusqu'au premier rendu : médiane ${mediane.toFixed(0)} ms sur ${ESSAIS} (cible < ${CIBLE_MS} ms)`);

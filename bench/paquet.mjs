// The Debian package: its size and the executable's share of it; and a second start of the window
// on the same profile, which hands over to the first window over the session bus and ends, timed
// to its exit (median of 5), beside the first start's time to its first painted frame (median of 5,
// fresh profiles).
// Run under a display after a build: xvfb-run -a node bench/paquet.mjs   (KORVEL_BUILD names the build)
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { demarrerBusSession } from '../tests/outils/bus-session.mjs';
import { BUILD, KORVEL, arreterProcessus } from '../tests/outils/korvel.mjs';
import { environnementProfil } from '../tests/outils/webdriver.mjs';
import { mediane, unDemarrage } from './demarrage-commun.mjs';

const ESSAIS = Number(process.env.ESSAIS ?? 5);
const ko = (octets) => `${(octets / 1024).toFixed(0)} Kio`;

const deb = readdirSync(BUILD).find((f) => /^korvel_[\d.]+_amd64\.deb$/.test(f));
if (!deb) {
  console.error(`Aucun paquet dans ${BUILD} : construire d'abord (bash outils/construire.sh).`);
  process.exit(1);
}
const taillePaquet = statSync(join(BUILD, deb)).size;
const contenu = execFileSync('dpkg-deb', ['--contents', join(BUILD, deb)], { encoding: 'utf8' });
const tailleProgramme = Number(/^\S+\s+\S+\s+(\d+)\s.*\.\/usr\/bin\/korvel$/m.exec(contenu)?.[1] ?? 0);
const installe = contenu
  .split('\n')
  .filter((l) => l.startsWith('-'))
  .reduce((somme, l) => somme + Number(l.split(/\s+/)[2]), 0);
console.log(`Paquet ${deb} : ${ko(taillePaquet)} ; installé : ${ko(installe)}, dont le programme ${ko(tailleProgramme)} (${((100 * tailleProgramme) / installe).toFixed(1)} %)`);

const profils = [];
const profilNeuf = () => {
  const profil = mkdtempSync(join(tmpdir(), 'korvel-bench-paquet-'));
  profils.push(profil);
  return profil;
};
const bus = await demarrerBusSession();
let premier = null;
try {
  const premiers = [];
  for (let i = 0; i < ESSAIS; i++) {
    premiers.push(await unDemarrage(KORVEL, { ...environnementProfil(profilNeuf()), DBUS_SESSION_BUS_ADDRESS: bus.adresse, KORVEL_MESURE_DEMARRAGE: '1' }));
  }
  const env = { ...environnementProfil(profilNeuf()), DBUS_SESSION_BUS_ADDRESS: bus.adresse };
  premier = spawn(KORVEL, [], { env, stdio: 'ignore' });
  const fin = Date.now() + 60_000;
  while (Date.now() < fin && !spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^KORVEL Agence Immobilière Pro$']).stdout.length) {
    await new Promise((r) => setTimeout(r, 100));
  }
  const seconds = [];
  for (let i = 0; i < ESSAIS; i++) {
    const debut = performance.now();
    const r = spawnSync(KORVEL, [], { env, timeout: 30_000 });
    if (r.status !== 0) throw new Error(`second lancement : statut ${r.status} ${r.stderr}`);
    seconds.push(performance.now() - debut);
  }
  const liste = (valeurs) => valeurs.map((v) => v.toFixed(0)).join(', ');
  console.log(`Premier lancement jusqu'au premier rendu (ms) : ${liste(premiers)} ; médiane ${mediane(premiers).toFixed(0)} ms`);
  console.log(`Second lancement jusqu'à sa fin (ms) : ${liste(seconds)} ; médiane ${mediane(seconds).toFixed(0)} ms`);
} finally {
  if (premier) await arreterProcessus(premier);
  await bus.arreter();
  await new Promise((r) => setTimeout(r, 1000));
  for (const profil of profils) rmSync(profil, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
}

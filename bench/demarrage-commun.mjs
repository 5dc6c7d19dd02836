// Shared by the window start-up benchmarks: one start of a window program, timed from its spawn to
// the "premier-rendu" line it prints once the awaited frame was painted; the floor program (a bare
// web view that paints a trivial page from the same kind of custom scheme); medians and bars.
// Floor and real starts alternate, so that a machine that slows down or speeds up during the run
// weighs on both alike, and the bars are the floor plus a margin measured in the same run.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { BUILD } from '../tests/outils/korvel.mjs';

export const PLANCHER = join(BUILD, 'korvel-plancher-fenetre');
export const ESSAIS = Number(process.env.ESSAIS ?? 5);

export const mediane = (valeurs) => [...valeurs].sort((a, b) => a - b)[valeurs.length >> 1];
const ms = (valeur) => `${valeur.toFixed(0)} ms`;

export function verifierPlancher() {
  if (!existsSync(PLANCHER)) {
    console.error(`${PLANCHER} manque : construire d'abord la fenêtre (bash outils/construire.sh).`);
    process.exit(1);
  }
}

/**
 * Starts `binaire` with `env` added to the environment and resolves with the milliseconds from
 * the spawn to its "premier-rendu" line; the program exits by itself once it printed it.
 */
export function unDemarrage(binaire, env, args = []) {
  const debut = performance.now();
  const processus = spawn(binaire, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resoudre, rejeter) => {
    let duree = null;
    // Generous: a loaded machine can take tens of seconds; a start that never paints still ends.
    const delai = setTimeout(() => processus.kill('SIGKILL'), 120_000);
    processus.stdout.on('data', (morceau) => {
      if (duree === null && String(morceau).includes('premier-rendu')) duree = performance.now() - debut;
    });
    processus.on('exit', () => {
      clearTimeout(delai);
      if (duree === null) rejeter(new Error(`${binaire} : pas de premier rendu`));
      else resoudre(duree);
    });
  });
}

/** A start of the floor with a fresh profile, sharing the graphics cache folder `cache`. */
export async function unPlancher(cache) {
  const profil = mkdtempSync(join(tmpdir(), 'korvel-bench-plancher-'));
  try {
    return await unDemarrage(PLANCHER, { XDG_DATA_HOME: join(profil, 'd'), XDG_CACHE_HOME: cache });
  } finally {
    rmSync(profil, { recursive: true, force: true });
  }
}

/** Runs `essais` floor starts and `essais` real starts, alternating; resolves with both lists. */
export async function alterner(essais, plancher, reel) {
  const planchers = [];
  const reels = [];
  for (let i = 0; i < essais; i++) {
    planchers.push(await plancher());
    reels.push(await reel());
  }
  return { planchers, reels };
}

/** Prints the figures of one bar: the real median against the floor median plus `marge`. */
export function afficherBarre(libelle, { planchers, reels }, marge) {
  const plancher = mediane(planchers);
  const reel = mediane(reels);
  const limite = plancher + marge;
  console.log(`Plancher (fenêtre WebKitGTK nue, page triviale) (ms) : ${planchers.map((d) => d.toFixed(0)).join(', ')}`);
  console.log(`${libelle} (ms) : ${reels.map((d) => d.toFixed(0)).join(', ')}`);
  console.log(
    `${libelle} : médiane ${ms(reel)} ; plancher ${ms(plancher)} ; écart ${ms(reel - plancher)} ; ` +
      `rapport ${(reel / plancher).toFixed(2)} ; barre plancher + ${marge} ms = ${ms(limite)} : ` +
      `${reel <= limite ? 'PASS' : 'FAIL'}`,
  );
}

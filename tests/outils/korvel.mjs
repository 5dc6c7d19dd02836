// Starts the built application for tests: `korvel --navigateur` on a free loopback port.
import { spawn } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const RACINE = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
// KORVEL_BUILD names the build folder under test (default: build).
export const BUILD = join(RACINE, process.env.KORVEL_BUILD ?? 'build');
export const KORVEL = join(BUILD, 'korvel');
export const CAPTURES = join(RACINE, 'build', 'screenshots');

export function dossierCaptures() {
  mkdirSync(CAPTURES, { recursive: true });
  return CAPTURES;
}

/** Serves the asset store on 127.0.0.1 and resolves with its address once it listens. */
export function demarrerNavigateur() {
  const processus = spawn(KORVEL, ['--navigateur', '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((resoudre, rejeter) => {
    let sortie = '';
    const delai = setTimeout(() => rejeter(new Error(`korvel --navigateur muet : ${sortie}`)), 10_000);
    processus.stdout.on('data', (morceau) => {
      sortie += morceau;
      const adresse = /http:\/\/127\.0\.0\.1:\d+\//.exec(sortie);
      if (adresse) {
        clearTimeout(delai);
        resoudre({ adresse: adresse[0], arreter: () => arreterProcessus(processus) });
      }
    });
    processus.on('exit', (code) => rejeter(new Error(`korvel --navigateur terminé (${code}) : ${sortie}`)));
  });
}

export function arreterProcessus(processus) {
  // A process ended by a signal has no exit code, only its signal.
  if (processus.exitCode !== null || processus.signalCode !== null) return Promise.resolve();
  return new Promise((resoudre) => {
    const force = setTimeout(() => processus.kill('SIGKILL'), 5000);
    processus.once('exit', () => {
      clearTimeout(force);
      resoudre();
    });
    processus.kill('SIGTERM');
  });
}

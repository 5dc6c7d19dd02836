// A private D-Bus session bus for a test or a benchmark: the desktop session's bus, through which a
// second start of the application hands over to the first one.
import { spawn } from 'node:child_process';
import { arreterProcessus } from './korvel.mjs';

/** Starts a session bus; resolves with its address and `arreter()`. */
export function demarrerBusSession() {
  const processus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resoudre, rejeter) => {
    let sortie = '';
    const delai = setTimeout(() => rejeter(new Error('dbus-daemon ne répond pas')), 10_000);
    processus.stdout.on('data', (morceau) => {
      sortie += morceau;
      const ligne = sortie.split('\n')[0];
      if (sortie.includes('\n') && ligne.startsWith('unix:')) {
        clearTimeout(delai);
        resoudre({ adresse: ligne.trim(), arreter: () => arreterProcessus(processus) });
      }
    });
    processus.on('exit', (code) => rejeter(new Error(`dbus-daemon terminé (${code})`)));
  });
}

// One window per user profile: a second start on the session bus hands over to the first window
// and ends; without a bus, the profile's lock makes it say that the application is already open.
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { demarrerBusSession } from '../outils/bus-session.mjs';
import { KORVEL, arreterProcessus } from '../outils/korvel.mjs';
import { environnementProfil } from '../outils/webdriver.mjs';

const TITRE = 'KORVEL Agence Immobilière Pro';

/** The X windows that carry the application's title and are mapped. */
function fenetres() {
  const r = spawnSync('xdotool', ['search', '--onlyvisible', '--name', `^${TITRE}$`], { encoding: 'utf8' });
  return r.stdout.split('\n').filter(Boolean);
}

/** Waits for the window of `processus`; if none comes, says whether it ended and what it wrote. */
async function attendreFenetre(processus, delaiMs = 60_000) {
  const fin = Date.now() + delaiMs;
  while (Date.now() < fin && processus.exitCode === null && processus.signalCode === null) {
    const liste = fenetres();
    if (liste.length > 0) return liste;
    await new Promise((r) => setTimeout(r, 100));
  }
  const etat = processus.exitCode !== null || processus.signalCode !== null ? `terminé (${processus.exitCode ?? processus.signalCode})` : 'toujours en cours';
  throw new Error(`la fenêtre n'est pas apparue ; le programme est ${etat} ; sa sortie d'erreur : ${processus.sortieErreur.slice(-2000)}`);
}

/** Starts the application, keeping what it writes on its error output for a failure's message. */
function demarrer(env) {
  const processus = spawn(KORVEL, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  processus.sortieErreur = '';
  processus.stderr.on('data', (d) => (processus.sortieErreur += d));
  return processus;
}

/** Starts a second copy and resolves with its exit status, output and duration. */
function secondDemarrage(env) {
  const debut = Date.now();
  const r = spawnSync(KORVEL, [], { env, encoding: 'utf8', timeout: 30_000 });
  return { statut: r.status, erreur: r.stderr, dureeMs: Date.now() - debut };
}

for (const avecBus of [true, false]) {
  describe(avecBus ? 'une seule fenêtre, avec un bus de session' : 'une seule fenêtre, sans bus de session', () => {
    let bus = null;
    let profil;
    let env;
    let premier;

    before(async () => {
      profil = mkdtempSync(join(tmpdir(), 'korvel-instance-'));
      env = environnementProfil(profil);
      delete env.DBUS_SESSION_BUS_ADDRESS;
      if (avecBus) {
        bus = await demarrerBusSession();
        env.DBUS_SESSION_BUS_ADDRESS = bus.adresse;
      }
      premier = demarrer(env);
      await attendreFenetre(premier);
    });
    after(async () => {
      if (premier) await arreterProcessus(premier);
      await bus?.arreter();
      rmSync(profil, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
    });

    it(avecBus ? 'un second lancement passe la main à la fenêtre ouverte' : 'un second lancement dit que l’application est déjà ouverte', () => {
      const avant = fenetres();
      assert.equal(avant.length, 1);
      const second = secondDemarrage(env);
      console.log(`second lancement terminé en ${second.dureeMs} ms`);
      if (avecBus) {
        assert.equal(second.statut, 0, second.erreur);
      } else {
        assert.equal(second.statut, 1);
        assert.equal(
          second.erreur,
          'KORVEL Agence Immobilière Pro est déjà ouvert pour cet utilisateur : utilisez la fenêtre déjà ouverte.\n',
        );
      }
      assert.deepEqual(fenetres(), avant);
      assert.equal(premier.exitCode, null, 'la première fenêtre doit rester ouverte');
    });

    if (avecBus) {
      it('la fenêtre porte la classe de son entrée de menu', () => {
        const classe = execFileSync('xprop', ['-id', fenetres()[0], 'WM_CLASS'], { encoding: 'utf8' });
        assert.match(classe, /"com\.korvel\.agence-immobiliere"/);
      });

      it('un autre profil ouvre sa propre fenêtre', async () => {
        const autre = mkdtempSync(join(tmpdir(), 'korvel-instance-autre-'));
        const deuxieme = spawn(KORVEL, [], { env: { ...environnementProfil(autre), DBUS_SESSION_BUS_ADDRESS: bus.adresse }, stdio: 'ignore' });
        try {
          const fin = Date.now() + 60_000;
          while (fenetres().length < 2 && Date.now() < fin) await new Promise((r) => setTimeout(r, 100));
          assert.equal(fenetres().length, 2);
        } finally {
          await arreterProcessus(deuxieme);
          rmSync(autre, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
        }
      });
    }
  });
}

// A small W3C WebDriver client for WebKitWebDriver, which starts and drives the real window.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createServer } from 'node:net';
import { arreterProcessus } from './korvel.mjs';

function portLibre() {
  return new Promise((resoudre, rejeter) => {
    const serveur = createServer();
    serveur.listen(0, '127.0.0.1', () => {
      const { port } = serveur.address();
      serveur.close(() => resoudre(port));
    });
    serveur.on('error', rejeter);
  });
}

async function attendre(condition, delaiMs, message) {
  const fin = Date.now() + delaiMs;
  for (;;) {
    try {
      if (await condition()) return;
    } catch {
      // not ready yet
    }
    if (Date.now() > fin) throw new Error(message);
    await new Promise((r) => setTimeout(r, 100));
  }
}

export class PiloteWebDriver {
  static async demarrer(env) {
    const pilote = new PiloteWebDriver(env);
    await pilote.lancerPilote();
    return pilote;
  }

  constructor(env) {
    this.env = env;
    this.session = null;
    this.sortie = '';
  }

  async lancerPilote() {
    const port = await portLibre();
    this.base = `http://127.0.0.1:${port}`;
    this.processus = spawn('WebKitWebDriver', [`--port=${port}`], { env: this.env, stdio: ['ignore', 'pipe', 'pipe'] });
    // The driver's output carries the window's own messages: its end is kept for a failure report.
    const garder = (morceau) => {
      this.sortie = (this.sortie + morceau.toString()).slice(-16_000);
    };
    this.processus.stdout.on('data', garder);
    this.processus.stderr.on('data', garder);
    await attendre(async () => (await fetch(`${this.base}/status`)).ok, 10_000, 'WebKitWebDriver ne répond pas');
  }

  /** One WebDriver command; none may wait longer than `delaiMs`. */
  async requete(methode, chemin, corps, delaiMs = 300_000) {
    const reponse = await fetch(`${this.base}${chemin}`, {
      method: methode,
      headers: { 'Content-Type': 'application/json' },
      body: corps === undefined ? undefined : JSON.stringify(corps),
      signal: AbortSignal.timeout(delaiMs),
    });
    const json = await reponse.json();
    if (!reponse.ok) throw new Error(`${methode} ${chemin} : ${JSON.stringify(json.value)}`);
    return json.value;
  }

  /**
   * Starts the application with --automation in a new session. A start that does not reach the
   * driver within a minute is reported with what the processes and the driver said, then the
   * driver and its windows are ended and a new driver tries once more: a busy machine has been
   * seen to leave the driver waiting forever for a window it started.
   */
  async ouvrir(binaire) {
    const demande = {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: binaire, args: ['--automation'] } } },
    };
    let valeur;
    try {
      valeur = await this.requete('POST', '/session', demande, 60_000);
    } catch (erreur) {
      if (erreur.name !== 'TimeoutError') throw erreur;
      console.error(`WebKitWebDriver : session non ouverte en 60 s, nouvel essai.\n${this.etatProcessus()}\n${this.sortie}`);
      this.arreterFenetres();
      await arreterProcessus(this.processus);
      await this.lancerPilote();
      valeur = await this.requete('POST', '/session', demande, 60_000);
    }
    this.session = valeur.sessionId;
    return valeur.capabilities;
  }

  /** The driver's child processes (the windows it started), with their state. */
  etatProcessus() {
    try {
      return execFileSync('ps', ['-o', 'pid,stat,etime,args', '--ppid', String(this.processus.pid)], { encoding: 'utf8' });
    } catch {
      return '(aucun processus enfant)';
    }
  }

  arreterFenetres() {
    try {
      execFileSync('pkill', ['-KILL', '-P', String(this.processus.pid)]);
    } catch {
      // nothing left to end
    }
  }

  s(chemin) {
    return `/session/${this.session}${chemin}`;
  }

  url() {
    return this.requete('GET', this.s('/url'));
  }
  rectangle() {
    return this.requete('GET', this.s('/window/rect'));
  }
  redimensionner(width, height) {
    return this.requete('POST', this.s('/window/rect'), { width, height });
  }
  executer(script, args = []) {
    return this.requete('POST', this.s('/execute/sync'), { script, args });
  }
  /** Runs an async function body; its return value (awaited) is the result. */
  executerAsync(corps, args = []) {
    const script = `const fin = arguments[arguments.length - 1];
      (async (...a) => { ${corps} })(...Array.from(arguments).slice(0, -1)).then(fin, (e) => fin({ rejet: String(e) }));`;
    return this.requete('POST', this.s('/execute/async'), { script, args });
  }
  /** The page's visible text. */
  texte() {
    return this.executer('return document.body.innerText');
  }
  /** Types into a field found by its label text, as React expects (the value setter, then input). */
  saisir(libelle, valeur) {
    return this.executer(
      `const l = [...document.querySelectorAll('label')].find((e) => e.firstElementChild?.textContent === arguments[0]);
       const champ = l.querySelector('input, select');
       const proto = champ.tagName === 'SELECT' ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
       Object.getOwnPropertyDescriptor(proto, 'value').set.call(champ, arguments[1]);
       champ.dispatchEvent(new Event(champ.tagName === 'SELECT' ? 'change' : 'input', { bubbles: true }));`,
      [libelle, valeur],
    );
  }
  cliquer(intitule) {
    return this.executer(`[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0]).click();`, [intitule]);
  }
  /** Waits until the page's text holds `extrait`. */
  attendreTexte(extrait, delaiMs = 15_000) {
    return attendre(async () => (await this.texte()).includes(extrait), delaiMs, `« ${extrait} » n'est pas apparu`);
  }
  /** Screenshot of the web view, after the last change has been painted. */
  async capture() {
    await this.executerAsync('await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));');
    return Buffer.from(await this.requete('GET', this.s('/screenshot')), 'base64');
  }
  async attendre(condition, delaiMs = 10_000, message = 'délai dépassé') {
    await attendre(condition, delaiMs, message);
  }

  async fermer() {
    if (this.session) {
      await this.requete('DELETE', this.s('')).catch(() => {});
      this.session = null;
    }
  }

  async arreter() {
    await this.fermer();
    await arreterProcessus(this.processus);
  }
}

/** The environment that gives the application the per-user profile held in the folder `profil`. */
export function environnementProfil(profil) {
  return {
    ...process.env,
    XDG_DATA_HOME: join(profil, 'donnees'),
    XDG_CACHE_HOME: join(profil, 'cache'),
    // Mesa's shader cache is written by the window's processes for a moment after the driver
    // stops; nothing to test there, and it would race with the removal of the profile.
    MESA_SHADER_CACHE_DISABLE: 'true',
  };
}

/**
 * Starts the application's window through WebKitWebDriver on a fresh per-user profile, as on a
 * first start. `fermer()` ends the window and the driver and removes the profile.
 */
export async function fenetreSurProfilNeuf(binaire, prefixe = 'korvel-bureau-') {
  const profil = mkdtempSync(join(tmpdir(), prefixe));
  const pilote = await PiloteWebDriver.demarrer(environnementProfil(profil));
  await pilote.ouvrir(binaire);
  return {
    pilote,
    profil,
    async fermer() {
      await pilote.arreter();
      rmSync(profil, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
    },
  };
}

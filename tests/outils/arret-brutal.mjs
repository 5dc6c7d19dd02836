// Crash safety of the real window: the page saves records through the module form as fast as it
// can, the window and every WebKit process under it are killed with SIGKILL at a random moment,
// the window is started again on the same profile, and the database is read back raw. Used by
// tests/bureau/arret-brutal.test.mjs (a few kills) and outils/arrets-brutaux.mjs (a long campaign).
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { arreterProcessus, KORVEL } from './korvel.mjs';
import { environnementProfil, PiloteWebDriver } from './webdriver.mjs';

const BASE = 'korvel_com_korvel_agence_immobiliere';
const TABLE = 'caisse_immo';
const COMPTE = 'gerant';
const PIN = '482916';

/** A small seeded generator (mulberry32), so that a campaign's moments can be replayed. */
export function generateur(graine) {
  let a = graine >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Every process under `pid`, deepest first. */
function descendants(pid) {
  let enfants = [];
  try {
    enfants = execFileSync('ps', ['-o', 'pid=', '--ppid', String(pid)], { encoding: 'utf8' }).split('\n').map((l) => Number(l.trim())).filter((n) => n > 0);
  } catch {
    // no children
  }
  return enfants.flatMap((e) => [...descendants(e), e]);
}

/**
 * The loop the page runs: open a new cash operation, fill two fields, save, wait until the list
 * shows the success message, and count the saves the page confirmed with their labels.
 */
const RAFALE = `
  const tour = arguments[0];
  const r = (window.__rafale = { confirmees: [], erreur: null });
  const attendre = (condition, ms = 10000) => new Promise((ok, ko) => {
    const fin = Date.now() + ms;
    const essai = () => {
      const v = condition();
      if (v) return ok(v);
      if (Date.now() > fin) return ko(new Error('délai : ' + condition));
      setTimeout(essai, 2);
    };
    essai();
  });
  const bouton = (nom) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === nom || b.getAttribute('aria-label') === nom);
  const remplir = (id, v) => {
    const champ = document.getElementById(id);
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(champ, v);
    champ.dispatchEvent(new Event('input', { bubbles: true }));
  };
  (async () => {
    for (let n = 0; ; n++) {
      (await attendre(() => bouton('Ajouter Opération caisse') || bouton('Créer le premier élément'))).click();
      await attendre(() => document.getElementById('f-libelle_operation'));
      const libelle = 'Rafale ' + tour + '-' + n;
      remplir('f-libelle_operation', libelle);
      remplir('f-montant', String(1000 + n));
      bouton('Enregistrer').click();
      await attendre(() => !document.getElementById('f-libelle_operation') && (document.querySelector('.korvel-message')?.textContent ?? '').includes('Enregistrement créé avec succès.'));
      r.confirmees.push(libelle);
    }
  })().catch((e) => (r.erreur = String(e)));`;

/** The journal and the cash records as the database holds them, read without the application's code. */
const LIRE_BASE = `
  const ouverture = indexedDB.open('${BASE}');
  await new Promise((ok, ko) => ((ouverture.onsuccess = ok), (ouverture.onerror = ko)));
  const db = ouverture.result;
  const tout = (magasin) => new Promise((ok, ko) => {
    const g = db.transaction(magasin).objectStore(magasin).getAll();
    g.onsuccess = () => ok(g.result);
    g.onerror = () => ko(g.error);
  });
  const resultat = { journal: await tout('journal'), fiches: await tout('${TABLE}') };
  db.close();
  return resultat;`;

/**
 * What must hold after any crash: the chain verifies from its first entry, every cash record is
 * whole and has its creation entry and every creation entry its record, and every save the page
 * confirmed before the kill is there. Returns the list of faults (empty when all holds).
 */
export function verifierBase({ journal, fiches }, confirmees) {
  const fautes = [];
  const entrees = [...journal].sort((a, b) => (a.horodatage < b.horodatage ? -1 : a.horodatage > b.horodatage ? 1 : 0));
  let precedent = '0'.repeat(64);
  entrees.forEach((e, i) => {
    const attendu = createHash('sha256').update(`${e.hash_precedent}|${e.horodatage}|${e.utilisateur}|${e.action}|${e.cible}|${e.details}`).digest('hex');
    if (e.hash_precedent !== precedent || e.hash_courant !== attendu) fautes.push(`chaîne rompue à l'entrée ${i} (${e.action} ${e.cible})`);
    precedent = e.hash_courant;
  });
  const creations = new Set(entrees.filter((e) => e.action === 'CREATION' && e.cible.startsWith(`${TABLE}:`)).map((e) => `${e.cible} ${e.details}`));
  const ids = new Set();
  for (const f of fiches) {
    ids.add(`${TABLE}:${f.id}`);
    const entiere = typeof f.id === 'string' && typeof f.op_uuid === 'string' && f.version_enregistrement === 1 && typeof f.cree_le === 'string' &&
      typeof f.modifie_le === 'string' && /^Rafale \d+-\d+$/.test(f.libelle_operation) && typeof f.montant === 'number';
    if (!entiere) fautes.push(`fiche incomplète : ${JSON.stringify(f)}`);
    if (!creations.has(`${TABLE}:${f.id} version=1`)) fautes.push(`fiche sans entrée de journal : ${f.id}`);
  }
  for (const c of creations) if (!ids.has(c.split(' ')[0])) fautes.push(`entrée de journal sans fiche : ${c}`);
  const libelles = new Set(fiches.map((f) => f.libelle_operation));
  for (const l of confirmees) if (!libelles.has(l)) fautes.push(`enregistrement confirmé perdu : ${l}`);
  return fautes;
}

/** A window on a per-user profile that can be killed and started again. */
class Fenetre {
  constructor(profil) {
    this.env = environnementProfil(profil);
  }

  async demarrer() {
    this.pilote = await PiloteWebDriver.demarrer(this.env);
    await this.pilote.ouvrir(KORVEL);
  }

  /** The window's processes: the application and the WebKit processes it started. */
  processus() {
    return descendants(this.pilote.processus.pid);
  }

  /** SIGKILL to the window and all its WebKit processes at once, then the driver goes too. */
  async tuer(pids) {
    for (const pid of pids) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
    this.pilote.session = null;
    await arreterProcessus(this.pilote.processus);
    return pids.length;
  }

  async arreter() {
    await this.pilote?.arreter();
  }
}

async function ouvrirCaisse(pilote) {
  await pilote.executer("window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { moduleId: 'module5' } }));");
  await pilote.attendre(async () => (await pilote.executer("return Boolean([...document.querySelectorAll('button')].find((b) => b.getAttribute('aria-label') === 'Ajouter Opération caisse' || b.textContent.trim() === 'Créer le premier élément'))")), 15_000, "l'écran de la caisse ne s'ouvre pas");
}

/**
 * Runs `arrets` kills on one profile. `journal` receives one line per kill. Resolves with the
 * figures of each round and the faults found (none expected).
 */
export async function campagneArretsBrutaux({ arrets, graine, delaiMin = 300, delaiMax = 4000, journal = () => {} }) {
  const hasard = generateur(graine);
  const profil = mkdtempSync(join(tmpdir(), 'korvel-arret-brutal-'));
  const fenetre = new Fenetre(profil);
  const tours = [];
  const fautes = [];
  try {
    await fenetre.demarrer();
    const { pilote } = fenetre;
    await pilote.attendreTexte("Initialisation de l'appareil maître", 30_000);
    await pilote.saisir('Identifiant du Propriétaire *', COMPTE);
    await pilote.saisir('Code PIN personnel (6 chiffres) *', PIN);
    await pilote.cliquer('Configurer ma structure');
    await pilote.saisir('Nom de votre structure', 'Agence Teranga');
    await pilote.cliquer('Créer le compte et démarrer');
    await pilote.attendreTexte('Tableau de bord — Agence Teranga', 30_000);
    for (let tour = 1; tour <= arrets; tour++) {
      await ouvrirCaisse(fenetre.pilote);
      const delai = Math.round(delaiMin + hasard() * (delaiMax - delaiMin));
      await fenetre.pilote.executer(RAFALE, [tour]);
      // The processes are listed first, so that the kill follows the last look at the page at once.
      const pids = fenetre.processus();
      await new Promise((r) => setTimeout(r, delai));
      const etat = await fenetre.pilote.executer('return window.__rafale');
      const processus = await fenetre.tuer(pids);
      if (etat.erreur) fautes.push(`tour ${tour} : la rafale s'est arrêtée (${etat.erreur})`);
      await fenetre.demarrer();
      await fenetre.pilote.attendreTexte("Déverrouiller l'application", 30_000);
      await fenetre.pilote.saisir('Compte *', COMPTE);
      await fenetre.pilote.saisir('Code PIN (6 chiffres) *', PIN);
      await fenetre.pilote.cliquer("Déverrouiller l'application");
      await fenetre.pilote.attendreTexte('Tableau de bord — Agence Teranga', 30_000);
      const base = await fenetre.pilote.executerAsync(LIRE_BASE);
      const trouvees = verifierBase(base, etat.confirmees).map((f) => `tour ${tour} : ${f}`);
      fautes.push(...trouvees);
      const figure = { tour, delai, confirmees: etat.confirmees.length, fiches: base.fiches.length, entrees: base.journal.length, processus, fautes: trouvees.length };
      tours.push(figure);
      journal(`arrêt ${tour}/${arrets} après ${delai} ms : ${figure.confirmees} enregistrement(s) confirmé(s) avant l'arrêt, ${figure.fiches} fiche(s) et ${figure.entrees} entrée(s) de journal relues, ${processus} processus tués, ${trouvees.length} faute(s)`);
    }
  } finally {
    await fenetre.arreter().catch(() => {});
    rmSync(profil, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
  }
  return { tours, fautes };
}

// LAN share measurements inside headless Chromium against its real IndexedDB: the owner's pull
// cycle (idle, and with one change to apply and publish) and its longest main-thread task while
// the share runs idle, through a native bridge stand-in that answers at once; and a phone's refresh
// after a change, answered with what changed since the phone's revision by the benchmark.
import { dansTransaction, requete } from '../../web/core/base';
import { CATALOGUE } from '../../web/core/catalogue';
import { MAGASINS_MODULES } from '../../web/core/magasins';
import { nouvelUuid } from '../../web/core/crypto';
import { signalerEcriture } from '../../web/core/lecture';
import { ClientLan } from '../../web/lan/client-http';
import { basculerPartage, cycleTirage, reinitialiserPilote } from '../../web/lan/pilote';
import { SessionSecondaire } from '../../web/lan/session-secondaire';
import { construireSnapshot } from '../../web/lan/snapshot';
import { baseVide, fiche, mediane } from '../commun/donnees';

async function remplir(n: number): Promise<void> {
  await baseVide();
  await dansTransaction([...MAGASINS_MODULES], 'readwrite', async (tx) => {
    for (const d of CATALOGUE) for (let i = 0; i < n; i++) tx.objectStore(d.table).put(fiche(d, i));
    await requete(tx.objectStore(MAGASINS_MODULES[0]!).count());
  });
}

/**
 * The host's commands as the window answers them, at once, naming publications as the host does
 * (a partial one builds on the last); what is published is only measured.
 */
function pont(file: unknown[][]) {
  let publies = 0;
  let derniere = '';
  const nommer = () => (derniere = `p${++publies}`);
  (globalThis as { korvelNatif?: unknown }).korvelNatif = {
    invoke: (commande: string, args: Record<string, unknown>) => {
      const statut = { actif: true, ip: '192.168.1.20', port: 47820, url_base: 'http://192.168.1.20:47820', sessions: [], revision: 1 };
      if (commande === 'demarrer_serveur_wifi') return Promise.resolve(JSON.stringify({ ...statut, publication: nommer() }));
      if (commande === 'etat_serveur_wifi') return Promise.resolve(JSON.stringify(statut));
      if (commande === 'maj_snapshot_wifi') return Promise.resolve(JSON.stringify({ ok: true, revision: 2, publication: nommer() }));
      if (commande === 'maj_partielle_snapshot_wifi') {
        if (args['base'] !== derniere) return Promise.reject(new Error('Publication de référence inconnue.'));
        return Promise.resolve(JSON.stringify({ ok: true, revision: 2, publication: nommer() }));
      }
      if (commande === 'tirer_mutations_wifi') return Promise.resolve(JSON.stringify({ mutations: file.shift() ?? [], sessions: [], revision: 1 }));
      return Promise.resolve(null);
    },
  };
  return { publies: () => publies };
}

interface Taches {
  plusLongue: number;
  auDessusDe50: number;
}

function observerTaches(): { fin: () => Taches } {
  const t: Taches = { plusLongue: 0, auDessusDe50: 0 };
  const o = new PerformanceObserver((liste) => {
    for (const e of liste.getEntries()) {
      t.plusLongue = Math.max(t.plusLongue, e.duration);
      if (e.duration > 50) t.auDessusDe50++;
    }
  });
  o.observe({ type: 'longtask', buffered: false });
  return {
    fin: () => {
      o.disconnect();
      return t;
    },
  };
}

async function principal(n: number, tours: number, dureeRepos: number) {
  await remplir(n);
  const file: unknown[][] = [];
  const p = pont(file);
  reinitialiserPilote();
  const debutDemarrage = performance.now();
  await basculerPartage('proprietaire');
  const demarrage = performance.now() - debutDemarrage;
  await cycleTirage();
  const repos: number[] = [];
  for (let i = 0; i < tours * 4; i++) {
    const d = performance.now();
    await cycleTirage();
    repos.push(performance.now() - d);
  }
  const changement: number[] = [];
  const d0 = CATALOGUE[0]!;
  for (let i = 0; i < tours; i++) {
    const record = { ...fiche(d0, n + i), utilisateur: 'awa' };
    file.push([{ op_uuid: nouvelUuid(), type: 'upsert', table: d0.table, record, utilisateur: 'awa' }]);
    const avant = p.publies();
    const d = performance.now();
    await cycleTirage();
    changement.push(performance.now() - d);
    if (p.publies() !== avant + 1) throw new Error('le changement n’a pas été publié');
  }
  // The snapshot once a store was written by another way than a save (an import): read again whole.
  const snapshots: number[] = [];
  for (let i = 0; i < tours; i++) {
    signalerEcriture([d0.table]);
    const d = performance.now();
    await construireSnapshot();
    snapshots.push(performance.now() - d);
  }
  // The share left running idle: the 2 s timer does the cycles. The work above settles first
  // (collection of the large texts it left).
  await new Promise((r) => setTimeout(r, 3000));
  const taches = observerTaches();
  await new Promise((r) => setTimeout(r, dureeRepos));
  const t = taches.fin();
  reinitialiserPilote();
  return { demarrage, repos: mediane(repos), reposMax: Math.max(...repos), changement: mediane(changement), snapshot: mediane(snapshots), taches: t };
}

/**
 * A phone holding the tables of revision 1 (the whole snapshot served by the benchmark, loaded
 * first and timed apart) refreshes after one record changed: the server answers what changed
 * since revision 1. Fetch, parse, laying over the tables and the next frames are timed.
 */
async function telephone(tours: number) {
  const complets: number[] = [];
  const mesures: number[] = [];
  let taille = 0;
  for (let i = 0; i < tours; i++) {
    const client = new ClientLan((url, init) => {
      const cible = url.includes('/api/wifi/snapshot?depuis=') ? `/changements.json?t=${i}` : url.includes('/api/wifi/snapshot') ? `/snapshot.json?t=${i}` : url;
      return fetch(cible, init);
    });
    // A session kept in the tab, taken up again: one whole snapshot, adopted with its account.
    const onglet = { getItem: () => 'jeton', setItem: () => undefined, removeItem: () => undefined };
    const session = new SessionSecondaire(client, null, onglet);
    const d0 = performance.now();
    await session.reprendre();
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    complets.push(performance.now() - d0);
    const d = performance.now();
    await session.rafraichir();
    const tables = session.lire().tables;
    // What the dashboard does with them once drawn: the counts of each module.
    taille = Object.values(tables).reduce((a, l) => a + l.length, 0);
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    mesures.push(performance.now() - d);
    session.deconnecterLocalement('');
  }
  return { rafraichissement: mediane(mesures), complet: mediane(complets), fiches: taille };
}

const COMPTE = '"compte":{"id":"c","identifiant":"awa","nom_complet":"Awa","role":"operateur"}';

/** The snapshot text the phone gets at revision 1, built by the real builder from `n` records per module. */
async function texteSnapshot(n: number): Promise<string> {
  await remplir(n);
  const texte = await construireSnapshot();
  // The server adds its revision and the session's account; the phone needs it to take the tables.
  return `${texte.slice(0, -1)},"ok":true,"revision":1,${COMPTE}}`;
}

/** What the server answers a phone at revision 1 once one record of the first module changed. */
function texteChangements(n: number): string {
  const d0 = CATALOGUE[0]!;
  const modifiee = { ...fiche(d0, n >> 1), montant_total: 1 };
  return `{"ok":true,"revision":2,"depuis":1,${COMPTE},"tombstones":[],"tables":{${JSON.stringify(d0.table)}:[${JSON.stringify(modifiee)}]},"supprimes":{}}`;
}

(globalThis as Record<string, unknown>)['bancPartage'] = { principal, telephone, texteSnapshot, texteChangements };

// LAN share measurements inside headless Chromium against its real IndexedDB: the owner's pull
// cycle (idle, and with one change to apply and publish) and its longest main-thread task while
// the share runs idle, through a native bridge stand-in that answers at once; and, in a page the
// host's LAN server serves, a phone's first whole load and its refresh after a change, sealed and
// plain.
import { dansTransaction, requete } from '../../web/core/base';
import { CATALOGUE } from '../../web/core/catalogue';
import { MAGASINS_MODULES } from '../../web/core/magasins';
import { nouvelUuid } from '../../web/core/crypto';
import { signalerEcriture } from '../../web/core/lecture';
import type { StockageWeb } from '../../web/core/stockage-web';
import { CLE_APPAREIL, ClientLan } from '../../web/lan/client-http';
import { preuveConnexion } from '../../web/lan/chiffrement';
import { basculerPartage, cycleTirage, reinitialiserPilote } from '../../web/lan/pilote';
import { CLE_JETON, SessionSecondaire } from '../../web/lan/session-secondaire';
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

/** A tab's storage in memory; `garder` keeps what is removed (the channel outlives each measured session). */
function memoire(garder = false): StockageWeb {
  const m = new Map<string, string>();
  return {
    getItem: (c) => m.get(c) ?? null,
    setItem: (c, v) => void m.set(c, v),
    removeItem: (c) => void (garder || m.delete(c)),
  };
}

const apresDeuxImages = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));

/**
 * A phone on the bench server (korvel-bench-lan page-telephone), with the device it registered: one
 * login through the challenge, then rounds where the same work runs sealed, through the product's
 * channel, and plain, through the bench-only routes that answer the same bytes (which goes first
 * alternates). Each: the whole snapshot's first load (a session taken up again: fetch, open, parse,
 * adopt, the next frames), one record changed by another phone, then the refresh that brings it.
 */
async function telephone(tours: number, appareil: { appareil: string; cle: string }) {
  const local = memoire();
  local.setItem(CLE_APPAREIL, JSON.stringify(appareil));
  const canal = memoire(true);
  const scelle = new ClientLan(undefined, local, canal);
  const defi = await scelle.defi();
  const cle = scelle.cleAppareil();
  if (!defi.ok || !cle) throw new Error(`défi refusé : ${JSON.stringify(defi)}`);
  const connexion = await scelle.connecter(defi.defi, {
    identifiant: 'awa',
    preuve: preuveConnexion(cle, 'p', 'm', defi.defi, scelle.idAppareil(), 'awa'),
    code_invite: '',
    nouveau_sel_hex: '',
    nouveau_pin_hash_hex: '',
    nouveau_mdp_hash_hex: '',
    device_label: 'Banc',
  });
  if (!connexion.ok) throw new Error(`connexion refusée : ${JSON.stringify(connexion)}`);
  const jeton = connexion.token;
  const clair = new ClientLan(undefined, local, canal, (url, init) => fetch(url.replace('/api/wifi/', '/banc/'), init));
  const mesures = { scelle: { complet: [] as number[], rafraichissement: [] as number[] }, clair: { complet: [] as number[], rafraichissement: [] as number[] } };
  let fiches = 0;
  const d0 = CATALOGUE[0]!;
  for (let i = 0; i < tours; i++) {
    const ordre = i % 2 === 0 ? (['scelle', 'clair'] as const) : (['clair', 'scelle'] as const);
    for (const cote of ordre) {
      const onglet = memoire();
      onglet.setItem(CLE_JETON, jeton);
      const session = new SessionSecondaire(cote === 'scelle' ? scelle : clair, null, onglet);
      const d = performance.now();
      await session.reprendre();
      await apresDeuxImages();
      mesures[cote].complet.push(performance.now() - d);
      const liste = session.lire().tables[d0.table] ?? [];
      if (liste.length === 0) throw new Error('instantané vide');
      const record = { ...liste[liste.length >> 1]!, observations: `Changement ${i} ${cote}` };
      const change = await fetch('/banc/changer', { method: 'POST', body: JSON.stringify({ op_uuid: nouvelUuid(), type: 'upsert', table: d0.table, record, force: true }) });
      if (!change.ok) throw new Error(`changement refusé : ${change.status} ${await change.text()}`);
      const r = performance.now();
      await session.rafraichir();
      const tables = session.lire().tables;
      // What the dashboard does with them once drawn: the counts of each module.
      fiches = Object.values(tables).reduce((a, l) => a + l.length, 0);
      if (!(tables[d0.table] ?? []).some((e) => e['observations'] === `Changement ${i} ${cote}`)) throw new Error('changement absent');
      await apresDeuxImages();
      mesures[cote].rafraichissement.push(performance.now() - r);
      session.deconnecterLocalement('');
    }
  }
  const m = (v: number[]) => mediane(v);
  return {
    fiches,
    scelle: { complet: m(mesures.scelle.complet), rafraichissement: m(mesures.scelle.rafraichissement) },
    clair: { complet: m(mesures.clair.complet), rafraichissement: m(mesures.clair.rafraichissement) },
    bruts: mesures,
  };
}

/** The publication the principal hands its server: the real builder over `n` records per module. */
async function texteSnapshot(n: number): Promise<string> {
  await remplir(n);
  return construireSnapshot();
}

(globalThis as Record<string, unknown>)['bancPartage'] = { principal, telephone, texteSnapshot };

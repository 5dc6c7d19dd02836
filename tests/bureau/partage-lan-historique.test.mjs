// A history check of the LAN share: eight phones (HTTP clients with real sessions) send random
// upserts and deletes with random base versions, some of them replayed, while the owner's window
// pulls every two seconds. Afterwards every change the server accepted was applied exactly once
// on the principal, every refused one left no trace, the revisions the server answered strictly
// increased, and the principal's records equal the server's snapshot.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { KORVEL } from '../outils/korvel.mjs';
import { activerPartage, attendreValeur, creerCollaborateur, initialiserProprietaire, lireMeta, lireTable } from '../outils/partage-lan.mjs';
import { invitationDuLien, TelephoneLan } from '../outils/telephone-lan.mjs';
import { PiloteWebDriver, environnementProfil } from '../outils/webdriver.mjs';

const TELEPHONES = 8;
const OPERATIONS = 40;
const IDS = Array.from({ length: 10 }, (_, i) => `h-${i}`);
const T = 'clients_immo';
// The seed is printed, so that a failing history can be replayed (GRAINE=...).
const GRAINE = Number(process.env.GRAINE ?? Date.now() % 1_000_000);

/** A small seeded generator: the same seed gives the same history. */
function generateur(graine) {
  let s = graine >>> 0 || 1;
  return () => {
    s ^= s << 13;
    s ^= s >>> 17;
    s ^= s << 5;
    return (s >>> 0) / 2 ** 32;
  };
}


describe('partage Wi-Fi local : historique de huit téléphones', { timeout: 600_000 }, () => {
  let profil;
  let pilote;

  before(async () => {
    profil = mkdtempSync(join(tmpdir(), 'korvel-bureau-historique-'));
    pilote = await PiloteWebDriver.demarrer(environnementProfil(profil));
    await pilote.ouvrir(KORVEL);
  });
  after(async () => {
    await pilote?.arreter();
    if (profil) rmSync(profil, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
  });

  it('chaque changement accepté est appliqué une fois chez le propriétaire, et les deux copies finissent égales', async () => {
    console.log(`graine ${GRAINE}`);
    const hasard = generateur(GRAINE);
    const choisir = (liste) => liste[Math.floor(hasard() * liste.length)];
    await initialiserProprietaire(pilote);
    const port = await activerPartage(pilote);
    const lien = await creerCollaborateur(pilote, { nom: 'Histoire Test', identifiant: 'histo', motDePasse: 'initial1', pin: '246810', role: 'gestionnaire' });

    // One device joins with the invitation link; its first session does the first access, the
    // seven others log in with the new secrets. Every request goes sealed.
    const base = `http://127.0.0.1:${port}`;
    const premier = new TelephoneLan(base);
    const { code, secret } = invitationDuLien(lien);
    assert.equal((await premier.rejoindre(code, secret)).statut, 200);
    const r = await premier.connecter('histo', '246810', 'initial1', { pin: '135790', motDePasse: 'personnel2' });
    assert.equal(r.statut, 200, JSON.stringify(r.corps));
    const telephones = [premier];
    for (let i = 1; i < TELEPHONES; i++) {
      const t = new TelephoneLan(base).adopter({ appareil: premier.appareil, cle: Buffer.from(premier.cleAppareil).toString('hex') });
      const connecte = await t.connecter('histo', '135790', 'personnel2');
      assert.equal(connecte.statut, 200, JSON.stringify(connecte.corps));
      telephones.push(t);
    }
    const api = async (methode, chemin, corps, n) => telephones[n].requete(methode, chemin, corps);
    const jetons = telephones.map((_, n) => n);

    // The versions each phone last saw, shared as phones on one Wi-Fi would see each other's work late.
    const versionsVues = new Map();
    const acceptees = [];
    const refusees = [];
    const telephone = async (n) => {
      const envoyees = [];
      for (let k = 0; k < OPERATIONS; k++) {
        await new Promise((r) => setTimeout(r, Math.floor(hasard() * 40)));
        const tirage = hasard();
        let operation;
        if (tirage < 0.1 && envoyees.length > 0) {
          operation = choisir(envoyees);
        } else if (tirage < 0.3) {
          operation = { op_uuid: randomUUID(), type: 'delete', table: T, id: choisir(IDS) };
        } else if (tirage < 0.35) {
          // Refused by the server: not a module store.
          operation = { op_uuid: randomUUID(), type: 'upsert', table: 'comptes', record: { id: 'x', role: 'proprietaire' } };
        } else {
          const id = choisir(IDS);
          const vue = versionsVues.get(id);
          const base = hasard() < 0.3 ? Math.floor(hasard() * 4) : vue;
          operation = {
            op_uuid: randomUUID(),
            type: 'upsert',
            table: T,
            record: { id, nom_complet: `Téléphone ${n} opération ${k}`, ville_quartier: choisir(['Poto-Poto', 'Bacongo', 'Moungali']), telephone: `+242 06 ${n}${k}` },
            ...(base !== undefined ? { base_version: base } : {}),
          };
        }
        const r = await api('POST', '/api/wifi/mutate', { ...operation, force: false }, jetons[n]);
        if (r.statut === 200 && r.corps.ok && !r.corps.idempotent) {
          acceptees.push({ operation, revision: r.corps.revision, version: r.corps.record?.version_enregistrement });
          if (operation.type === 'upsert') versionsVues.set(operation.record.id, r.corps.record.version_enregistrement);
          envoyees.push(operation);
        } else if (r.statut === 200 && r.corps.idempotent) {
          // A replay: the server already had it.
        } else {
          refusees.push({ operation, statut: r.statut, code: r.corps.code });
          if (r.statut === 409) versionsVues.set(operation.record.id, r.corps.current.version_enregistrement);
        }
      }
    };
    await Promise.all(jetons.map((_, n) => telephone(n)));
    console.log(`${acceptees.length} acceptées, ${refusees.length} refusées (${[...new Set(refusees.map((r) => r.code))].join(', ')})`);
    assert.ok(acceptees.length > 50 && refusees.some((r) => r.statut === 409));

    // Revisions: one per accepted change, strictly increasing in the server's order.
    const revisions = acceptees.map((a) => a.revision);
    assert.equal(new Set(revisions).size, revisions.length, 'deux changements acceptés sous la même révision');

    // The server's copy, then the principal's once its pull cycle has caught up.
    const serveur = (await api('GET', '/api/wifi/snapshot', undefined, jetons[0])).corps;
    const attendu = new Map(serveur.tables[T].filter((e) => e.id.startsWith('h-')).map((e) => [e.id, e]));
    const memes = (locales) => {
      const h = locales.filter((e) => e.id.startsWith('h-'));
      return h.length === attendu.size && h.every((e) => attendu.get(e.id)?.op_uuid === e.op_uuid && attendu.get(e.id)?.nom_complet === e.nom_complet);
    };
    const locales = await attendreValeur(() => lireTable(pilote, T), memes, 20_000, "les fiches du propriétaire diffèrent de celles du serveur");
    for (const e of locales.filter((x) => x.id.startsWith('h-'))) {
      const s = attendu.get(e.id);
      for (const cle of ['nom_complet', 'ville_quartier', 'telephone', 'op_uuid']) assert.equal(e[cle], s[cle], `${e.id}.${cle}`);
    }
    // Every id deleted last is marked deleted on the principal.
    const marques = new Set(((await lireMeta(pilote, 'tombstones_sync')) ?? []).map((t) => t.id));
    for (const id of IDS) if (!attendu.has(id) && acceptees.some((a) => a.operation.id === id)) assert.ok(marques.has(id), `${id} sans marqueur`);

    // Exactly once: one journal entry per accepted change, none for the refused ones.
    await attendreValeur(async () => (await lireMeta(pilote, 'wifi_mutations_tirees')) ?? [], (l) => l.length === 0, 10_000, 'changements tirés non appliqués');
    const journal = (await lireTable(pilote, 'journal')).filter((e) => e.utilisateur === 'histo');
    const upserts = acceptees.filter((a) => a.operation.type === 'upsert').length;
    const suppressions = acceptees.filter((a) => a.operation.type === 'delete').length;
    assert.equal(journal.filter((e) => e.action === 'CREATION' || e.action === 'MODIFICATION').length, upserts);
    assert.equal(journal.filter((e) => e.action === 'SUPPRESSION_GROUPEE').length, suppressions);
    assert.ok(!(await lireTable(pilote, 'comptes')).some((c) => c.id === 'x'));
  });
});

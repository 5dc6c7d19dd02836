// Measurements run inside headless Chromium against its real IndexedDB. Reads are compared with a
// bare read of the same data measured just before, round by round; the median of those paired
// ratios is what the bars judge, so that load on the machine weighs on both sides alike.
import { dansTransaction, requete } from '../../web/core/base';
import { baseVide } from '../commun/donnees';
import { definitionParId } from '../../web/core/catalogue';
import { sha256HexSynchrone, nouvelUuid } from '../../web/core/crypto';
import { enregistrer } from '../../web/core/enregistrements';
import { viderMemoireLectures } from '../../web/core/lecture';
import { recalculer } from '../../web/core/modele';
import { fusionnerTombstones, lireTombstones, MAX_TOMBSTONES } from '../../web/core/tombstones';
import { calculerVue, lireModule, TOUS_LES_STATUTS } from '../../web/core/vue';
import { ajouterAuJournal, EMPREINTE_INITIALE, verifier_journal } from '../../web/core/journal';

const M1 = definitionParId('module1');

function mediane(valeurs: number[]): number {
  const v = [...valeurs].sort((a, b) => a - b);
  const m = v.length >> 1;
  return v.length % 2 ? v[m]! : (v[m - 1]! + v[m]!) / 2;
}

const NOMS = ['Mabiala', 'Nkounkou', 'Moukoko', 'Ngoma', 'Loubaki', 'Massamba', 'Bouanga', 'Mayala', 'Kimpouni', 'Samba'];

function dossier(i: number): Record<string, unknown> {
  const jour = String((i % 28) + 1).padStart(2, '0');
  const mois = String((i % 12) + 1).padStart(2, '0');
  const instant = new Date(Date.UTC(2026, 0, 1) + i * 60000).toISOString();
  return {
    ...recalculer(M1, {
      numero_dossier: `DOS-2026-${String(i).padStart(5, '0')}`,
      date_operation: `${jour}/${mois}/2026`,
      date_echeance: `${jour}/${mois}/2027`,
      nom_client: `${NOMS[i % 10]} ${NOMS[(i * 7) % 10]} (${i})`,
      type_transaction: M1.champs[4]!.options![i % 5],
      bien_concerne: `Appartement F${(i % 5) + 1} — quartier ${i % 40}`,
      quantite: (i % 12) + 1,
      prix_unitaire: 50000 + (i % 30) * 10000,
      montant_verse: (i % 9) * 25000,
      mode_paiement: 'Espèces',
      statut: M1.champs[12]!.options![i % 4],
      observations: 'Bail signé, caution versée, état des lieux contradictoire fait le jour de la remise des clés.',
    }),
    id: nouvelUuid(),
    op_uuid: nouvelUuid(),
    version_enregistrement: 1,
    cree_le: instant,
    modifie_le: instant,
    est_exemple: false,
    est_formation: false,
  };
}

function getAllNu(magasin: string, index?: string): Promise<number> {
  return dansTransaction(magasin, 'readonly', async (tx) => {
    const source = index ? tx.objectStore(magasin).index(index) : tx.objectStore(magasin);
    return (await requete(source.getAll())).length;
  });
}

async function chrono(travail: () => Promise<unknown> | unknown): Promise<number> {
  const t0 = performance.now();
  await travail();
  return performance.now() - t0;
}

/** Reading one module of 20 000 records: bare getAll against the module's read, filter, sort and indicators. */
async function lecture(nombre: number, tours: number) {
  await baseVide();
  for (let debut = 0; debut < nombre; debut += 5000) {
    await dansTransaction(M1.table, 'readwrite', (tx) => {
      const magasin = tx.objectStore(M1.table);
      for (let i = debut; i < Math.min(nombre, debut + 5000); i++) magasin.put(dossier(i));
    });
  }
  const criteres = { recherche: '', statut: TOUS_LES_STATUTS, tri: M1.triDefaut };
  const nu: number[] = [];
  const module: number[] = [];
  const seconde: number[] = [];
  const caractere: number[] = [];
  for (let t = 0; t < tours; t++) {
    nu.push(await chrono(() => getAllNu(M1.table)));
    viderMemoireLectures();
    module.push(await chrono(async () => calculerVue(await lireModule(M1), criteres)));
    seconde.push(await chrono(async () => calculerVue(await lireModule(M1), criteres)));
    const l = await lireModule(M1);
    calculerVue(l, { ...criteres, recherche: 'ngom' });
    caractere.push(await chrono(() => calculerVue(l, { ...criteres, recherche: 'ngoma' })));
  }
  return {
    nu: mediane(nu), module: mediane(module), rapport: mediane(module.map((m, i) => m / nu[i]!)),
    seconde: mediane(seconde), caractere: mediane(caractere),
  };
}

/**
 * The floor of a save: one read-write transaction over the same stores that reads the record by
 * id, writes it with its metadata and appends the journal entry, and nothing else.
 */
function sauvegardeNue(valeurs: Record<string, unknown>): Promise<unknown> {
  const id = nouvelUuid();
  const maintenant = new Date().toISOString();
  return dansTransaction([M1.table, 'journal', 'meta'], 'readwrite', async (tx) => {
    const magasin = tx.objectStore(M1.table);
    await requete(magasin.get(id));
    const enregistrement = {
      ...valeurs, id, op_uuid: nouvelUuid(), version_enregistrement: 1, cree_le: maintenant, modifie_le: maintenant, est_exemple: false, est_formation: false,
    };
    await requete(magasin.put(enregistrement));
    await ajouterAuJournal(tx, 'gerant', 'CREATION', `${M1.table}:${id}`, 'version=1');
  });
}

/**
 * Sequential saves, each with its tombstone check against a full tombstone list and its journal
 * entry, each paired with a bare save-shaped transaction of the same data just before it.
 */
async function sauvegardes(nombre: number) {
  await baseVide();
  const marqueurs = Array.from({ length: MAX_TOMBSTONES }, (_, i) => ({
    table: M1.table, id: nouvelUuid(), deleted_at: new Date(Date.UTC(2026, 0, 1) + i).toISOString(), deleted_by: 'gerant',
  }));
  // Stored the way a synchronisation package stores them, with the list's revision stamp.
  await fusionnerTombstones(marqueurs);
  const nu: number[] = [];
  const durees: number[] = [];
  for (let i = 0; i < nombre; i++) {
    const { id: _id, op_uuid: _op, ...valeurs } = dossier(i);
    nu.push(await chrono(() => sauvegardeNue(valeurs)));
    durees.push(await chrono(() => enregistrer(M1.table, valeurs, 'gerant')));
  }
  const verification = await verifier_journal();
  const liste = await lireTombstones();
  return {
    nu: mediane(nu),
    mediane: mediane(durees),
    rapport: mediane(durees.map((d, i) => d / nu[i]!)),
    intact: verification.intact && verification.total === 2 * nombre,
    tombstonesIntacts: liste.length === MAX_TOMBSTONES && liste.every((t, i) => t.id === marqueurs[i]!.id),
  };
}

/** Verifying a journal of 100 000 entries against a bare read of all entries in stamp order. */
async function journal(nombre: number, tours: number) {
  await baseVide();
  let precedent = EMPREINTE_INITIALE;
  const depart = Date.UTC(2026, 0, 1);
  for (let debut = 0; debut < nombre; debut += 10000) {
    await dansTransaction('journal', 'readwrite', (tx) => {
      const magasin = tx.objectStore('journal');
      for (let i = debut; i < Math.min(nombre, debut + 10000); i++) {
        const e = {
          hash_precedent: precedent, horodatage: new Date(depart + i * 1000).toISOString(), utilisateur: 'gerant',
          action: 'MODIFICATION', cible: `transactions_immo:${nouvelUuid()}`, details: `version=${(i % 9) + 1}`,
        };
        const hash_courant = sha256HexSynchrone([e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details].join('|'));
        magasin.put({ id: nouvelUuid(), ...e, hash_courant });
        precedent = hash_courant;
      }
    });
  }
  const nu: number[] = [];
  const verification: number[] = [];
  let intact = true;
  for (let t = 0; t < tours; t++) {
    nu.push(await chrono(() => getAllNu('journal', 'horodatage')));
    verification.push(await chrono(async () => {
      const r = await verifier_journal();
      intact &&= r.intact && r.total === nombre;
    }));
  }
  return { nu: mediane(nu), verification: mediane(verification), rapport: mediane(verification.map((v, i) => v / nu[i]!)), intact };
}

(globalThis as Record<string, unknown>)['bancStockage'] = { lecture, sauvegardes, journal };

// The rent stores' cases of core/regles-enregistrement.json, run through the owner's pull: the
// LAN server already applied these rules to the phone's change (host/lan/tests/
// test_regles_enregistrement.cpp), and the pull applies them again by the author's role as this
// computer's accounts know it, so that a change the server let through by mistake, or one queued
// before a role was lowered, is still refused here by a journal entry.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { dansTransaction, requete } from '../core/base';
import { baseNeuve } from '../core/base-essai';
import type { Enregistrement } from '../core/definition';
import type { EntreeJournal } from '../core/journal';
import { MAGASIN_BAUX, MAGASIN_DOCUMENTS, MAGASIN_ENCAISSEMENTS, MAGASIN_OPERATIONS_PROPRIETAIRES } from '../core/magasins';
import regles from '../core/regles-enregistrement.json';
import { bail, paiement } from '../loyers/essai.test-outil';
import { supprimer } from '../core/enregistrements';
import { ecrireCompte } from '../security/comptes';
import type { Compte } from '../security/roles';
import { appliquerTirees, oublierTireesConnues } from './tirage';

interface Attendu {
  issue: 'enregistre' | 'refuse';
  enregistrements: Enregistrement[];
  message?: string;
}

interface Cas {
  nom: string;
  table?: string;
  depart: { enregistrements: Enregistrement[] };
  operation: { type: string; op_uuid: string; record?: Record<string, unknown>; role?: string };
  attendu: Attendu;
  local?: Partial<Attendu> & { sans_objet?: string };
}

const cas = (regles.cas as unknown as Cas[]).filter((c) => c.table !== undefined);

function tout<T>(magasin: string): Promise<T[]> {
  return dansTransaction(magasin, 'readonly', (tx) => requete(tx.objectStore(magasin).getAll() as IDBRequest<T[]>));
}

const parId = (a: Enregistrement, b: Enregistrement) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

function compte(identifiant: string, role: string): Compte {
  return { id: `c-${identifiant}`, identifiant, nom_affiche: identifiant, nom_complet: identifiant, role, sel_hex: '', pin_hash_hex: '', actif: true, cree_le: regles.maintenant };
}

/** A valid lease B1 written straight to the store, for payments to belong to. */
async function bailB1(): Promise<void> {
  await dansTransaction(MAGASIN_BAUX, 'readwrite', (tx) => requete(tx.objectStore(MAGASIN_BAUX).put({ ...bail(), op_uuid: 'op-b1', version_enregistrement: 1 })));
}

async function journal(): Promise<string[]> {
  return (await tout<EntreeJournal>('journal')).map((e) => `${e.utilisateur} ${e.action} ${e.cible} ${e.details}`);
}

beforeEach(async () => {
  await baseNeuve();
  oublierTireesConnues();
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(regles.maintenant));
});
afterEach(() => {
  vi.useRealTimers();
});

describe('règles des baux, encaissements, opérations des propriétaires et documents émis au tirage (table commune avec le serveur Wi-Fi)', () => {
  it('la table en compte pour les quatre magasins', () => {
    expect(new Set(cas.map((c) => c.table))).toEqual(new Set([MAGASIN_BAUX, MAGASIN_ENCAISSEMENTS, MAGASIN_OPERATIONS_PROPRIETAIRES, MAGASIN_DOCUMENTS]));
    expect(cas.length).toBeGreaterThanOrEqual(10);
  });

  for (const c of cas) {
    if (c.local?.sans_objet) {
      it.skip(`${c.nom} — sans objet ici : ${c.local.sans_objet}`, () => {});
      continue;
    }
    it(c.nom, async () => {
      const table = c.table!;
      const attendu = { ...c.attendu, ...c.local };
      await ecrireCompte(compte(regles.utilisateur, c.operation.role ?? regles.role_par_defaut));
      if (table === MAGASIN_ENCAISSEMENTS) await bailB1();
      await dansTransaction(table, 'readwrite', (tx) => {
        for (const e of c.depart.enregistrements) tx.objectStore(table).put(e);
      });

      await appliquerTirees([{ op_uuid: c.operation.op_uuid, type: c.operation.type, table, record: { ...c.operation.record, op_uuid: c.operation.op_uuid }, utilisateur: regles.utilisateur }]);

      expect((await tout<Enregistrement>(table)).sort(parId)).toEqual(attendu.enregistrements);
      const entrees = await journal();
      expect(entrees).toHaveLength(1);
      if (attendu.issue === 'refuse') {
        expect(entrees[0]).toBe(`${regles.utilisateur} REFUS_MODIFICATION_WIFI ${table}:${String(c.operation.record?.['id'])} ${attendu.message}`);
      } else {
        expect(entrees[0]).toMatch(new RegExp(`^${regles.utilisateur} (CREATION|MODIFICATION) ${table}:`));
      }
    });
  }
});

describe('auteur sans compte connu sur cet ordinateur', () => {
  it("est tenu pour un Opérateur au plus : ni bail, ni encaissement validé d'emblée", async () => {
    await bailB1();
    await appliquerTirees([
      { op_uuid: 'op-b9', type: 'upsert', table: MAGASIN_BAUX, record: bail({ id: 'B9' }), utilisateur: 'inconnu' },
      { op_uuid: 'op-e9', type: 'upsert', table: MAGASIN_ENCAISSEMENTS, record: paiement('E9', '01/03/2026', 80000, { mode: 'Wave', reference_operateur: 'W-77' }), utilisateur: 'inconnu' },
    ]);
    expect((await tout<Enregistrement>(MAGASIN_BAUX)).map((b) => b.id)).toEqual(['B1']);
    expect((await tout<Enregistrement>(MAGASIN_ENCAISSEMENTS)).map((e) => [e.id, e['etat']])).toEqual([['E9', 'À vérifier']]);
    expect((await journal()).sort()).toEqual([
      'inconnu CREATION encaissements:E9 version=1; montant=80000; mode=Wave; reference=W-77; etat=À vérifier',
      'inconnu REFUS_MODIFICATION_WIFI baux:B9 Rôle Opérateur : les baux sont réservés au Gestionnaire ou au Propriétaire.',
    ]);
  });
});

describe('encaissement dont le bail a été supprimé', () => {
  it('reste modifiable depuis un téléphone : le bail supprimé compte comme connu', async () => {
    await ecrireCompte(compte('awa', 'gestionnaire'));
    await bailB1();
    await dansTransaction(MAGASIN_ENCAISSEMENTS, 'readwrite', (tx) => requete(tx.objectStore(MAGASIN_ENCAISSEMENTS).put({ ...paiement('E5', '01/03/2026', 1000, { etat: 'À vérifier' }), version_enregistrement: 1 })));
    await supprimer(MAGASIN_BAUX, ['B1'], 'gerant');
    await appliquerTirees([
      { op_uuid: 'op-e5', type: 'upsert', table: MAGASIN_ENCAISSEMENTS, record: paiement('E5', '01/03/2026', 1000, { etat: 'Validé' }), utilisateur: 'awa' },
      { op_uuid: 'op-e6', type: 'upsert', table: MAGASIN_ENCAISSEMENTS, record: paiement('E6', '01/03/2026', 1000, { bail: 'B404' }), utilisateur: 'awa' },
    ]);
    expect((await tout<Enregistrement>(MAGASIN_ENCAISSEMENTS)).map((e) => [e.id, e['etat']])).toEqual([['E5', 'Validé']]);
  });
});

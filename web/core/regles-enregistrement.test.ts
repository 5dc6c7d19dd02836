// The record rules of regles-enregistrement.json, run against this device's database. The LAN
// server runs the same file through its change intake (host/lan/tests/test_regles_enregistrement.cpp).
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { baseNeuve } from './base-essai';
import { dansTransaction, requete } from './base';
import type { Enregistrement } from './definition';
import { enregistrer, supprimer } from './enregistrements';
import { fusionnerTombstones, lireTombstones, type Tombstone } from './tombstones';
import regles from './regles-enregistrement.json';

type Issue = 'enregistre' | 'conflit' | 'repete' | 'supprime' | 'refuse';

interface Attendu {
  issue: Issue;
  ecrit: boolean;
  enregistrements: Enregistrement[];
  tombstones: Tombstone[];
  code?: number;
  message?: string;
}

interface Cas {
  nom: string;
  /** A rent store: its rules are the owner's pull's, run by web/lan/regles-tirage.test.ts. */
  table?: string;
  depart: { enregistrements: Enregistrement[]; tombstones: Tombstone[]; operations_appliquees?: string[] };
  operation: { type: string; op_uuid: string; record?: Record<string, unknown>; id?: string; base_version?: number; force?: boolean; role?: string };
  attendu: Attendu;
  local?: Partial<Attendu> & { pourquoi?: string; sans_objet?: string };
  serveur?: Partial<Attendu> & { pourquoi?: string; sans_objet?: string };
}

const cas = regles.cas as unknown as Cas[];
const T = regles.table;

/** What this side must see: the common outcome with this side's declared differences. */
function attenduLocal(c: Cas): Attendu {
  const { pourquoi: _pourquoi, sans_objet: _sansObjet, ...ecarts } = c.local ?? {};
  return { ...c.attendu, ...ecarts };
}

function tout<T>(magasin: string): Promise<T[]> {
  return dansTransaction(magasin, 'readonly', (tx) => requete(tx.objectStore(magasin).getAll() as IDBRequest<T[]>));
}

const parId = (a: Enregistrement, b: Enregistrement) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

describe('règles d’enregistrement (table commune avec le serveur Wi-Fi)', () => {
  it('la table est bien formée : chaque écart d’un côté dit pourquoi', () => {
    expect(cas.length).toBeGreaterThanOrEqual(10);
    for (const c of cas) {
      for (const ecart of [c.local, c.serveur]) {
        if (!ecart) continue;
        expect(ecart.sans_objet ?? ecart.pourquoi ?? '', c.nom).toMatch(/\S{3,}/);
        if (ecart.sans_objet) expect(Object.keys(ecart), c.nom).toEqual(['sans_objet']);
      }
    }
    expect(new Set(cas.map((c) => c.nom)).size).toBe(cas.length);
  });

  beforeEach(async () => {
    await baseNeuve();
    // Only the clock: the database's own timers keep running.
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(regles.maintenant));
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  for (const c of cas) {
    if (c.table !== undefined) {
      it.skip(`${c.nom} — règles des baux, encaissements et documents émis : rejouée par le tirage (web/lan/regles-tirage.test.ts)`, () => {});
      continue;
    }
    if (c.local?.sans_objet) {
      // Listed, with the table's reason, rather than left out silently.
      it.skip(`${c.nom} — sans objet ici : ${c.local.sans_objet}`, () => {});
      continue;
    }
    it(c.nom, async () => {
      const attendu = attenduLocal(c);
      await dansTransaction(T, 'readwrite', (tx) => {
        for (const e of c.depart.enregistrements) tx.objectStore(T).put(e);
      });
      if (c.depart.tombstones.length > 0) await fusionnerTombstones(c.depart.tombstones);
      const journalAvant = (await tout('journal')).length;

      const op = c.operation;
      if (op.type === 'upsert') {
        const stocke = c.depart.enregistrements.find((e) => e.id === op.record?.['id']);
        const rendu = await enregistrer(T, { ...op.record, op_uuid: op.op_uuid }, regles.utilisateur);
        if (attendu.issue === 'enregistre') {
          expect(rendu).toEqual(attendu.enregistrements.find((e) => e.id === op.record?.['id']));
        } else {
          expect(attendu.issue).toBe('repete');
          expect(rendu).toEqual(stocke);
        }
      } else {
        expect([op.type, attendu.issue]).toEqual(['delete', 'supprime']);
        expect(await supprimer(T, [op.id], regles.utilisateur)).toBe(1);
      }

      expect((await tout<Enregistrement>(T)).sort(parId)).toEqual(attendu.enregistrements);
      expect(await lireTombstones()).toEqual(attendu.tombstones);
      expect((await tout('journal')).length - journalAvant).toBe(attendu.ecrit ? 1 : 0);
    });
  }
});

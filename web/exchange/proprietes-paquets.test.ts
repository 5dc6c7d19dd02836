// Two or three installations edit and delete records at random and exchange synchronisation
// packages in a random order, resolving each conflict on either side; once every installation
// has exchanged with every other until nothing changes, all hold the same records and the same
// deletions. `modifie_le` and `op_uuid` are left out of the comparison, as the package import
// does: two installations may settle on the same values through two different resolutions.
import fc from 'fast-check';
import { afterAll, describe, expect, it } from 'vitest';
import { fermerBase, utiliserFabrique } from '../core/base';
import { MAGASINS_MODULES } from '../core/magasins';
import { enregistrer, supprimer } from '../core/enregistrements';
import { verifier_journal } from '../core/journal';
import { viderMemoireLectures } from '../core/lecture';
import { DELAI_PROPRIETE, parametresPropriete } from '../core/proprietes.test-outil';
import { lireTombstones } from '../core/tombstones';
import { resoudreConflitPaquet, type Conflit } from './conflits';
import { empreinteBase, tout } from './essai-outils.test-outil';
import { construirePaquet, importerPaquet } from './paquets';

const TABLES = [MAGASINS_MODULES[1]!, MAGASINS_MODULES[3]!];
const IDS = ['a', 'b', 'c', 'd'];

type Operation =
  | { type: 'modifier'; base: number; table: string; id: string; montant: number; texte: string }
  | { type: 'supprimer'; base: number; table: string; ids: string[] }
  | { type: 'echanger'; de: number; vers: number; choix: 'local' | 'distant' };

function operation(nombre: number): fc.Arbitrary<Operation> {
  const base = fc.integer({ min: 0, max: nombre - 1 });
  const table = fc.constantFrom(...TABLES);
  return fc.oneof(
    { weight: 5, arbitrary: fc.record({ type: fc.constant('modifier' as const), base, table, id: fc.constantFrom(...IDS), montant: fc.integer({ min: 0, max: 1e7 }), texte: fc.string({ maxLength: 6 }) }) },
    { weight: 2, arbitrary: fc.record({ type: fc.constant('supprimer' as const), base, table, ids: fc.subarray(IDS, { minLength: 1 }) }) },
    { weight: 4, arbitrary: fc.record({ type: fc.constant('echanger' as const), de: base, vers: base, choix: fc.constantFrom('local' as const, 'distant' as const) }) },
  );
}

let bases: IDBFactory[] = [];

async function sur(n: number): Promise<void> {
  await fermerBase();
  viderMemoireLectures();
  utiliserFabrique(bases[n]!);
}

/** Exports a package on one installation, imports it on another and resolves its conflicts there. */
async function echanger(de: number, vers: number, choix: 'local' | 'distant'): Promise<void> {
  if (de === vers) return;
  await sur(de);
  const texte = JSON.stringify(await construirePaquet());
  await sur(vers);
  const r = await importerPaquet(texte, `poste-${vers}`);
  for (const c of r.conflits as Conflit[]) await resoudreConflitPaquet(c, choix, `poste-${vers}`);
}

/** What must be equal everywhere: the records without the two fields the import ignores, and the deletion keys. */
async function etat(n: number): Promise<unknown> {
  await sur(n);
  const tables: Record<string, unknown[]> = {};
  for (const t of TABLES) {
    tables[t] = (await tout(t))
      .map(({ modifie_le: _m, op_uuid: _o, ...reste }) => Object.fromEntries(Object.entries(reste).sort(([a], [b]) => (a < b ? -1 : 1))))
      .sort((a, b) => (String(a['id']) < String(b['id']) ? -1 : 1));
  }
  const suppressions = (await lireTombstones()).map((t) => `${t.table}|${t.id}`).sort();
  return { tables, suppressions };
}

afterAll(fermerBase);

describe('synchronisation packages exchanged in a random order', () => {
  it.each([2, 3])('bring %i installations to the same records and deletions', async (nombre) => {
    const fausse = await import('fake-indexeddb');
    (globalThis as { IDBKeyRange?: unknown }).IDBKeyRange = fausse.IDBKeyRange;
    await fc.assert(
      fc.asyncProperty(fc.array(operation(nombre), { minLength: 1, maxLength: 20 }), async (operations) => {
        bases = Array.from({ length: nombre }, () => new fausse.IDBFactory());
        for (const op of operations) {
          if (op.type === 'echanger') await echanger(op.de, op.vers, op.choix);
          else {
            await sur(op.base);
            if (op.type === 'modifier') await enregistrer(op.table, { id: op.id, montant: op.montant, nom_client: op.texte }, `poste-${op.base}`);
            else await supprimer(op.table, op.ids, `poste-${op.base}`);
          }
        }
        // Every installation exchanges with every other until a whole round changes nothing.
        let avant = '';
        for (let tour = 0; tour < 6; tour++) {
          for (let de = 0; de < nombre; de++) for (let vers = 0; vers < nombre; vers++) await echanger(de, vers, 'distant');
          const empreintes: string[] = [];
          for (let n = 0; n < nombre; n++) {
            await sur(n);
            empreintes.push(await empreinteBase());
          }
          if (empreintes.join() === avant) break;
          avant = empreintes.join();
        }
        const premier = await etat(0);
        for (let n = 1; n < nombre; n++) expect(await etat(n)).toEqual(premier);
        for (let n = 0; n < nombre; n++) {
          await sur(n);
          expect((await verifier_journal()).intact).toBe(true);
        }
      }),
      parametresPropriete(`paquets entre ${nombre} installations`, nombre === 2 ? 40 : 25),
    );
  }, DELAI_PROPRIETE);
});

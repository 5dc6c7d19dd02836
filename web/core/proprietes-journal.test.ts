// Random sequences of saves, repeated saves, deletions, training writes, example loads and
// removals and restores, checked against a small model: the journal chain verifies after every
// sequence, it holds exactly one entry per change in the order of the changes, and the stores hold
// what the model says. Runs under Node (fake-indexeddb) and again in Chromium.
import fc from 'fast-check';
import { beforeEach, describe, expect, it } from 'vitest';
import { baseNeuve } from './base-essai';
import { dansTransaction, requete } from './base';
import { CATALOGUE } from './catalogue';
import { MAGASIN_BAUX, MAGASIN_DOSSIERS, MAGASINS_MODULES } from './magasins';
import { SuppressionRefusee } from './references';
import type { Enregistrement } from './definition';
import { enregistrer, supprimer } from './enregistrements';
import { chargerExemples, effacerExemples, idExemple } from './exemples';
import { verifier_journal, type EntreeJournal } from './journal';
import { DELAI_PROPRIETE, parametresPropriete } from './proprietes.test-outil';
import { remplacerDonneesSauvegarde } from './restauration-donnees';

const TABLES = [MAGASINS_MODULES[0]!, MAGASINS_MODULES[4]!];
const IDS = ['a', 'b', 'c', 'd', 'ex-module1-1'];
const IDS_FORMATION = ['f1', 'f2'];

type Operation =
  | { type: 'enregistrer'; table: string; id: string; texte: string; montant: number }
  | { type: 'repeter' }
  | { type: 'supprimer'; table: string; ids: string[] }
  | { type: 'formation'; table: string; id: string; supprimer: boolean }
  | { type: 'exemples' }
  | { type: 'effacerExemples' }
  | { type: 'restaurer'; tables: { table: string; lignes: { id: string; version: number; exemple: boolean }[] }[] };

const table = fc.constantFrom(...TABLES);
const texte = fc.string({ unit: 'binary', maxLength: 12 });
const operation: fc.Arbitrary<Operation> = fc.oneof(
  { weight: 6, arbitrary: fc.record({ type: fc.constant('enregistrer' as const), table, id: fc.constantFrom(...IDS), texte, montant: fc.integer({ min: 0, max: 1e9 }) }) },
  { weight: 1, arbitrary: fc.constant({ type: 'repeter' as const }) },
  { weight: 2, arbitrary: fc.record({ type: fc.constant('supprimer' as const), table, ids: fc.subarray(IDS) }) },
  { weight: 1, arbitrary: fc.record({ type: fc.constant('formation' as const), table, id: fc.constantFrom(...IDS_FORMATION), supprimer: fc.boolean() }) },
  { weight: 1, arbitrary: fc.constant({ type: 'exemples' as const }) },
  { weight: 1, arbitrary: fc.constant({ type: 'effacerExemples' as const }) },
  {
    weight: 1,
    arbitrary: fc.record({
      type: fc.constant('restaurer' as const),
      tables: fc.uniqueArray(
        fc.record({ table, lignes: fc.uniqueArray(fc.record({ id: fc.constantFrom(...IDS), version: fc.integer({ min: 1, max: 9 }), exemple: fc.boolean() }), { selector: (l) => l.id, maxLength: 4 }) }),
        { selector: (t) => t.table, maxLength: 2 },
      ),
    }),
  },
);

interface Fiche {
  version: number;
  exemple: boolean;
}
type Modele = Map<string, Map<string, Fiche>>;

function toutes(magasin: string): Promise<Record<string, unknown>[]> {
  return dansTransaction(magasin, 'readonly', (tx) => requete(tx.objectStore(magasin).getAll() as IDBRequest<Record<string, unknown>[]>));
}

/** Applies one operation to the database and the model; returns the journal lines it must add. */
async function appliquer(op: Operation, modele: Modele, derniere: { table: string; fiche: Enregistrement } | null): Promise<{ lignes: string[]; derniere: typeof derniere }> {
  switch (op.type) {
    case 'enregistrer': {
      const fiches = modele.get(op.table)!;
      const avant = fiches.get(op.id);
      const ecrite = await enregistrer(op.table, { id: op.id, nom_client: op.texte, montant: op.montant }, 'gerant');
      fiches.set(op.id, { version: (avant?.version ?? 0) + 1, exemple: avant?.exemple ?? false });
      return { lignes: [`${avant ? 'MODIFICATION' : 'CREATION'} ${op.table}:${op.id} version=${(avant?.version ?? 0) + 1}`], derniere: { table: op.table, fiche: ecrite } };
    }
    case 'repeter': {
      if (!derniere) return { lignes: [], derniere };
      const stockee = (await toutes(derniere.table)).find((e) => e['id'] === derniere.fiche.id);
      await enregistrer(derniere.table, derniere.fiche, 'gerant');
      // A repeat of the save still stored changes nothing; one overtaken since is a new change.
      if (stockee?.['op_uuid'] === derniere.fiche.op_uuid) return { lignes: [], derniere };
      const fiches = modele.get(derniere.table)!;
      const avant = fiches.get(derniere.fiche.id);
      // The example flag is the stored record's, whatever the repeated save carries.
      fiches.set(derniere.fiche.id, { version: (avant?.version ?? 0) + 1, exemple: avant?.exemple ?? false });
      return { lignes: [`${avant ? 'MODIFICATION' : 'CREATION'} ${derniere.table}:${derniere.fiche.id} version=${(avant?.version ?? 0) + 1}`], derniere: null };
    }
    case 'supprimer': {
      // An example lease refers to the example rental file: while it is active, deleting the file
      // is refused whole, and nothing changes.
      const bauxActifs = (await toutes(MAGASIN_BAUX)).filter((b) => b['etat'] === 'Actif' && b['est_formation'] !== true);
      const refusee = op.table === MAGASIN_DOSSIERS && bauxActifs.some((b) => op.ids.includes(String(b['dossier'])));
      if (refusee) {
        await expect(supprimer(op.table, op.ids, 'gerant')).rejects.toBeInstanceOf(SuppressionRefusee);
        return { lignes: [], derniere };
      }
      await supprimer(op.table, op.ids, 'gerant');
      for (const id of op.ids) modele.get(op.table)!.delete(id);
      return { lignes: op.ids.length > 0 ? [`SUPPRESSION_GROUPEE ${op.table} nb=${op.ids.length}`] : [], derniere };
    }
    case 'formation': {
      // Training writes leave no journal entry and never touch the real records.
      if (op.supprimer) await supprimer(op.table, [op.id], 'gerant', true);
      else await enregistrer(op.table, { id: op.id, nom_client: 'essai' }, 'gerant', { formation: true });
      return { lignes: [], derniere };
    }
    case 'exemples': {
      let nombre = 0;
      for (const definition of CATALOGUE) {
        if (!modele.has(definition.table)) continue;
        for (let i = 1; i <= definition.exemples.length; i++) {
          const id = idExemple(definition, i);
          if (!modele.get(definition.table)!.has(id)) {
            modele.get(definition.table)!.set(id, { version: 1, exemple: true });
            nombre++;
          }
        }
      }
      const crees = await chargerExemples('gerant');
      // The count also covers the examples of the modules the model leaves out.
      expect(crees).toBeGreaterThanOrEqual(nombre);
      return { lignes: [`GENERATION_EXEMPLES tous_modules nb=${crees}`], derniere };
    }
    case 'effacerExemples': {
      const effaces = await effacerExemples('gerant');
      for (const fiches of modele.values()) for (const [id, f] of fiches) if (f.exemple) fiches.delete(id);
      return { lignes: [`EFFACEMENT_EXEMPLES tous_modules nb=${effaces}`], derniere };
    }
    case 'restaurer': {
      const contenu: Record<string, unknown> = {};
      let lignes = 0;
      for (const t of op.tables) {
        contenu[t.table] = t.lignes.map((l) => ({ id: l.id, version_enregistrement: l.version, est_exemple: l.exemple, op_uuid: `r-${l.id}-${l.version}`, nom_client: 'restauré' }));
        modele.set(t.table, new Map(t.lignes.map((l) => [l.id, { version: l.version, exemple: l.exemple }])));
        lignes += t.lignes.length;
      }
      await remplacerDonneesSauvegarde(contenu, 'gerant');
      return { lignes: [`RESTAURATION_SAUVEGARDE base_locale tables=${op.tables.length};lignes=${lignes}`], derniere };
    }
  }
}

beforeEach(baseNeuve);

describe('journal and records under random sequences of changes', () => {
  it('keep one chained journal entry per change and the records the model expects', async () => {
    await fc.assert(
      fc.asyncProperty(fc.array(operation, { minLength: 1, maxLength: 25 }), async (operations) => {
        await baseNeuve();
        const modele: Modele = new Map(TABLES.map((t) => [t, new Map<string, Fiche>()]));
        const attendues: string[] = [];
        let derniere: { table: string; fiche: Enregistrement } | null = null;
        for (const op of operations) {
          const r = await appliquer(op, modele, derniere);
          attendues.push(...r.lignes);
          derniere = r.derniere;
        }
        const journal = (await toutes('journal') as unknown as EntreeJournal[]).sort((a, b) => (a.horodatage < b.horodatage ? -1 : 1));
        expect(journal.map((e) => `${e.action} ${e.cible} ${e.details}`)).toEqual(attendues);
        expect(await verifier_journal()).toEqual({ intact: true, total: attendues.length });
        for (const t of TABLES) {
          const reelles = (await toutes(t)).filter((e) => e['est_formation'] !== true);
          const vues = Object.fromEntries(reelles.map((e) => [String(e['id']), { version: e['version_enregistrement'], exemple: e['est_exemple'] === true }]));
          expect(vues).toEqual(Object.fromEntries(modele.get(t)!));
          for (const e of reelles) expect(typeof e['op_uuid'] === 'string' && e['op_uuid'] !== '').toBe(true);
        }
      }),
      parametresPropriete('journal et fiches', 100),
    );
  }, DELAI_PROPRIETE);
});

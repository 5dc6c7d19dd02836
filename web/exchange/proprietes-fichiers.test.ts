// Round trips through the exchange files with random content: a CSV export read back by the
// import gives the same field values, and an encrypted backup restored into an empty database
// gives byte-identical records.
import fc from 'fast-check';
import { beforeEach, describe, expect, it } from 'vitest';
import { baseNeuve } from '../core/base-essai';
import { CATALOGUE } from '../core/catalogue';
import { MAGASINS_MODULES, MAGASINS_SAUVEGARDE } from '../core/magasins';
import type { DefinitionChamp } from '../core/definition';
import { structureParDefaut } from '../core/parametres';
import { DELAI_PROPRIETE, parametresPropriete } from '../core/proprietes.test-outil';
import { valeurCalculee } from '../core/regles';
import { lireFichierCsv, texteCsv, valeursLigne } from './csv';
import { poser } from './essai-outils.test-outil';
import { octetsEnveloppe } from './enveloppe';
import { chiffrerSauvegarde, contenuSauvegarde, lireTablesModules, restaurerSauvegarde } from './sauvegarde-chiffree';

/** Texts rich in what CSV quoting and the formula guard have to get right, and any other character. */
const texte = fc
  .string({
    unit: fc.oneof(
      fc.constantFrom(';', ',', '"', '\n', '\r', '\r\n', "'", '=', '+', '-', '@', '\t', ' ', '\u00a0', '\u202e', '\u0000', '\ufeff', 'é', '0', '1'),
      fc.string({ unit: 'grapheme', minLength: 1, maxLength: 1 }),
    ),
    maxLength: 14,
  })
  // The import trims every cell, as a spreadsheet's own export needs: blanks around a value are
  // not data.
  .map((t) => t.trim());

function valeurChamp(champ: DefinitionChamp): fc.Arbitrary<unknown> {
  if (champ.type === 'entier' || champ.type === 'montant') return fc.integer({ min: -1e12, max: 1e12 });
  // A blank automatic field is filled in by the import, like a new record in the form.
  return champ.auto ? texte.filter((t) => t !== '') : texte;
}

describe('CSV export then import', () => {
  it.each(CATALOGUE.map((d) => [d.id, d] as const))('gives back the field values of module %s', (_id, definition) => {
    const saisis = definition.champs.filter((c) => c.type !== 'calcule');
    const fiche = fc.record(Object.fromEntries(saisis.map((c) => [c.cle, valeurChamp(c)])) as Record<string, fc.Arbitrary<unknown>>);
    fc.assert(
      fc.property(fc.array(fiche, { minLength: 1, maxLength: 8 }), (fiches) => {
        const lecture = lireFichierCsv(new TextEncoder().encode(texteCsv(definition, fiches)), definition);
        expect(lecture?.lignes.length).toBe(fiches.length);
        fiches.forEach((fiche, i) => {
          const lues = valeursLigne(definition, lecture!, lecture!.lignes[i]!);
          for (const champ of definition.champs) {
            const attendu = champ.type === 'calcule' && champ.calcule ? valeurCalculee(champ.calcule, fiche) : fiche[champ.cle];
            expect(lues[champ.cle], champ.cle).toEqual(attendu);
          }
        });
      }),
      parametresPropriete(`CSV ${definition.id}`, 150),
    );
  });
});

beforeEach(baseNeuve);

describe('encrypted backup then restore', () => {
  it('gives back byte-identical records in every module store', async () => {
    const fiche = fc.record({ id: fc.string({ unit: 'grapheme', minLength: 1, maxLength: 8 }), valeurs: fc.dictionary(fc.string({ maxLength: 8 }), fc.jsonValue({ maxDepth: 2 }), { maxKeys: 5 }) });
    const tables = fc.record(Object.fromEntries(MAGASINS_MODULES.map((t) => [t, fc.uniqueArray(fiche, { selector: (f) => f.id, maxLength: 5 })])) as Record<string, fc.Arbitrary<{ id: string; valeurs: Record<string, unknown> }[]>>);
    const phrase = fc.string({ unit: 'grapheme', minLength: 6, maxLength: 20 });
    await fc.assert(
      fc.asyncProperty(tables, phrase, async (contenu, secret) => {
        await baseNeuve();
        for (const t of MAGASINS_MODULES) await poser(t, contenu[t]!.map((f) => ({ ...f.valeurs, id: f.id })));
        const avant = JSON.stringify(await lireTablesModules());
        const enveloppe = await chiffrerSauvegarde(await contenuSauvegarde(structureParDefaut()), secret, 1000);
        const fichier = new TextDecoder().decode(octetsEnveloppe(enveloppe));
        await baseNeuve();
        const r = await restaurerSauvegarde(fichier, secret, 'gerant');
        expect(r.tables).toBe(MAGASINS_SAUVEGARDE.length);
        expect(r.structure).toEqual(structureParDefaut());
        expect(JSON.stringify(await lireTablesModules())).toBe(avant);
      }),
      parametresPropriete('sauvegarde puis restauration', 30),
    );
  }, DELAI_PROPRIETE);
});

import { beforeEach, describe, expect, it } from 'vitest';
import { baseNeuve } from './base-essai';
import { definitionParId } from './catalogue';
import { cleTriDate } from './dates';
import type { Enregistrement } from './definition';
import { enregistrer } from './enregistrements';
import { chargerExemples } from './exemples';
import { ensembleEvaluation, evaluerIndicateur, recalculer } from './modele';
import { avancerTextesRecherche, calculerVue, lireModule, preparerLecture, type CriteresVue } from './vue';

const M1 = definitionParId('module1');
const M3 = definitionParId('module3');
const SANS: CriteresVue = { recherche: '', statut: 'TOUS', tri: null };

let n = 0;
function fiche(valeurs: Record<string, unknown>, meta: Partial<Enregistrement> = {}): Enregistrement {
  n++;
  return {
    id: `r${n}`, op_uuid: `o${n}`, version_enregistrement: 1, cree_le: '2026-11-01T00:00:00.000Z',
    modifie_le: `2026-11-${String(n).padStart(2, '0')}T00:00:00.000Z`, est_exemple: false, est_formation: false,
    ...recalculer(M3, valeurs), ...meta,
  };
}
const biens = [
  fiche({ designation: 'Villa Émeraude', quantite_stock: 2, prix_unitaire: 5, date_controle: '15/01/2027', statut: 'Loué / Occupé' }),
  fiche({ designation: 'appartement F2', quantite_stock: 10, prix_unitaire: 1, date_controle: '31/12/2025', statut: 'Disponible à louer' }),
  fiche({ designation: 'Boutique', quantite_stock: 2, prix_unitaire: 1, date_controle: '01/12/2026', statut: 'Disponible à louer' }),
  fiche({ designation: 'Éco-lodge', quantite_stock: 'x', prix_unitaire: 3, date_controle: '', statut: 'Loué / Occupé' }),
  fiche({ designation: 'Studio formation', statut: 'Loué / Occupé' }, { est_formation: true }),
  fiche({ designation: 'Sans date', statut: 'Loué / Occupé' }, { modifie_le: undefined as unknown as string }),
];
const ids = (c: Partial<CriteresVue>, formation = false) =>
  calculerVue(preparerLecture(M3, biens, formation), { ...SANS, ...c }).enregistrements.map((e) => e['designation']);

describe('calculerVue', () => {
  it.each<[string, Partial<CriteresVue>, unknown[]]>([
    ['loading order: newest change first, undated last', {}, ['Éco-lodge', 'Boutique', 'appartement F2', 'Villa Émeraude', 'Sans date']],
    ['search without accents or case', { recherche: '  EMERAUDE ' }, ['Villa Émeraude']],
    ['search over metadata', { recherche: 'r2' }, ['appartement F2']],
    ['status filter', { statut: 'Disponible à louer' }, ['Boutique', 'appartement F2']],
    ['status filter and search', { statut: 'Disponible à louer', recherche: 'villa' }, []],
    ['computed amount sorted as numbers', { tri: { colonne: 'valeur_stock', sens: 'asc' } }, ['Éco-lodge', 'Sans date', 'Boutique', 'appartement F2', 'Villa Émeraude']],
    ['integers, ties in loading order', { tri: { colonne: 'quantite_stock', sens: 'desc' } }, ['appartement F2', 'Boutique', 'Villa Émeraude', 'Éco-lodge', 'Sans date']],
    ['French collation', { tri: { colonne: 'designation', sens: 'asc' } }, ['appartement F2', 'Boutique', 'Éco-lodge', 'Sans date', 'Villa Émeraude']],
    ['dates chronologically across years', { tri: { colonne: 'date_controle', sens: 'asc' } }, ['Éco-lodge', 'Sans date', 'appartement F2', 'Boutique', 'Villa Émeraude']],
  ])('%s', (_nom, criteres, attendu) => {
    expect(ids(criteres)).toEqual(attendu);
  });

  it('keeps training records apart', () => {
    expect(ids({}, true)).toEqual(['Studio formation']);
  });

  it('computes indicators over the listed records', () => {
    const vue = calculerVue(preparerLecture(M3, biens, false), { ...SANS, statut: 'Disponible à louer' });
    expect(vue.indicateurs).toEqual([12, 0, 2, 2]);
    expect(vue.seulementExemples).toBe(false);
  });

  it('gives the indicators of the listed records, examples left out unless alone', () => {
    // Module 3 has every kind of indicator; cancelled records, fractions, text amounts, examples.
    const melange = [
      ...biens,
      fiche({ designation: 'Annulé', quantite_stock: 3, prix_unitaire: 0.1, statut: 'Annulée' }),
      fiche({ designation: 'Fraction', quantite_stock: '7', prix_unitaire: 0.2, statut: 'Disponible à louer' }),
      fiche({ designation: 'Exemple villa', quantite_stock: 4, prix_unitaire: 0.3, statut: 'Loué / Occupé' }, { est_exemple: true }),
      fiche({ designation: 'Exemple studio', quantite_stock: 1, prix_unitaire: 9, statut: 'Disponible à louer' }, { est_exemple: true }),
    ];
    const lecture = preparerLecture(M3, melange, false);
    const cas: Partial<CriteresVue>[] = [
      {}, { recherche: 'exemple' }, { recherche: 'studio' }, { recherche: 'personne' }, { statut: 'Annulée' },
      { statut: 'Disponible à louer', tri: { colonne: 'valeur_stock', sens: 'desc' } }, { recherche: 'a', tri: { colonne: 'designation', sens: 'asc' } },
    ];
    for (const c of cas) {
      const vue = calculerVue(lecture, { ...SANS, ...c });
      const ensemble = ensembleEvaluation(vue.enregistrements);
      expect(vue.indicateurs).toEqual(M3.indicateurs.map((i) => evaluerIndicateur(i, ensemble)));
      expect(vue.seulementExemples).toBe(vue.enregistrements.length > 0 && vue.enregistrements.every((e) => e.est_exemple === true));
    }
    expect(calculerVue(lecture, { ...SANS, recherche: 'exemple' }).seulementExemples).toBe(true);
  });

  it('sorts dates in the order of their sort texts, odd values included', () => {
    const dates = ['15/01/2027', '', '31/12/2025', '01/12/2026', '15/01/2027', '09/11/2026', '00/13/2026', '31/12/2025'];
    for (const intrus of [[], ['2026-11-20'], ['1/2/2026'], ['15/01/２０２６']]) {
      const fiches = [...dates, ...intrus].map((date_controle, i) => fiche({ designation: `B${i}`, date_controle }));
      const lecture = preparerLecture(M3, fiches, false);
      for (const sens of ['asc', 'desc'] as const) {
        const attendu = [...lecture.enregistrements]
          .map((e, i) => ({ e, i, cle: cleTriDate(String(e['date_controle'] ?? '')) }))
          .sort((a, b) => (sens === 'asc' ? 1 : -1) * (a.cle < b.cle ? -1 : a.cle > b.cle ? 1 : 0) || a.i - b.i)
          .map(({ e }) => e['designation']);
        const vue = calculerVue(lecture, { ...SANS, tri: { colonne: 'date_controle', sens } });
        expect(vue.enregistrements.map((e) => e['designation'])).toEqual(attendu);
      }
    }
  });

  it('gives the same list whether a search narrows a sorted list or not', () => {
    const lecture = preparerLecture(M3, biens, false);
    const tri = { colonne: 'designation', sens: 'desc' } as const;
    const tout = calculerVue(lecture, { ...SANS, tri }).enregistrements;
    expect(calculerVue(lecture, { ...SANS, tri, recherche: 'disponible' }).enregistrements).toEqual(tout.filter((e) => e['statut'] === 'Disponible à louer'));
  });

  it('finds the same records whether the search texts were built in slices, partly or not at all', () => {
    const attendu = ids({ recherche: 'loue' });
    for (const tranches of [[], [2], [1, 1, 1, 1, 1, 1]]) {
      const lecture = preparerLecture(M3, biens, false);
      const finis = tranches.map((n) => avancerTextesRecherche(lecture, n));
      expect(finis.at(-1) ?? false).toBe(tranches.reduce((a, b) => a + b, 0) >= lecture.enregistrements.length);
      expect(calculerVue(lecture, { ...SANS, recherche: 'loue' }).enregistrements.map((e) => e['designation'])).toEqual(attendu);
    }
  });
});

describe('lireModule', () => {
  beforeEach(baseNeuve);

  it('finds the examples by id and by unaccented text, counted only while alone', async () => {
    await chargerExemples('gerant');
    const lecture = await lireModule(M1);
    expect(await lireModule(M1)).toBe(lecture);
    const vue = calculerVue(lecture, { ...SANS, recherche: 'ex-module1', tri: M1.triDefaut });
    expect(vue.enregistrements.map((e) => e.id)).toEqual(['ex-module1-1', 'ex-module1-2', 'ex-module1-3']);
    expect([vue.seulementExemples, vue.indicateurs]).toEqual([true, [7050000, 200000, 0, 3]]);
    await enregistrer(M1.table, { nom_client: 'Réel', quantite: 1, prix_unitaire: 10, montant_total: 10, reste_a_payer: 10, statut: 'Réservé / Visite validée' }, 'gerant');
    const apres = calculerVue(await lireModule(M1), SANS);
    expect([apres.enregistrements.length, apres.indicateurs, apres.seulementExemples]).toEqual([4, [10, 10, 1, 1], false]);
  });
});

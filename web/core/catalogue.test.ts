import { describe, expect, it } from 'vitest';
import { CATALOGUE, definitionParId } from './catalogue';
import type { DefinitionChamp, DefinitionModule } from './definition';
import {
  aLibelleDevise, ensembleEvaluation, estChampMontant, estColonneArgent, evaluerIndicateur,
  recalculer, referenceAffichee, texteIndicateur, valeursParDefaut,
} from './modele';

const NB = '\u00a0';
const module = (id: string) => definitionParId(id);
const champ = (d: DefinitionModule, cle: string) => d.champs.find((c) => c.cle === cle)!;
const exemplesCharges = (d: DefinitionModule) =>
  d.exemples.map((v, i) => ({ ...recalculer(d, { ...v }), id: `ex-${d.id}-${i + 1}`, est_exemple: true }));

describe('catalogue', () => {
  it('holds five modules in order with distinct tables, three examples and one signable A4 document each', () => {
    expect(CATALOGUE.map((d) => [d.id, d.table])).toEqual([
      ['module1', 'transactions_immo'],
      ['module2', 'mandats_baremes'],
      ['module3', 'portefeuille_biens'],
      ['module4', 'clients_immo'],
      ['module5', 'caisse_immo'],
    ]);
    for (const d of CATALOGUE) {
      const cles = d.champs.map((c) => c.cle);
      expect(new Set(cles).size).toBe(cles.length);
      for (const c of [...d.colonnes, d.triDefaut.colonne]) expect(cles).toContain(c);
      expect(d.champs.filter((c) => c.type === 'statut')).toHaveLength(1);
      expect(d.exemples).toHaveLength(3);
      expect(d.documents).toEqual([expect.objectContaining({ format: 'A4', signable: true })]);
      for (const e of d.exemples) for (const cle of Object.keys(e)) expect(cles).toContain(cle);
    }
  });

  it('cannot be changed by a screen', () => {
    expect(() => {
      (module('module1').champs[0] as { libelle: string }).libelle = 'x';
    }).toThrow(TypeError);
  });

  it.each([['module3', 'module3'], ['inconnu', 'module1'], [undefined, 'module1']])('id %j selects %s', (id, attendu) => {
    expect(definitionParId(id).id).toBe(attendu);
  });

  it('gives the example telephone numbers as +242 followed by nine digits grouped 2-3-2-2', () => {
    for (const e of module('module4').exemples) expect(e['telephone']).toMatch(/^\+242 \d{2} \d{3} \d{2} \d{2}$/);
  });
});

describe('indicators with only the examples loaded', () => {
  it.each([
    ['module1', [['Total total dossier', `7${NB}050${NB}000 FCFA`], ['Reste à recouvrer', `200${NB}000 FCFA`],
      ['Locations & Ventes (Réservé / Visite validée)', '0'], ['Total locations & ventes', '3']]],
    ['module2', [['Total honoraires agence', `2${NB}100${NB}000 FCFA`], ['Mandats & Barèmes (Mandat actif)', '2'],
      ['Total mandats & barèmes', '3']]],
    ['module3', [['Valeur totale du stock', `53${NB}500${NB}000 FCFA`], ['Articles en alerte stock', '1'],
      ['Biens & Terrains (Disponible à louer)', '1'], ['Total biens & terrains', '3']]],
    ['module4', [['Clients & Bailleurs (Actif / Vérifié)', '3'], ['Total clients & bailleurs', '3']]],
    ['module5', [['Total montant', `560${NB}000 FCFA`], ['Caisse & Résultat (Validée)', '2'], ['Total caisse & résultat', '3']]],
  ])('%s', (id, attendu) => {
    const d = module(id);
    const ensemble = ensembleEvaluation(exemplesCharges(d));
    expect(d.indicateurs.map((i) => [i.libelle, texteIndicateur(i, evaluerIndicateur(i, ensemble))])).toEqual(attendu);
  });

  it('count examples only while nothing else is listed', () => {
    const d = module('module5');
    const liste = [...exemplesCharges(d), { id: 'r1', montant: 1000, statut: 'Validée', est_exemple: false }];
    const ensemble = ensembleEvaluation(liste);
    expect(d.indicateurs.map((i) => evaluerIndicateur(i, ensemble))).toEqual([1000, 1, 1]);
    expect(ensembleEvaluation([])).toEqual([]);
  });

  it('leave out records whose status is "Annulée" from amounts but not from counts', () => {
    const d = module('module1');
    const liste = [
      recalculer(d, { quantite: 2, prix_unitaire: 100, montant_verse: 50, statut: 'Annulée' }),
      recalculer(d, { quantite: 1, prix_unitaire: 300, montant_verse: 0, statut: 'Bail / Compromis signé' }),
    ];
    expect(d.indicateurs.map((i) => evaluerIndicateur(i, liste))).toEqual([300, 300, 0, 2]);
  });
});

describe('computed fields', () => {
  it.each([
    ['module1', { quantite: 3, prix_unitaire: 250000, montant_verse: 550000 }, { montant_total: 750000, reste_a_payer: 200000 }],
    ['module1', { quantite: 1, prix_unitaire: 100, montant_verse: 500 }, { montant_total: 100, reste_a_payer: 0 }],
    ['module1', { quantite: '', prix_unitaire: 250000, montant_verse: '' }, { montant_total: 0, reste_a_payer: 0 }],
    ['module1', { quantite: 'trois', prix_unitaire: null, montant_verse: 'x' }, { montant_total: 0, reste_a_payer: 0 }],
    ['module1', { quantite: -2, prix_unitaire: 100, montant_verse: -50 }, { montant_total: 0, reste_a_payer: 50 }],
    ['module1', { quantite: '4', prix_unitaire: '2500', montant_verse: '1000' }, { montant_total: 10000, reste_a_payer: 9000 }],
    ['module2', { prix_unitaire: 150000, cout_revient: 20000 }, { marge_unitaire: 130000 }],
    ['module2', { prix_unitaire: 10000, cout_revient: 25000 }, { marge_unitaire: -15000 }],
    ['module2', {}, { marge_unitaire: 0 }],
    ['module3', { quantite_stock: 4, prix_unitaire: 4500000 }, { valeur_stock: 18000000 }],
    ['module3', { quantite_stock: {}, prix_unitaire: 4500000 }, { valeur_stock: 0 }],
  ])('%s %j', (id, valeurs, attendu) => {
    expect(recalculer(module(id), valeurs as Record<string, unknown>)).toMatchObject(attendu);
  });

  it('count a property on alert when its units equal its threshold, and read missing values as 0', () => {
    const alerte = module('module3').indicateurs[1]!;
    expect(evaluerIndicateur(alerte, [
      { quantite_stock: 1, seuil_alerte: 1 },
      { quantite_stock: 2, seuil_alerte: 1 },
      { quantite_stock: 9, seuil_alerte: 1, statut: 'Stock bas' },
      {},
    ])).toBe(3);
  });
});

describe('defaults of a new record', () => {
  const instant = new Date(2026, 10, 28, 9, 15, 2);
  instant.setTime(instant.getTime() - (instant.getTime() % 10000) + 4321);

  it('fill codes, today, first options and empty texts', () => {
    expect(valeursParDefaut(module('module1'), instant)).toEqual({
      numero_dossier: 'DOS-2026-4321', date_operation: '28/11/2026', date_echeance: '28/11/2026', nom_client: '',
      type_transaction: 'Location mensuelle / Bail', bien_concerne: '', quantite: '', prix_unitaire: '', montant_total: '',
      montant_verse: '', reste_a_payer: '', mode_paiement: 'Espèces', statut: 'Réservé / Visite validée', observations: '',
    });
  });

  it.each(CATALOGUE.map((d, i) => [d.id, ['DOS', 'MAN', 'POR', 'CLI', 'CAI'][i]]))('%s codes start with %s', (id, prefixe) => {
    const premier = module(id).champs[0]!.cle;
    expect(valeursParDefaut(module(id), instant)[premier]).toBe(`${prefixe}-2026-4321`);
  });

  it('give the same code to forms opened a multiple of ten seconds apart', () => {
    const plusTard = new Date(instant.getTime() + 30000);
    expect(valeursParDefaut(module('module2'), plusTard)['code_mandat']).toBe(valeursParDefaut(module('module2'), instant)['code_mandat']);
  });
});

describe('field classification', () => {
  const parCle: [string, string, boolean, boolean, boolean][] = [
    // module, key, amount field, money column, currency label
    ['module1', 'montant_total', true, true, true],
    ['module1', 'reste_a_payer', true, false, true],
    ['module1', 'prix_unitaire', true, true, true],
    ['module1', 'quantite', false, false, false],
    ['module2', 'marge_unitaire', false, false, false],
    ['module3', 'valeur_stock', true, false, false],
    ['module5', 'montant', true, true, true],
    ['module4', 'telephone', false, false, false],
  ];
  it.each(parCle)('%s %s: amount %s, money column %s, currency label %s', (id, cle, montant, argent, devise) => {
    const c = champ(module(id), cle);
    expect([estChampMontant(c), estColonneArgent(c), aLibelleDevise(c)]).toEqual([montant, argent, devise]);
  });

  const calcule = (cle: string, libelle = 'X'): DefinitionChamp => ({ cle, libelle, type: 'calcule' });
  it.each([
    [calcule('moyenne_montant'), true, false, false],
    [calcule('solde_pct'), false, false, false],
    [calcule('Part_Associe'), false, true, true],
    [calcule('recette_jour'), true, false, false],
    [calcule('benefice', 'Bénéfice (F CFA)'), false, false, true],
    [calcule('cout_pourcent'), true, true, false],
  ])('computed %j: amount %s, money column %s, currency label %s', (c, montant, argent, devise) => {
    expect([estChampMontant(c), estColonneArgent(c), aLibelleDevise(c)]).toEqual([montant, argent, devise]);
  });
});

describe('referenceAffichee', () => {
  it.each([
    [{ numero_dossier: ' IMM-LOC-001 ', id: 'a' }, 'IMM-LOC-001'],
    [{ designation: 'Villa', code_bien: 'BIEN-1', id: 'b' }, 'Villa'],
    [{ nom_complet: '  ', designation: 'Local', id: 'c' }, 'Local'],
    [{ code_mandat: 'MND-1', id: 'ex-module2-1' }, 'ex-module2-1'],
    [{ numero: 0, id: 'd' }, '0'],
    [{}, ''],
  ])('%j → %j', (enregistrement, attendu) => expect(referenceAffichee(enregistrement)).toBe(attendu));
});

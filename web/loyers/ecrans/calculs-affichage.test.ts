import { describe, expect, it } from 'vitest';
import type { Enregistrement } from '../../core/definition';
import { echeancierDuMois, totaliser } from '../echeancier';
import { donneesDesTables } from './donnees';
import { bail, jour, paiement } from '../essai.test-outil';
import {
  impayesParProprietaire,
  indexDesDonnees,
  lignesImpayes,
  moisDecale,
  moisDeValeur,
  proprietairesDesBaux,
  texteTaux,
  trierLignes,
  valeurMois,
} from './calculs-affichage';

// Seen on 10/02/2027, monthly leases from 01/12/2026 due on the 5th have three dues: 05/12 (67 days
// late, 61–90), 05/01 (36 days, 31–60) and 05/02 (5 days, 0–30); payments fill the oldest first.
const LE = jour('10/02/2027');
const BAUX = [
  bail({ id: 'A', locataire: 'awa', proprietaire: 'p1' }),
  bail({ id: 'B', locataire: 'bema', proprietaire: 'p1', loyer: 100000 }),
  bail({ id: 'C', locataire: 'awa', proprietaire: 'p2', loyer: 50000 }),
  bail({ id: 'D', locataire: 'dia', proprietaire: 'p2', loyer: 400000 }),
  bail({ id: 'E', locataire: 'eto', proprietaire: 'p3' }),
];
const PAIEMENTS = [
  paiement('x1', '01/12/2026', 150000, { bail: 'B' }),
  paiement('x2', '01/12/2026', 500000, { bail: 'A' }),
  paiement('x3', '01/12/2026', 750000, { bail: 'E' }),
];
const clients = new Map<string, Enregistrement>(
  ['awa:Awa Mabiala', 'bema:Béma Ngoma', 'dia:Dia Samba', 'eto:Éto Loubaki', 'p1:Zoé Propriétaire', 'p2:Albert Massamba'].map((t) => {
    const [id, nom] = t.split(':') as [string, string];
    return [id, { id, nom_complet: nom } as unknown as Enregistrement];
  }),
);

describe('impayés par propriétaire', () => {
  const index = indexDesDonnees({ encaissements: PAIEMENTS as never });

  it('groupe par propriétaire, le total de chacun est la somme de ses locataires, les plus gros d’abord', () => {
    const { total, groupes } = impayesParProprietaire(BAUX, index, LE);
    const vu = groupes.map((g) => `${g.proprietaire} ${g.impayes.total}: ${g.locataires.map((l) => `${l.locataire} ${l.impayes.total}`).join(', ')}`);
    // p3's tenant paid three months: nothing owed, the owner is left out.
    expect(vu).toEqual(['p2 1350000: dia 1200000, awa 150000', 'p1 400000: awa 250000, bema 150000']);
    for (const g of groupes) {
      expect(g.locataires.reduce((s, l) => s + l.impayes.total, 0)).toBe(g.impayes.total);
      for (const cle of ['j0_30', 'j31_60', 'j61_90', 'plus90'] as const) {
        expect(g.locataires.reduce((s, l) => s + l.impayes.tranches[cle], 0)).toBe(g.impayes.tranches[cle]);
      }
    }
    expect(total.total).toBe(1750000);
    expect(total.tranches).toEqual({ j0_30: 800000, j31_60: 500000, j61_90: 450000, plus90: 0 });
  });

  it('un seul propriétaire : ses locataires seulement, et le total de ce propriétaire', () => {
    const { total, groupes } = impayesParProprietaire(BAUX, index, LE, 'p1');
    expect(groupes.map((g) => g.proprietaire)).toEqual(['p1']);
    expect(total.total).toBe(400000);
    expect(lignesImpayes(groupes).map((l) => (l.type === 'proprietaire' ? `# ${l.groupe.proprietaire}` : l.ligne.locataire))).toEqual(['# p1', 'awa', 'bema']);
  });

  it('un locataire chez deux propriétaires figure chez chacun pour sa part', () => {
    const { groupes } = impayesParProprietaire(BAUX, index, LE);
    const parts = groupes.flatMap((g) => g.locataires.filter((l) => l.locataire === 'awa').map((l) => [g.proprietaire, l.impayes.total, l.baux]));
    expect(parts).toEqual([
      ['p2', 150000, ['C']],
      ['p1', 250000, ['A']],
    ]);
  });

  it("l'index des paiements est construit une fois par liste lue", () => {
    const donnees = { encaissements: [...PAIEMENTS] as never };
    expect(indexDesDonnees(donnees)).toBe(indexDesDonnees(donnees));
    expect(indexDesDonnees({ encaissements: [...PAIEMENTS] as never })).not.toBe(indexDesDonnees(donnees));
  });
});

describe('échéancier affiché', () => {
  it('trie par date d’échéance puis par locataire, et totalise les lignes gardées', () => {
    const baux = [
      bail({ id: 'A', locataire: 'eto', jour_echeance: 5 }),
      bail({ id: 'B', locataire: 'awa', jour_echeance: 10 }),
      bail({ id: 'C', locataire: 'bema', jour_echeance: 5 }),
    ];
    const e = echeancierDuMois(baux, indexDesDonnees({ encaissements: [paiement('x', '01/12/2026', 600000, { bail: 'C' })] as never }), { annee: 2027, mois: 2 }, LE);
    const nom = (id: string) => (clients.get(id)?.['nom_complet'] as string | undefined) ?? id;
    expect(trierLignes(e.lignes, nom).map((l) => l.bail.id)).toEqual(['C', 'A', 'B']);
    expect(totaliser(e.lignes)).toEqual({ du: 750000, paye: 100000, reste: 650000 });
  });

  it('les propriétaires du filtre, dans l’ordre alphabétique, un propriétaire supprimé nommé « (supprimé) »', () => {
    expect(proprietairesDesBaux(BAUX, clients)).toEqual([
      { id: 'p3', libelle: '(supprimé)' },
      { id: 'p2', libelle: 'Albert Massamba' },
      { id: 'p1', libelle: 'Zoé Propriétaire' },
    ]);
  });
});

describe('choix du mois', () => {
  it.each([
    [{ annee: 2026, mois: 12 }, 1, { annee: 2027, mois: 1 }],
    [{ annee: 2027, mois: 1 }, -1, { annee: 2026, mois: 12 }],
    [{ annee: 2027, mois: 3 }, -14, { annee: 2026, mois: 1 }],
  ])('%o décalé de %i', (de, n, attendu) => {
    expect(moisDecale(de, n)).toEqual(attendu);
  });

  it.each([
    ['2026-12', { annee: 2026, mois: 12 }],
    ['2026-13', null],
    ['2026-1', null],
    ['', null],
    ['1899-05', null],
  ])('lit « %s »', (valeur, attendu) => {
    expect(moisDeValeur(valeur)).toEqual(attendu);
    if (attendu) expect(valeurMois(attendu)).toBe(valeur);
  });

  it('taux de recouvrement en pour cent entier', () => {
    expect([texteTaux(null), texteTaux(0.8666), texteTaux(1.25)]).toEqual(['—', '87\u00a0%', '125\u00a0%']);
  });
});

describe('données lues', () => {
  it('garde les baux et paiements du mode, et compte à part ceux qui échouent aux contrôles', () => {
    const tables = {
      baux: [bail({ id: 'A' }), bail({ id: 'F', est_formation: true } as never), bail({ id: 'X', jour_echeance: 40 })],
      encaissements: [paiement('p1', '01/12/2026', 1000), paiement('p2', '31/02/2027', 1000), paiement('p3', '01/12/2026', 1000, { bail: 'disparu' })],
    } as never;
    const d = donneesDesTables(tables, false);
    expect([d.baux.map((b) => b.id), d.encaissements.map((e) => e.id), d.illisibles]).toEqual([['A'], ['p1', 'p3'], 2]);
    expect(donneesDesTables(tables, true).baux.map((b) => b.id)).toEqual(['F']);
  });
});

// The owner's management statement and the deposits, as tables of cases over plain records.
import { describe, expect, it } from 'vitest';
import { decompteRestitution, depotsARestituer } from './depots';
import { bail, jour, paiement } from './essai.test-outil';
import { MESSAGE_AUCUN_BAIL, releveDeGerance, periodeDuMois, serieDuProprietaire, type ReleveGerance } from './gerance';
import { indexerEncaissements } from './imputation';
import type { Bail, Encaissement } from './bail-encaissement';
import type { OperationProprietaire, SorteOperation } from './operations-proprietaires';
import { validerOperation } from './validation';

function operation(id: string, sorte: SorteOperation, date: string, montant: number, champs: Partial<OperationProprietaire> = {}): OperationProprietaire {
  return { id, proprietaire: 'P1', date, sorte, montant, mode: 'Espèces', etat: 'Enregistrée', ...champs };
}
const depense = (id: string, date: string, montant: number, champs: Partial<OperationProprietaire> = {}) => operation(id, 'Dépense pour le compte du propriétaire', date, montant, champs);
const reversement = (id: string, date: string, montant: number) => operation(id, 'Reversement au propriétaire', date, montant);

const DECEMBRE = periodeDuMois({ annee: 2026, mois: 12 });
const JANVIER = periodeDuMois({ annee: 2027, mois: 1 });

/** December 2026: 550 000 collected on lease B1 (10 %), in two payments. */
const PAYE_DECEMBRE = [paiement('E1', '05/12/2026', 500000), paiement('E2', '20/12/2026', 50000)];

type Figures = Pick<ReleveGerance, 'report' | 'encaisse' | 'honoraires' | 'total_depenses' | 'total_reversements' | 'solde'>;

interface CasReleve {
  nom: string;
  baux?: Bail[];
  encaissements: Encaissement[];
  operations: OperationProprietaire[];
  periode: { du: number; au: number };
  attendu: Figures;
  /** Per lease: [id, collected, fee]. */
  parBail?: [string, number, number][];
}

const CAS: CasReleve[] = [
  {
    nom: 'encaissé 550 000 à 10 % avec une dépense de 20 000 : honoraires 55 000, à reverser 475 000',
    encaissements: PAYE_DECEMBRE,
    operations: [depense('D1', '12/12/2026', 20000, { bail: 'B1', note: 'Plomberie' })],
    periode: DECEMBRE,
    attendu: { report: 0, encaisse: 550000, honoraires: 55000, total_depenses: 20000, total_reversements: 0, solde: 475000 },
  },
  {
    nom: 'plusieurs baux à des taux différents : honoraires arrondis bail par bail',
    baux: [bail(), bail({ id: 'B2', bien: 'BIEN2', taux_honoraires: 8 }), bail({ id: 'B3', bien: 'BIEN2', taux_honoraires: 7 }), bail({ id: 'B4', proprietaire: 'P2' })],
    encaissements: [
      paiement('E1', '05/12/2026', 250000),
      paiement('E2', '06/12/2026', 300000, { bail: 'B2' }),
      paiement('E3', '07/12/2026', 123457, { bail: 'B3' }),
      // Another owner's lease counts nowhere here.
      paiement('E4', '07/12/2026', 900000, { bail: 'B4' }),
    ],
    operations: [],
    periode: DECEMBRE,
    attendu: { report: 0, encaisse: 673457, honoraires: 25000 + 24000 + 8642, total_depenses: 0, total_reversements: 0, solde: 673457 - 57642 },
    parBail: [['B1', 250000, 25000], ['B2', 300000, 24000], ['B3', 123457, 8642]],
  },
  {
    nom: 'après le reversement du solde, le relevé suivant reporte 0',
    encaissements: [...PAYE_DECEMBRE, paiement('E3', '05/01/2027', 250000)],
    operations: [depense('D1', '12/12/2026', 20000), reversement('R1', '31/12/2026', 475000)],
    periode: JANVIER,
    attendu: { report: 0, encaisse: 250000, honoraires: 25000, total_depenses: 0, total_reversements: 0, solde: 225000 },
  },
  {
    nom: 'un encaissement de décembre annulé après le reversement : le relevé de janvier reporte ce qui a été trop versé',
    encaissements: [PAYE_DECEMBRE[0]!, { ...PAYE_DECEMBRE[1]!, etat: 'Annulé', motif_annulation: 'Chèque sans provision' }],
    operations: [depense('D1', '12/12/2026', 20000), reversement('R1', '31/12/2026', 475000)],
    periode: JANVIER,
    attendu: { report: -45000, encaisse: 0, honoraires: 0, total_depenses: 0, total_reversements: 0, solde: -45000 },
  },
  {
    nom: 'un reversement au-delà du solde est une avance : le relevé suivant reporte un solde négatif',
    encaissements: PAYE_DECEMBRE,
    operations: [depense('D1', '12/12/2026', 20000), reversement('R1', '31/12/2026', 500000)],
    periode: JANVIER,
    attendu: { report: -25000, encaisse: 0, honoraires: 0, total_depenses: 0, total_reversements: 0, solde: -25000 },
  },
  {
    nom: 'le reversement du mois figure au relevé et le solde tombe à 0 ; une opération annulée ne compte pas',
    encaissements: PAYE_DECEMBRE,
    operations: [depense('D1', '12/12/2026', 20000), depense('D2', '13/12/2026', 99000, { etat: 'Annulée', motif_annulation: 'Doublon' }), reversement('R1', '31/12/2026', 475000)],
    periode: DECEMBRE,
    attendu: { report: 0, encaisse: 550000, honoraires: 55000, total_depenses: 20000, total_reversements: 475000, solde: 0 },
  },
  {
    nom: 'la caution encaissée reste à part : ni dans l’encaissé ni dans le solde',
    encaissements: [...PAYE_DECEMBRE, paiement('C1', '01/12/2026', 500000, { nature: 'Caution' })],
    operations: [],
    periode: DECEMBRE,
    attendu: { report: 0, encaisse: 550000, honoraires: 55000, total_depenses: 0, total_reversements: 0, solde: 495000 },
  },
  {
    nom: 'une plage de plusieurs mois reporte ce qui précède et additionne le reste',
    encaissements: [paiement('E0', '05/11/2026', 100000, { bail: 'B1' }), ...PAYE_DECEMBRE, paiement('E3', '05/01/2027', 250000)],
    operations: [reversement('R0', '30/11/2026', 50000)],
    periode: { du: DECEMBRE.du, au: JANVIER.au },
    attendu: { report: 40000, encaisse: 800000, honoraires: 80000, total_depenses: 0, total_reversements: 0, solde: 760000 },
  },
];

describe('relevé de gérance', () => {
  it.each(CAS)('$nom', (c) => {
    const baux = c.baux ?? [bail({ date_debut: '01/11/2026' })];
    const r = releveDeGerance('P1', baux, indexerEncaissements(c.encaissements), c.operations, c.periode);
    const { report, encaisse, honoraires, total_depenses, total_reversements, solde } = r;
    expect({ report, encaisse, honoraires, total_depenses, total_reversements, solde }).toEqual(c.attendu);
    expect(r.aucunBail).toBe(false);
    if (c.parBail) expect(r.biens.flatMap((b) => b.baux.map((l) => [l.bail.id, l.encaisse, l.honoraires]))).toEqual(c.parBail);
  });

  it('montre les cautions détenues à part, et dit quand le propriétaire n’a aucun bail', () => {
    const index = indexerEncaissements([paiement('C1', '01/12/2026', 500000, { nature: 'Caution' })]);
    const r = releveDeGerance('P1', [bail()], index, [operation('X1', 'Retenue sur caution', '10/12/2026', 40000, { bail: 'B1', motif: 'Vitre cassée' })], DECEMBRE);
    expect(r.cautions).toEqual({ recues: 500000, restituees: 0, retenues: 40000, detenu: 460000 });
    const vide = releveDeGerance('P9', [bail()], index, [], DECEMBRE);
    expect([vide.aucunBail, vide.message, vide.biens, vide.solde]).toEqual([true, MESSAGE_AUCUN_BAIL, [], 0]);
    expect(MESSAGE_AUCUN_BAIL).toBe("Ce propriétaire n'a aucun bail.");
  });

  it('donne les 12 mois d’un propriétaire : appelé et encaissé par mois', () => {
    const serie = serieDuProprietaire('P1', [bail(), bail({ id: 'B9', proprietaire: 'P2' })], indexerEncaissements([...PAYE_DECEMBRE, paiement('E9', '05/12/2026', 1, { bail: 'B9' })]), { annee: 2027, mois: 2 });
    expect(serie).toHaveLength(12);
    expect(serie.map((m) => m.libelle).slice(-4)).toEqual(['11/2026', '12/2026', '01/2027', '02/2027']);
    expect(serie.slice(-4).map((m) => [m.du, m.encaisse])).toEqual([[0, 0], [250000, 550000], [250000, 0], [250000, 0]]);
  });
});

describe('dépôts de garantie', () => {
  const sortie = bail({ date_debut: '01/12/2026', date_sortie: '31/05/2027', etat: 'Terminé' });
  const caution = paiement('C1', '01/12/2026', 500000, { nature: 'Caution' });
  const loyers = [paiement('E1', '01/12/2026', 6 * 250000)];

  it.each([
    { nom: 'caution 500 000, retenue 40 000, sortie le 31/05 : 460 000 à rendre avant le 30/06', retenues: [{ motif: 'Vitre cassée', montant: 40000 }], deduire: false, delai: 1, paye: loyers, attendu: { caution: 500000, impayes_deduits: 0, a_restituer: 460000, date_limite: '30/06/2027', fautes: [] } },
    { nom: 'loyers impayés déduits sur demande', retenues: [{ motif: 'Vitre cassée', montant: 40000 }], deduire: true, delai: 1, paye: [paiement('E1', '01/12/2026', 5 * 250000)], attendu: { caution: 500000, impayes_deduits: 250000, a_restituer: 210000, date_limite: '30/06/2027', fautes: [] } },
    { nom: 'impayés plus grands que ce qui reste : déduits à hauteur du dépôt', retenues: [], deduire: true, delai: 2, paye: [], attendu: { caution: 500000, impayes_deduits: 500000, a_restituer: 0, date_limite: '31/07/2027', fautes: [] } },
    { nom: 'retenues au-delà du dépôt et sans motif : refusées', retenues: [{ motif: ' ', montant: 600000 }], deduire: false, delai: 1, paye: loyers, attendu: { caution: 500000, impayes_deduits: 0, a_restituer: 0, date_limite: '30/06/2027', fautes: ['Retenue n° 1 : le motif est obligatoire.', 'Les retenues (600 000 FCFA) dépassent le dépôt détenu (500 000 FCFA).'] } },
    { nom: 'retenue négative ou non entière : refusée', retenues: [{ motif: 'Ménage', montant: -5000 }, { motif: 'Clés', montant: 2500.5 }], deduire: false, delai: 1, paye: loyers, attendu: { caution: 500000, impayes_deduits: 0, a_restituer: 500000, date_limite: '30/06/2027', fautes: ['Retenue n° 1 : Le montant doit être supérieur à zéro.', 'Retenue n° 2 : Le montant doit être un nombre entier de FCFA, sans décimales.'] } },
  ])('$nom', (c) => {
    const d = decompteRestitution(sortie, indexerEncaissements([caution, ...c.paye]).get('B1'), [], { retenues: c.retenues, deduireImpayes: c.deduire, aLaDate: jour('02/06/2027'), delaiMois: c.delai });
    expect(d.titre).toBe('Décompte de restitution du dépôt de garantie');
    const { caution: depot, impayes_deduits, a_restituer, date_limite, fautes } = d;
    expect({ caution: depot, impayes_deduits, a_restituer, date_limite, fautes: fautes.map((f) => f.replace(/\u202f|\u00a0/g, ' ')) }).toEqual(c.attendu);
  });

  it('liste les dépôts à rendre, les retards d’abord, sans ceux déjà rendus ni les baux en cours', () => {
    const baux = [
      sortie,
      bail({ id: 'B2', date_sortie: '31/03/2027', etat: 'Terminé' }),
      bail({ id: 'B3', date_sortie: '15/05/2027', etat: 'Terminé' }),
      bail({ id: 'B4' }),
    ];
    const index = indexerEncaissements(['B1', 'B2', 'B3', 'B4'].map((b, i) => paiement(`C${i}`, '01/12/2026', 500000, { bail: b, nature: 'Caution' })));
    const rendus = [operation('O1', 'Restitution de caution', '20/05/2027', 500000, { bail: 'B3' })];
    const liste = depotsARestituer(baux, index, rendus, jour('02/06/2027'), 1);
    expect(liste.map((d) => [d.bail.id, d.date_limite, d.en_retard, d.detenu])).toEqual([
      ['B2', '30/04/2027', true, 500000],
      ['B1', '30/06/2027', false, 500000],
    ]);
  });
});

describe('contrôle d’une opération de propriétaire', () => {
  const bonne = { proprietaire: 'P1', date: '31/12/2026', sorte: 'Reversement au propriétaire', montant: 475000, mode: 'Virement bancaire', etat: 'Enregistrée' };
  it.each([
    ['bonne', {}, []],
    ['montant négatif', { montant: -1000 }, ['Le montant doit être supérieur à zéro.']],
    ['montant non entier', { montant: 1000.5 }, ['Le montant doit être un nombre entier de FCFA, sans décimales.']],
    ['montant nul', { montant: 0 }, ['Le montant doit être supérieur à zéro.']],
    ['montant en texte', { montant: '1000' }, ['Le montant est obligatoire, en FCFA sans décimales.']],
    ['sorte hors liste', { sorte: 'Cadeau' }, ["La sorte d'opération « Cadeau » n'est pas dans la liste (Dépense pour le compte du propriétaire, Reversement au propriétaire, Restitution de caution, Retenue sur caution)."]],
    ['retenue sans bail ni motif', { sorte: 'Retenue sur caution' }, ['Le bail est obligatoire.', 'Le motif de la retenue est obligatoire.']],
    ['annulée sans motif', { etat: 'Annulée' }, ["Le motif d'annulation est obligatoire."]],
  ])('%s', (_nom, ecart, attendu) => {
    expect(validerOperation({ ...bonne, ...ecart })).toEqual(attendu);
  });
});

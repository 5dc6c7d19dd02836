import { describe, expect, it } from 'vitest';
import { doublonsProbables, etatALaSaisie, etatAffiche } from './doublons';
import { echeancierDuMois, impayesPar, remplacerLigne, situationDuBail, tableauDeBord } from './echeancier';
import { indexerEncaissements, mettreAJourIndex, trancheDuRetard } from './imputation';
import { bail, jour, paiement, resume } from './essai.test-outil';
import type { Bail, Encaissement, OptionsLoyers } from './bail-encaissement';

interface Cas {
  nom: string;
  bail?: Partial<Bail>;
  encaissements?: Encaissement[];
  le: string;
  options?: OptionsLoyers;
  echeances: string[];
  impaye?: number;
  /** Arrears by age bucket, 0–30, 31–60, 61–90 and over 90 days. */
  tranches?: [number, number, number, number];
  credit?: number;
}

const SIGNATURE = paiement('E1', '01/12/2026', 500000);

const CAS: Cas[] = [
  {
    nom: 'mensuel de 250 000 du 01/12/2026, le 5, vu le 10/02/2027 : décembre à février, et mars « À venir »',
    le: '10/02/2027',
    echeances: [
      '05/12/2026 250000 En retard reste 250000',
      '05/01/2027 250000 En retard reste 250000',
      '05/02/2027 250000 Impayé reste 250000',
      '05/03/2027 250000 À venir',
    ],
    impaye: 750000,
    tranches: [250000, 250000, 250000, 0],
  },
  {
    nom: '500 000 payés à la signature : décembre et janvier payés, février impayé 250 000',
    encaissements: [SIGNATURE],
    le: '10/02/2027',
    echeances: ['05/12/2026 250000 Payé', '05/01/2027 250000 Payé', '05/02/2027 250000 Impayé reste 250000', '05/03/2027 250000 À venir'],
    impaye: 250000,
    tranches: [250000, 0, 0, 0],
    credit: 0,
  },
  {
    nom: 'puis 100 000 de plus : février partiel, 150 000 restants',
    encaissements: [SIGNATURE, paiement('E2', '08/02/2027', 100000)],
    le: '10/02/2027',
    echeances: ['05/12/2026 250000 Payé', '05/01/2027 250000 Payé', '05/02/2027 250000 Partiel reste 150000', '05/03/2027 250000 À venir'],
    impaye: 150000,
  },
  {
    nom: 'une avance couvre les échéances à venir au fil de leur arrivée, le reste est un crédit',
    encaissements: [paiement('E1', '01/12/2026', 600000)],
    le: '10/12/2026',
    echeances: ['05/12/2026 250000 Payé', '05/01/2027 250000 À venir'],
    impaye: 0,
    credit: 350000,
  },
  {
    nom: 'deux mois dus et 300 000 payés : le plus ancien payé, le plus récent partiel (50 000 payés, 200 000 restants)',
    bail: { date_debut: '01/01/2027' },
    encaissements: [paiement('E1', '07/02/2027', 300000)],
    le: '08/02/2027',
    echeances: ['05/01/2027 250000 Payé', '05/02/2027 250000 Partiel reste 200000', '05/03/2027 250000 À venir'],
    impaye: 200000,
  },
  {
    nom: 'seuls les paiements validés de loyer et charges, faits au plus tard le jour vu, comptent',
    bail: { date_debut: '01/01/2027' },
    encaissements: [
      paiement('E1', '06/01/2027', 250000, { etat: 'À vérifier' }),
      paiement('E2', '06/01/2027', 250000, { etat: 'Annulé', motif_annulation: 'Saisi deux fois' }),
      paiement('E3', '06/01/2027', 250000, { etat: 'Doublon probable' }),
      paiement('E4', '06/01/2027', 500000, { nature: 'Caution' }),
      paiement('E5', '20/01/2027', 250000),
    ],
    le: '09/01/2027',
    echeances: ['05/01/2027 250000 Impayé reste 250000', '05/02/2027 250000 À venir'],
    impaye: 250000,
  },
  {
    nom: 'le délai de grâce est un paramètre : 10 jours',
    bail: { date_debut: '01/01/2027' },
    le: '14/01/2027',
    options: { delaiGrace: 10 },
    echeances: ['05/01/2027 250000 Impayé reste 250000', '05/02/2027 250000 À venir'],
  },
  {
    nom: 'passé le délai de grâce, une échéance entamée est en retard',
    bail: { date_debut: '01/01/2027' },
    encaissements: [paiement('E1', '02/01/2027', 100000)],
    le: '11/01/2027',
    echeances: ['05/01/2027 250000 En retard reste 150000', '05/02/2027 250000 À venir'],
  },
  {
    nom: 'échéance le 31 : fin février 2027 (28) et 2028 (29)',
    bail: { date_debut: '01/01/2027', jour_echeance: 31, date_fin: '31/03/2028' },
    encaissements: [paiement('E1', '01/01/2027', 250000 * 15)],
    le: '10/03/2028',
    echeances: [
      '31/01/2027 250000 Payé', '28/02/2027 250000 Payé', '31/03/2027 250000 Payé', '30/04/2027 250000 Payé',
      '31/05/2027 250000 Payé', '30/06/2027 250000 Payé', '31/07/2027 250000 Payé', '31/08/2027 250000 Payé',
      '30/09/2027 250000 Payé', '31/10/2027 250000 Payé', '30/11/2027 250000 Payé', '31/12/2027 250000 Payé',
      '31/01/2028 250000 Payé', '29/02/2028 250000 Payé', '31/03/2028 250000 À venir',
    ],
  },
  {
    nom: 'un début le 31 : les périodes commencent le dernier jour des mois courts sans dériver',
    bail: { date_debut: '31/01/2027', jour_echeance: 31 },
    le: '01/04/2027',
    echeances: ['31/01/2027 250000 En retard reste 250000', '28/02/2027 250000 En retard reste 250000', '31/03/2027 250000 Impayé reste 250000', '30/04/2027 250000 À venir'],
  },
  {
    nom: "un début après le jour d'échéance : la première échéance tombe le mois suivant",
    bail: { date_debut: '20/12/2026' },
    le: '10/01/2027',
    echeances: ['05/01/2027 250000 Impayé reste 250000', '05/02/2027 250000 À venir'],
  },
  {
    nom: 'trimestriel : loyer et charges mensuels multipliés par trois, une échéance par trimestre',
    bail: { date_debut: '01/01/2027', frequence: 'Trimestriel', jour_echeance: 10, loyer: 100000, charges: 10000 },
    encaissements: [paiement('E1', '08/01/2027', 330000)],
    le: '15/05/2027',
    echeances: ['10/01/2027 330000 Payé', '10/04/2027 330000 En retard reste 330000', '10/07/2027 330000 À venir'],
    impaye: 330000,
  },
  {
    nom: 'semestriel, dates lues aussi en AAAA-MM-JJ',
    bail: { date_debut: '2027-01-15', frequence: 'Semestriel', jour_echeance: 15, loyer: 100000, charges: 5000 },
    le: '2027-07-20',
    echeances: ['15/01/2027 630000 En retard reste 630000', '15/07/2027 630000 Impayé reste 630000', '15/01/2028 630000 À venir'],
  },
  {
    nom: 'annuel : une échéance par an',
    bail: { date_debut: '01/03/2027', frequence: 'Annuel', jour_echeance: 1, loyer: 50000 },
    le: '01/03/2028',
    echeances: ['01/03/2027 600000 En retard reste 600000', '01/03/2028 600000 Impayé reste 600000', '01/03/2029 600000 À venir'],
  },
  {
    nom: "révision en cours d'année : le loyer en vigueur au premier jour de la période, plus les charges",
    bail: { date_debut: '01/05/2027', loyer: 200000, charges: 15000, revisions: [{ date_effet: '15/06/2027', loyer: 220000 }] },
    encaissements: [paiement('E1', '01/05/2027', 215000 * 2 + 235000 * 2)],
    le: '10/08/2027',
    echeances: ['05/05/2027 215000 Payé', '05/06/2027 215000 Payé', '05/07/2027 235000 Payé', '05/08/2027 235000 Payé', '05/09/2027 235000 À venir'],
  },
  {
    nom: 'sortie le 20/03 en cours de période : la période de mars est due en entier, aucune ne commence après',
    bail: { date_debut: '01/01/2027', loyer: 100000, date_sortie: '20/03/2027' },
    le: '10/06/2027',
    echeances: ['05/01/2027 100000 En retard reste 100000', '05/02/2027 100000 En retard reste 100000', '05/03/2027 100000 En retard reste 100000'],
    impaye: 300000,
  },
  {
    nom: "sortie le 02/03, avant l'échéance du 05/03 : la période de mars est due en entier",
    bail: { date_debut: '01/01/2027', loyer: 100000, date_sortie: '02/03/2027' },
    encaissements: [paiement('E1', '02/03/2027', 300000)],
    le: '10/06/2027',
    echeances: ['05/01/2027 100000 Payé', '05/02/2027 100000 Payé', '05/03/2027 100000 Payé'],
    credit: 0,
  },
  {
    nom: 'date de fin : la sortie ou la fin la plus proche arrête les échéances',
    bail: { date_debut: '01/01/2027', loyer: 100000, date_fin: '31/01/2027', date_sortie: '30/06/2027' },
    le: '10/06/2027',
    echeances: ['05/01/2027 100000 En retard reste 100000'],
  },
  {
    nom: 'bail qui commence plus tard : sa première échéance est listée « À venir »',
    bail: { date_debut: '01/06/2027' },
    le: '10/02/2027',
    echeances: ['05/06/2027 250000 À venir'],
    impaye: 0,
  },
];

describe('échéances et imputation des paiements', () => {
  it.each(CAS)('$nom', (c) => {
    const b = bail(c.bail);
    const index = indexerEncaissements(c.encaissements ?? []);
    const situation = situationDuBail(b, index.get(b.id), jour(c.le), c.options);
    expect(situation.echeances.map(resume)).toEqual(c.echeances);
    if (c.impaye !== undefined) expect(situation.impayes.total).toBe(c.impaye);
    if (c.tranches) expect(Object.values(situation.impayes.tranches)).toEqual(c.tranches);
    if (c.credit !== undefined) expect(situation.credit).toBe(c.credit);
  });

  it('chaque échéance liste les parts de paiement qui la règlent, dans l’ordre (date, création, id)', () => {
    const encaissements = [
      paiement('E2', '07/02/2027', 200000, { cree_le: '2027-02-07T09:00:00.000Z' }),
      paiement('E1', '07/02/2027', 100000, { cree_le: '2027-02-07T08:00:00.000Z' }),
      paiement('E0', '06/02/2027', 50000),
    ];
    const situation = situationDuBail(bail({ date_debut: '01/01/2027' }), indexerEncaissements(encaissements).get('B1'), jour('08/02/2027'));
    expect(situation.echeances.map((e) => e.imputations)).toEqual([
      [{ encaissement: 'E0', montant: 50000 }, { encaissement: 'E1', montant: 100000 }, { encaissement: 'E2', montant: 100000 }],
      [{ encaissement: 'E2', montant: 100000 }],
      [],
    ]);
  });
});

describe('ancienneté des impayés', () => {
  it.each([
    [0, 'j0_30'], [30, 'j0_30'], [31, 'j31_60'], [60, 'j31_60'], [61, 'j61_90'], [90, 'j61_90'], [91, 'plus90'],
  ] as const)('%i jours de retard → %s', (retard, tranche) => {
    expect(trancheDuRetard(retard)).toBe(tranche);
  });

  // Seen on 10/04/2027: due dates 95, 65, 35 and 5 days before, one lease each.
  const BAUX = [
    bail({ id: 'X', locataire: 'A', proprietaire: 'P1', date_debut: '01/01/2027', date_fin: '31/01/2027', jour_echeance: 5 }),
    bail({ id: 'Y', locataire: 'A', proprietaire: 'P1', date_debut: '01/02/2027', date_fin: '28/02/2027', jour_echeance: 4, loyer: 200000 }),
    bail({ id: 'Z', locataire: 'B', proprietaire: 'P1', date_debut: '01/03/2027', date_fin: '31/03/2027', jour_echeance: 6, loyer: 150000 }),
    bail({ id: 'W', locataire: 'B', proprietaire: 'P1', date_debut: '01/04/2027', date_fin: '30/04/2027', jour_echeance: 5, loyer: 100000 }),
    bail({ id: 'V', locataire: 'C', proprietaire: 'P2', date_debut: '01/04/2027', date_fin: '30/04/2027', jour_echeance: 1, loyer: 90000 }),
  ];
  const PAYES = [paiement('EV', '02/04/2027', 40000, { bail: 'V' }), paiement('EX', '02/04/2027', 50000, { bail: 'X' })];
  const LE = jour('10/04/2027');

  it('échues depuis 95, 65, 35 et 5 jours, une par tranche ; le propriétaire cumule ses locataires', () => {
    const index = indexerEncaissements(PAYES);
    const locataires = impayesPar(BAUX, index, LE, 'locataire');
    const proprietaires = impayesPar(BAUX, index, LE, 'proprietaire');
    expect(locataires).toEqual([
      { cle: 'A', impayes: { total: 400000, tranches: { j0_30: 0, j31_60: 0, j61_90: 200000, plus90: 200000 } }, baux: ['X', 'Y'] },
      { cle: 'B', impayes: { total: 250000, tranches: { j0_30: 100000, j31_60: 150000, j61_90: 0, plus90: 0 } }, baux: ['Z', 'W'] },
      { cle: 'C', impayes: { total: 50000, tranches: { j0_30: 50000, j31_60: 0, j61_90: 0, plus90: 0 } }, baux: ['V'] },
    ]);
    expect(proprietaires).toEqual([
      { cle: 'P1', impayes: { total: 650000, tranches: { j0_30: 100000, j31_60: 150000, j61_90: 200000, plus90: 200000 } }, baux: ['X', 'Y', 'Z', 'W'] },
      { cle: 'P2', impayes: { total: 50000, tranches: { j0_30: 50000, j31_60: 0, j61_90: 0, plus90: 0 } }, baux: ['V'] },
    ]);
    const p1 = proprietaires[0]!.impayes.total;
    expect(p1).toBe(locataires.filter((l) => l.cle !== 'C').reduce((s, l) => s + l.impayes.total, 0));
  });

  it('tableau de bord : encaissé du mois, taux de recouvrement, impayés par tranche, baux finissant sous 60 jours', () => {
    const index = indexerEncaissements([...PAYES, paiement('EW', '11/04/2027', 100000, { bail: 'W' }), paiement('EC', '03/04/2027', 70000, { bail: 'W', nature: 'Caution' })]);
    const tableau = tableauDeBord(BAUX, index, LE, { annee: 2027, mois: 4 });
    expect(tableau.encaisse_mois).toBe(90000); // EW is dated after the day seen, EC is a deposit
    expect(tableau.du_mois).toBe(100000 + 90000);
    expect(tableau.taux_recouvrement).toBeCloseTo(90000 / 190000, 10);
    expect(tableau.impayes).toEqual({ total: 700000, tranches: { j0_30: 150000, j31_60: 150000, j61_90: 200000, plus90: 200000 } });
    expect(tableau.baux_fin_proche.map((f) => `${f.bail.id} ${f.fin}`)).toEqual(['V 30/04/2027', 'W 30/04/2027']);
  });
});

describe('échéancier du mois', () => {
  const BAUX = [
    bail({ id: 'B1' }),
    bail({ id: 'B2', proprietaire: 'P2', loyer: 100000, jour_echeance: 10 }),
    bail({ id: 'B3', frequence: 'Trimestriel', date_debut: '01/01/2027' }),
  ];
  const ENCAISSEMENTS = [SIGNATURE, paiement('E2', '09/02/2027', 300000, { bail: 'B2' })];

  it('une ligne par bail ayant une échéance dans le mois, avec ses totaux', () => {
    const echeancier = echeancierDuMois(BAUX, indexerEncaissements(ENCAISSEMENTS), { annee: 2027, mois: 2 }, jour('10/02/2027'));
    expect(echeancier.lignes.map((l) => `${l.bail.id} ${l.du} ${l.paye} ${l.reste} ${l.etat}`)).toEqual(['B1 250000 0 250000 Impayé', 'B2 100000 100000 0 Payé']);
    expect(echeancier.totaux).toEqual({ du: 350000, paye: 100000, reste: 250000 });
  });

  it('après un nouveau paiement, recalculer son seul bail donne le même échéancier que tout recalculer', () => {
    const index = indexerEncaissements(ENCAISSEMENTS);
    const avant = echeancierDuMois(BAUX, index, { annee: 2027, mois: 2 }, jour('10/02/2027'));
    const nouveau = paiement('E3', '10/02/2027', 100000);
    expect(mettreAJourIndex(index, nouveau)).toEqual(['B1']);
    const apres = remplacerLigne(avant, BAUX[0]!, index);
    expect(apres).toEqual(echeancierDuMois(BAUX, indexerEncaissements([...ENCAISSEMENTS, nouveau]), { annee: 2027, mois: 2 }, jour('10/02/2027')));
    expect(apres.lignes[0]!.etat).toBe('Partiel');
    // The same payment cancelled: back to where it was.
    mettreAJourIndex(index, { ...nouveau, etat: 'Annulé', motif_annulation: 'Erreur de bail' });
    expect(remplacerLigne(apres, BAUX[0]!, index)).toEqual(avant);
  });
});

describe('doublons probables', () => {
  const mtn = (id: string, date: string, champs: Partial<Encaissement> = {}) =>
    paiement(id, date, 250000, { mode: 'MTN Mobile Money', reference_operateur: 'MP270205.1432.C81234', ...champs });

  it.each([
    {
      nom: 'même opérateur et même référence : le plus tardif (date, création, id) est signalé',
      encaissements: [mtn('A', '05/02/2027', { etat: 'À vérifier' }), mtn('B', '06/02/2027', { etat: 'À vérifier', reference_operateur: ' mp270205.1432.c81234 ' })],
      attendu: { B: 'A' },
    },
    {
      nom: 'le paiement validé reste celui qui compte, même saisi après',
      encaissements: [mtn('A', '05/02/2027', { etat: 'À vérifier' }), mtn('B', '06/02/2027')],
      attendu: { A: 'B' },
    },
    {
      nom: 'même date : la création départage, puis l’id',
      encaissements: [
        mtn('C', '05/02/2027', { etat: 'À vérifier', cree_le: '2027-02-05T09:00:00.000Z' }),
        mtn('B', '05/02/2027', { etat: 'À vérifier', cree_le: '2027-02-05T08:00:00.000Z' }),
        mtn('A', '05/02/2027', { etat: 'À vérifier', cree_le: '2027-02-05T09:00:00.000Z' }),
      ],
      attendu: { A: 'B', C: 'B' },
    },
    {
      nom: 'deux paiements validés par une personne comptent tous deux',
      encaissements: [mtn('A', '05/02/2027'), mtn('B', '06/02/2027')],
      attendu: {},
    },
    {
      nom: 'un paiement annulé ne fait pas de doublon',
      encaissements: [mtn('A', '05/02/2027', { etat: 'Annulé', motif_annulation: 'Erreur' }), mtn('B', '06/02/2027', { etat: 'À vérifier' })],
      attendu: {},
    },
    {
      nom: 'même référence chez un autre opérateur, ou sans référence : pas de doublon',
      encaissements: [
        mtn('A', '05/02/2027', { etat: 'À vérifier' }),
        mtn('B', '05/02/2027', { etat: 'À vérifier', mode: 'Airtel Money' }),
        mtn('C', '05/02/2027', { etat: 'À vérifier', reference_operateur: '' }),
        mtn('D', '05/02/2027', { etat: 'À vérifier', reference_operateur: '' }),
      ],
      attendu: {},
    },
    {
      nom: "l'opérateur saisi prime sur le mode",
      encaissements: [mtn('A', '05/02/2027', { etat: 'À vérifier' }), mtn('B', '05/02/2027', { etat: 'À vérifier', mode: 'Virement bancaire', operateur: 'MTN Mobile Money' })],
      attendu: { B: 'A' },
    },
  ])('$nom', ({ encaissements, attendu }) => {
    expect(Object.fromEntries(doublonsProbables(encaissements))).toEqual(attendu);
  });

  it('une référence déjà reçue est enregistrée « Doublon probable » et ne compte nulle part avant d’être validée', () => {
    const premier = mtn('A', '05/02/2027');
    const second = mtn('B', '06/02/2027');
    const enregistre = { ...second, etat: etatALaSaisie(second, [premier]) };
    expect(enregistre.etat).toBe('Doublon probable');
    expect(etatAffiche(enregistre, doublonsProbables([premier, enregistre]))).toBe('Doublon probable');
    const b = bail({ date_debut: '01/02/2027' });
    const le = jour('10/03/2027');
    expect(situationDuBail(b, indexerEncaissements([premier, enregistre]).get('B1'), le).verse).toBe(250000);
    // Validated by a person: now a distinct payment that counts.
    expect(situationDuBail(b, indexerEncaissements([premier, { ...enregistre, etat: 'Validé' }]).get('B1'), le).verse).toBe(500000);
    expect(etatALaSaisie(mtn('C', '06/02/2027', { reference_operateur: 'AUTRE' }), [premier])).toBe('Validé');
  });
});

// The dashboard charts' figures: properties occupied or vacant on a day, and the deposits held
// summed over the leases, as tables of cases.
import { describe, expect, it } from 'vitest';
import { bail, jour, paiement } from './essai.test-outil';
import { depotsDetenus, occupation } from './graphiques';
import { indexerEncaissements } from './imputation';
import type { Bail } from './bail-encaissement';
import type { OperationProprietaire } from './operations-proprietaires';

const LE = jour('15/01/2027');

describe('biens occupés et vacants', () => {
  const cas: { nom: string; baux: Bail[]; attendu: { occupes: number; vacants: number } }[] = [
    { nom: 'un bail actif en cours occupe son bien', baux: [bail()], attendu: { occupes: 1, vacants: 2 } },
    { nom: 'deux baux actifs sur le même bien le comptent une fois', baux: [bail(), bail({ id: 'B2' })], attendu: { occupes: 1, vacants: 2 } },
    { nom: 'un bail résilié laisse le bien vacant', baux: [bail({ etat: 'Résilié' })], attendu: { occupes: 0, vacants: 3 } },
    { nom: 'un bail qui commence plus tard laisse le bien vacant', baux: [bail({ date_debut: '01/02/2027' })], attendu: { occupes: 0, vacants: 3 } },
    { nom: 'un locataire sorti avant le jour laisse le bien vacant', baux: [bail({ date_sortie: '31/12/2026' })], attendu: { occupes: 0, vacants: 3 } },
    { nom: 'le dernier jour du bail, le bien est encore occupé', baux: [bail({ date_fin: '15/01/2027' })], attendu: { occupes: 1, vacants: 2 } },
    { nom: "un bail sur un bien supprimé n'en fait pas un de plus", baux: [bail({ bien: 'PARTI' }), bail({ id: 'B2', bien: 'BIEN2' })], attendu: { occupes: 1, vacants: 2 } },
  ];
  it.each(cas)('$nom', ({ baux, attendu }) => {
    expect(occupation(['BIEN1', 'BIEN2', 'BIEN3'], baux, LE)).toEqual(attendu);
  });
});

describe('dépôts de garantie détenus', () => {
  const operation = (id: string, sorte: OperationProprietaire['sorte'], montant: number, champs: Partial<OperationProprietaire> = {}): OperationProprietaire => ({
    id, proprietaire: 'P1', bail: 'B1', date: '10/01/2027', sorte, montant, mode: 'Espèces', etat: 'Enregistrée', ...champs,
  });
  const baux = [bail(), bail({ id: 'B2', etat: 'Terminé' })];
  const index = indexerEncaissements([
    paiement('C1', '01/12/2026', 500000, { nature: 'Caution' }),
    paiement('C2', '01/12/2026', 300000, { nature: 'Caution', bail: 'B2' }),
    paiement('C3', '02/12/2026', 100000, { nature: 'Caution', etat: 'À vérifier' }),
    paiement('L1', '05/12/2026', 250000),
  ]);
  const cas: { nom: string; operations: OperationProprietaire[]; attendu: { recues: number; restituees: number; retenues: number; detenu: number } }[] = [
    { nom: "les cautions validées de tous les baux, terminés compris, sans les loyers", operations: [], attendu: { recues: 800000, restituees: 0, retenues: 0, detenu: 800000 } },
    {
      nom: 'moins les restitutions et les retenues enregistrées',
      operations: [operation('R1', 'Restitution de caution', 260000, { bail: 'B2' }), operation('R2', 'Retenue sur caution', 40000, { bail: 'B2' })],
      attendu: { recues: 800000, restituees: 260000, retenues: 40000, detenu: 500000 },
    },
    {
      nom: 'une opération annulée, future ou étrangère aux dépôts ne compte pas',
      operations: [
        operation('A1', 'Restitution de caution', 500000, { etat: 'Annulée' }),
        operation('A2', 'Retenue sur caution', 10000, { date: '20/01/2027' }),
        operation('A3', 'Dépense pour le compte du propriétaire', 20000),
      ],
      attendu: { recues: 800000, restituees: 0, retenues: 0, detenu: 800000 },
    },
  ];
  it.each(cas)('$nom', ({ operations, attendu }) => {
    expect(depotsDetenus(baux, index, operations, LE)).toEqual(attendu);
  });
});

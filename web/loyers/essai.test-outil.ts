// Leases and payments for the tests of the rent cycle: a plain monthly lease of 250 000 FCFA from
// 01/12/2026, due on the 5th, changed field by field by each case.
import { jourDe } from './jours';
import type { Bail, Encaissement, EcheanceImputee } from './bail-encaissement';

export function bail(champs: Partial<Bail> = {}): Bail {
  return {
    id: 'B1',
    locataire: 'L1',
    proprietaire: 'P1',
    bien: 'BIEN1',
    type_bail: 'Habitation',
    date_debut: '01/12/2026',
    frequence: 'Mensuel',
    jour_echeance: 5,
    loyer: 250000,
    charges: 0,
    revisions: [],
    mois_caution: 2,
    mois_avance: 2,
    taux_honoraires: 10,
    etat: 'Actif',
    ...champs,
  };
}

/** A validated payment of rent and charges, in cash, on lease B1. */
export function paiement(id: string, date_paiement: string, montant: number, champs: Partial<Encaissement> = {}): Encaissement {
  return {
    id,
    bail: 'B1',
    date_paiement,
    montant,
    nature: 'Loyer et charges',
    mode: 'Espèces',
    etat: 'Validé',
    cree_le: '2026-12-01T08:00:00.000Z',
    ...champs,
  };
}

export function jour(texte: string): number {
  const j = jourDe(texte);
  if (j === null) throw new Error(`date d'essai invalide : ${texte}`);
  return j;
}

/** "05/02/2027 250000 Partiel reste 150000": a due as the cases write it. */
export function resume(e: EcheanceImputee): string {
  const reste = e.etat === 'Payé' || e.etat === 'À venir' ? '' : ` reste ${e.reste}`;
  return `${e.date_echeance} ${e.montant} ${e.etat}${reste}`;
}

// The worked lease of the rent documents' tests: 230 000 FCFA of rent and 20 000 of charges a
// month from 01/12/2026, due on the 5th, 500 000 paid at signing (December and January), the
// tenant and owner in the directory, the property named.
import { structureParDefaut } from '../../core/parametres';
import type { Encaissement } from '../bail-encaissement';
import { bail, paiement } from '../essai.test-outil';
import type { SourceDocumentLoyer } from './contenu';
import type { ContenuDocument } from './document-emis';

export const LOCATAIRE = 'Brigitte Okemba';
export const BAILLEUR = 'Albert Ngoma';
export const BIEN = 'Appartement F3 — Moungali, rue Mbochi';

export const clients = new Map<string, Record<string, unknown>>([
  ['L1', { id: 'L1', nom_complet: LOCATAIRE, telephone: '+242 06 612 34 56' }],
  ['L2', { id: 'L2', nom_complet: 'Société Kinkala Services', telephone: '05 550 11 22' }],
  ['P1', { id: 'P1', nom_complet: BAILLEUR }],
  ['P2', { id: 'P2', nom_complet: 'Jeanne Bouanga' }],
]);
export const biens = new Map<string, Record<string, unknown>>([
  ['BIEN1', { id: 'BIEN1', designation: BIEN }],
  ['BIEN2', { id: 'BIEN2', designation: 'Boutique — avenue de la Paix' }],
]);

export const structure = {
  ...structureParDefaut(),
  nomOrganisme: 'Agence Émeraude',
  signataireTitre: 'M.',
  signataireNom: 'Jean Mabiala',
  signataireFonction: 'Le Gérant',
};

export const BAIL = bail({ loyer: 230000, charges: 20000 });

/** The signing payment, by mobile money with its operator reference. */
export const SIGNATURE = paiement('E1', '01/12/2026', 500000, { mode: 'MTN Mobile Money', reference_operateur: 'MP261201.0930.A11', cree_le: '2026-12-01T09:30:00.000Z' });
export const ACOMPTE = paiement('E2', '10/02/2027', 100000, { reference_operateur: 'ESP-0042', cree_le: '2027-02-10T10:00:00.000Z' });
export const SOLDE = paiement('E3', '20/02/2027', 150000, { mode: 'Airtel Money', reference_operateur: 'AM-77812', cree_le: '2027-02-20T11:00:00.000Z' });

export function source(encaissements: readonly Encaissement[], aLaDate: string, champs: Partial<SourceDocumentLoyer> = {}): SourceDocumentLoyer {
  return { bail: BAIL, encaissements, clients, biens, structure, aLaDate, ...champs };
}

/** A content as the register gives it back: numbered and dated. */
export function numerote(c: Omit<ContenuDocument, 'numero' | 'date_emission'>, numero: string, date: string): ContenuDocument {
  return { ...c, numero, date_emission: date };
}

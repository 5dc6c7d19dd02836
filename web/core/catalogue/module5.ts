// The agency's cash book: fees received, owners' rent transfers and expenses.
import type { DefinitionModule } from '../definition';
import { MODES_PAIEMENT } from './paiements';

export const MODULE5: DefinitionModule = {
  id: 'module5',
  nom: 'Caisse agence immobilière, honoraires, reversements propriétaires et résultat net',
  nomCourt: 'Caisse & Résultat',
  icone: 'banque',
  table: 'caisse_immo',
  objetCentral: 'Opération caisse',
  champs: [
    { cle: 'numero_piece', libelle: 'N° pièce caisse', type: 'texte', obligatoire: true, court: true, auto: { regle: 'code', prefixe: 'CAI' } },
    { cle: 'date_operation', libelle: 'Date opération', type: 'date', obligatoire: true, court: true, auto: { regle: 'aujourdhui' } },
    {
      cle: 'type_operation', libelle: 'Type opération', type: 'select', obligatoire: true, court: true,
      options: ['Commission / Honoraires agence', 'Frais de visite & dossier', 'Reversement loyer propriétaire', 'Frais publicité & déplacements', 'Loyer bureau & charges agence'],
    },
    { cle: 'libelle_operation', libelle: 'Motif & dossier', type: 'texte', obligatoire: true },
    { cle: 'montant', libelle: 'Montant', type: 'montant', obligatoire: true, court: true },
    { cle: 'mode_paiement', libelle: 'Paiement', type: 'select', obligatoire: true, court: true, options: MODES_PAIEMENT },
    { cle: 'reference_dossier', libelle: 'Réf. bail / reçu', type: 'texte', court: true },
    { cle: 'statut', libelle: 'Statut', type: 'statut', obligatoire: true, court: true, options: ['Validée', 'En attente justificatif', 'Clôturée', 'Annulée'] },
    { cle: 'observations', libelle: 'Bordereau virement, reçu Mobile Money & visa gérant', type: 'textarea' },
  ],
  colonnes: ['numero_piece', 'date_operation', 'type_operation', 'libelle_operation', 'montant', 'mode_paiement'],
  triDefaut: { colonne: 'date_operation', sens: 'desc' },
  indicateurs: [
    // Every operation type adds to this sum; outflows are not subtracted. A cancelled record ("Annulée",
    // a payout cancelled with its fee) is left out, as by every amount indicator.
    { libelle: 'Total montant', estMontant: true, formule: { regle: 'somme', champ: 'montant' } },
    { libelle: 'Caisse & Résultat (Validée)', estMontant: false, formule: { regle: 'nombreAvecStatut', statut: 'Validée' } },
    { libelle: 'Total caisse & résultat', estMontant: false, formule: { regle: 'nombre' } },
  ],
  documents: [
    { id: 'journal-caisse-immo-a4', nom: 'Journal de caisse officiel et commissions agence immobilière A4', format: 'A4', signable: true },
  ],
  parametres: [],
  exemples: [
    {
      numero_piece: 'CAI-IMM-001', date_operation: '28/11/2026', type_operation: 'Commission / Honoraires agence',
      libelle_operation: 'Honoraires entrée bail commercial Avenue de la Paix — SARL Likouala Négoce (1 mois)',
      montant: 300000, mode_paiement: 'Virement bancaire', reference_dossier: 'IMM-LOC-002', statut: 'Validée',
      observations: 'Commission acquise à l\'agence ; bordereau bancaire archivé au dossier.',
    },
    {
      numero_piece: 'CAI-IMM-002', date_operation: '27/11/2026', type_operation: 'Commission / Honoraires agence',
      libelle_operation: 'Commission 5 % vente parcelle bornée 500 m² Kintélé — Mme Prisca Moukoko',
      montant: 225000, mode_paiement: 'MTN Mobile Money', reference_dossier: 'IMM-VNT-003', statut: 'Clôturée',
      observations: 'Règlement honoraires confirmé après signature compromis chez le notaire.',
    },
    {
      numero_piece: 'CAI-IMM-003', date_operation: '26/11/2026', type_operation: 'Frais publicité & déplacements',
      libelle_operation: 'Carburant visites terrain Kintélé + boost annonces Facebook',
      montant: 35000, mode_paiement: 'Espèces', reference_dossier: 'DEP-VIS-112', statut: 'Validée',
      observations: 'Sortie caisse justifiée par reçus station et capture sponsorisation.',
    },
  ],
};

// Rental and sale files: leases, rents collected, sales and agency fees.
import type { DefinitionModule } from '../definition';
import { MODES_PAIEMENT } from './paiements';

export const MODULE1: DefinitionModule = {
  id: 'module1',
  nom: 'Transactions immobilières, baux, encaissements loyers, ventes et honoraires',
  nomCourt: 'Locations & Ventes',
  icone: 'facture',
  table: 'transactions_immo',
  objetCentral: 'Dossier immo',
  champs: [
    { cle: 'numero_dossier', libelle: 'N° bail / dossier', type: 'texte', obligatoire: true, court: true, auto: { regle: 'code', prefixe: 'DOS' } },
    { cle: 'date_operation', libelle: 'Date dossier', type: 'date', obligatoire: true, court: true, auto: { regle: 'aujourdhui' } },
    { cle: 'date_echeance', libelle: 'Échéance / remise clés', type: 'date', obligatoire: true, court: true, auto: { regle: 'aujourdhui' } },
    { cle: 'nom_client', libelle: 'Locataire / Acquéreur', type: 'texte', obligatoire: true },
    {
      cle: 'type_transaction', libelle: 'Opération', type: 'select', obligatoire: true, court: true,
      options: ['Location mensuelle / Bail', 'Caution & Avance entrée', 'Vente villa ou maison', 'Vente terrain / parcelle', 'Bail commercial / Bureau'],
    },
    { cle: 'bien_concerne', libelle: 'Bien & quartier', type: 'texte', obligatoire: true, court: true },
    { cle: 'quantite', libelle: 'Mois / Lots', type: 'entier', obligatoire: true, court: true },
    { cle: 'prix_unitaire', libelle: 'Loyer / Prix unit.', type: 'montant', obligatoire: true, court: true },
    { cle: 'montant_total', libelle: 'Total dossier', type: 'calcule', court: true, calcule: { regle: 'produit', facteurs: ['quantite', 'prix_unitaire'] } },
    { cle: 'montant_verse', libelle: 'Montant encaissé', type: 'montant', obligatoire: true, court: true },
    {
      cle: 'reste_a_payer', libelle: 'Reste à percevoir', type: 'calcule', court: true,
      calcule: { regle: 'resteApresVersement', facteurs: ['quantite', 'prix_unitaire'], verse: 'montant_verse' },
    },
    { cle: 'mode_paiement', libelle: 'Paiement', type: 'select', obligatoire: true, court: true, options: MODES_PAIEMENT },
    {
      cle: 'statut', libelle: 'État dossier', type: 'statut', obligatoire: true, court: true,
      options: ['Réservé / Visite validée', 'Bail / Compromis signé', 'En cours de règlement', 'Soldé & Remise clés'],
    },
    { cle: 'observations', libelle: 'Clauses du bail, caution, état des lieux & reversement propriétaire', type: 'textarea' },
  ],
  colonnes: ['numero_dossier', 'date_operation', 'nom_client', 'type_transaction', 'montant_total', 'reste_a_payer'],
  triDefaut: { colonne: 'date_operation', sens: 'desc' },
  indicateurs: [
    { libelle: 'Total total dossier', estMontant: true, formule: { regle: 'somme', champ: 'montant_total' } },
    { libelle: 'Reste à recouvrer', estMontant: true, formule: { regle: 'somme', champ: 'reste_a_payer' } },
    { libelle: 'Locations & Ventes (Réservé / Visite validée)', estMontant: false, formule: { regle: 'nombreAvecStatut', statut: 'Réservé / Visite validée' } },
    { libelle: 'Total locations & ventes', estMontant: false, formule: { regle: 'nombre' } },
  ],
  documents: [
    { id: 'quittance-contrat-immo-a4', nom: "Quittance de loyer, reçu d'honoraires et fiche transaction immobilière A4", format: 'A4', signable: true },
  ],
  parametres: [],
  exemples: [
    {
      numero_dossier: 'IMM-LOC-001', date_operation: '28/11/2026', date_echeance: '01/12/2026',
      nom_client: 'M. Gildas Nkounkou (cadre télécoms)', type_transaction: 'Caution & Avance entrée',
      bien_concerne: 'Appartement F3 climatisé — Centre-Ville (Rés. Émeraude)',
      quantite: 3, prix_unitaire: 250000, montant_verse: 550000, mode_paiement: 'Virement bancaire', statut: 'En cours de règlement',
      observations: "2 mois d'avance + 1 mois caution ; solde 200 000 FCFA à régler lors de l'état des lieux d'entrée.",
    },
    {
      numero_dossier: 'IMM-LOC-002', date_operation: '27/11/2026', date_echeance: '27/11/2026',
      nom_client: 'SARL Likouala Négoce', type_transaction: 'Bail commercial / Bureau',
      bien_concerne: 'Local commercial 90 m² — Avenue de la Paix (Poto-Poto)',
      quantite: 6, prix_unitaire: 300000, montant_verse: 1800000, mode_paiement: 'Virement bancaire', statut: 'Soldé & Remise clés',
      observations: 'Bail semestriel encaissé intégralement ; quittance délivrée et clés remises contre décharge.',
    },
    {
      numero_dossier: 'IMM-VNT-003', date_operation: '25/11/2026', date_echeance: '15/12/2026',
      nom_client: 'Mme Prisca Moukoko (diaspora, Paris)', type_transaction: 'Vente terrain / parcelle',
      bien_concerne: 'Parcelle bornée 500 m² — Kintélé Zone Résidentielle',
      quantite: 1, prix_unitaire: 4500000, montant_verse: 4500000, mode_paiement: 'Virement bancaire', statut: 'Bail / Compromis signé',
      observations: "Acte de cession en cours de rédaction à l'étude notariale ; commission agence de 5 % provisionnée.",
    },
  ],
};

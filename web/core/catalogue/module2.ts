// Owners' mandates and the agency's fee scales.
import type { DefinitionModule } from '../definition';

export const MODULE2: DefinitionModule = {
  id: 'module2',
  nom: 'Mandats de propriétaires, barèmes commissions, loyers et honoraires agence',
  nomCourt: 'Mandats & Barèmes',
  icone: 'liste',
  table: 'mandats_baremes',
  objetCentral: 'Mandat immo',
  champs: [
    { cle: 'code_mandat', libelle: 'N° mandat', type: 'texte', obligatoire: true, court: true, auto: { regle: 'code', prefixe: 'MAN' } },
    { cle: 'intitule_mandat', libelle: 'Bien & objet du mandat', type: 'texte', obligatoire: true },
    {
      cle: 'type_mandat', libelle: 'Type mandat', type: 'select', obligatoire: true, court: true,
      options: ['Mandat exclusif gestion locative', 'Mandat simple location', 'Mandat vente villa / immeuble', 'Mandat vente terrain titré', 'Mandat recherche acquéreur'],
    },
    { cle: 'nom_proprietaire', libelle: 'Propriétaire mandant', type: 'texte', obligatoire: true, court: true },
    { cle: 'prix_unitaire', libelle: 'Honoraires agence', type: 'montant', obligatoire: true, court: true },
    { cle: 'cout_revient', libelle: 'Frais pub / visites', type: 'montant', obligatoire: true, court: true },
    // The agency's fees less its advertising and visit costs; a loss shows as a negative number.
    { cle: 'marge_unitaire', libelle: 'Commission nette', type: 'calcule', court: true, calcule: { regle: 'difference', de: 'prix_unitaire', moins: 'cout_revient' } },
    { cle: 'statut', libelle: 'Statut mandat', type: 'statut', obligatoire: true, court: true, options: ['Mandat actif', 'Exclusif prioritaire', 'Clôturé / Loué'] },
    { cle: 'observations', libelle: 'Taux gestion (%), durée mandat, titre foncier & conditions', type: 'textarea' },
  ],
  colonnes: ['code_mandat', 'intitule_mandat', 'type_mandat', 'prix_unitaire', 'cout_revient', 'marge_unitaire'],
  triDefaut: { colonne: 'code_mandat', sens: 'asc' },
  indicateurs: [
    { libelle: 'Total honoraires agence', estMontant: true, formule: { regle: 'somme', champ: 'prix_unitaire' } },
    { libelle: 'Mandats & Barèmes (Mandat actif)', estMontant: false, formule: { regle: 'nombreAvecStatut', statut: 'Mandat actif' } },
    { libelle: 'Total mandats & barèmes', estMontant: false, formule: { regle: 'nombre' } },
  ],
  documents: [
    { id: 'registre-mandats-baremes-a4', nom: 'Registre officiel des mandats propriétaires et barèmes honoraires A4', format: 'A4', signable: true },
  ],
  parametres: [],
  exemples: [
    {
      code_mandat: 'MND-IMM-001', intitule_mandat: 'Gestion locative Immeuble R+2 (6 appartements F3 — Centre-Ville)',
      type_mandat: 'Mandat exclusif gestion locative', nom_proprietaire: 'M. Alphonse Ngoma',
      prix_unitaire: 150000, cout_revient: 20000, statut: 'Exclusif prioritaire',
      observations: "Commission mensuelle de gestion 10 % sur loyers encaissés + 1 mois d'honoraires par nouvelle entrée.",
    },
    {
      code_mandat: 'MND-IMM-002', intitule_mandat: 'Mandat vente Villa Duplex 4 chambres — Plateau des 15 Ans',
      type_mandat: 'Mandat vente villa / immeuble', nom_proprietaire: 'Succession Bouanga',
      prix_unitaire: 1750000, cout_revient: 120000, statut: 'Mandat actif',
      observations: 'Prix vendeur 35 000 000 FCFA, honoraires agence 5 %, titre foncier vérifié au cadastre.',
    },
    {
      code_mandat: 'MND-IMM-003', intitule_mandat: 'Mise en location 2 Boutiques angle rue — Moungali Marché',
      type_mandat: 'Mandat simple location', nom_proprietaire: 'Mme Clarisse Loubaki',
      prix_unitaire: 200000, cout_revient: 15000, statut: 'Mandat actif',
      observations: 'Honoraires équivalents à 1 mois de loyer payables par le preneur à la signature du bail.',
    },
  ],
};

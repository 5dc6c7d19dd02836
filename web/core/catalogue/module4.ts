// Directory of landlords, tenants, buyers and partners.
import type { DefinitionModule } from '../definition';

export const MODULE4: DefinitionModule = {
  id: 'module4',
  nom: 'Répertoire propriétaires bailleurs, locataires, acquéreurs et démarcheurs',
  nomCourt: 'Clients & Bailleurs',
  icone: 'equipe',
  table: 'clients_immo',
  objetCentral: 'Fiche contact',
  champs: [
    { cle: 'code_contact', libelle: 'Code fiche', type: 'texte', obligatoire: true, court: true, auto: { regle: 'code', prefixe: 'CLI' } },
    { cle: 'nom_complet', libelle: 'Nom complet / Société', type: 'texte', obligatoire: true },
    {
      cle: 'profil_contact', libelle: 'Profil', type: 'select', obligatoire: true, court: true,
      options: ['Propriétaire bailleur', 'Locataire en place', 'Prospect locataire', 'Acquéreur sérieux', 'Notaire / Démarcheur partenaire'],
    },
    { cle: 'telephone', libelle: 'Téléphone / WhatsApp', type: 'texte', obligatoire: true, court: true },
    { cle: 'ville_quartier', libelle: 'Quartier / Zone', type: 'texte', obligatoire: true, court: true },
    { cle: 'budget_recherche', libelle: 'Critère / Budget', type: 'texte', court: true },
    { cle: 'date_inscription', libelle: 'Date fiche', type: 'date', obligatoire: true, court: true, auto: { regle: 'aujourdhui' } },
    { cle: 'statut', libelle: 'Statut', type: 'statut', obligatoire: true, court: true, options: ['Actif / Vérifié', 'Visite programmée', 'Dossier en étude', 'Archivé'] },
    { cle: 'observations', libelle: "Pièce d'identité, préférences, solvabilité & historique visites", type: 'textarea' },
  ],
  colonnes: ['code_contact', 'nom_complet', 'profil_contact', 'telephone', 'ville_quartier', 'statut'],
  triDefaut: { colonne: 'nom_complet', sens: 'asc' },
  indicateurs: [
    { libelle: 'Clients & Bailleurs (Actif / Vérifié)', estMontant: false, formule: { regle: 'nombreAvecStatut', statut: 'Actif / Vérifié' } },
    { libelle: 'Total clients & bailleurs', estMontant: false, formule: { regle: 'nombre' } },
  ],
  documents: [
    { id: 'repertoire-clients-bailleurs-a4', nom: 'Répertoire officiel propriétaires bailleurs, locataires et acquéreurs A4', format: 'A4', signable: true },
  ],
  parametres: [],
  exemples: [
    {
      code_contact: 'CLI-IMM-001', nom_complet: 'M. Alphonse Ngoma (Résidence Émeraude)', profil_contact: 'Propriétaire bailleur',
      telephone: '+242 06 614 27 83', ville_quartier: 'Centre-Ville, Brazzaville', budget_recherche: '6 appartements F3 en gestion',
      date_inscription: '12/04/2026', statut: 'Actif / Vérifié',
      observations: 'Reversement mensuel des loyers le 05 du mois par virement bancaire après déduction 10 %.',
    },
    {
      code_contact: 'CLI-IMM-002', nom_complet: 'M. Gildas Nkounkou (Locataire F3)', profil_contact: 'Locataire en place',
      telephone: '+242 05 532 18 40', ville_quartier: 'Centre-Ville, Rés. Émeraude', budget_recherche: 'Loyer 250 000 FCFA / mois',
      date_inscription: '20/11/2026', statut: 'Actif / Vérifié',
      observations: "Attestation d'emploi et pièce d'identité vérifiées ; entrée effective le 01/12/2026.",
    },
    {
      code_contact: 'CLI-IMM-003', nom_complet: 'Étude de Maître Sylvie Massamba, notaire', profil_contact: 'Notaire / Démarcheur partenaire',
      telephone: '+242 06 998 45 12', ville_quartier: 'Centre-Ville, Boulevard Alfred Raoul', budget_recherche: 'Authentification actes & baux',
      date_inscription: '05/03/2026', statut: 'Actif / Vérifié',
      observations: 'Étude partenaire pour la vérification des titres fonciers et la signature des actes de vente.',
    },
  ],
};

// The agency's portfolio of properties and plots.
import type { DefinitionModule } from '../definition';

export const MODULE3: DefinitionModule = {
  id: 'module3',
  nom: 'Stock et inventaire portefeuille biens : villas, appartements, boutiques et terrains',
  nomCourt: 'Biens & Terrains',
  icone: 'inventaire',
  table: 'portefeuille_biens',
  objetCentral: 'Bien immobilier',
  champs: [
    { cle: 'code_bien', libelle: 'Réf. bien', type: 'texte', obligatoire: true, court: true, auto: { regle: 'code', prefixe: 'POR' } },
    { cle: 'designation', libelle: 'Bien & emplacement', type: 'texte', obligatoire: true },
    {
      cle: 'categorie_bien', libelle: 'Catégorie', type: 'select', obligatoire: true, court: true,
      options: ['Appartement / Studio', 'Villa / Maison familiale', 'Terrain / Parcelle titrée', 'Boutique / Local commercial', 'Bureau / Immeuble de rapport'],
    },
    { cle: 'quantite_stock', libelle: 'Lots / Unités', type: 'entier', obligatoire: true, court: true },
    { cle: 'seuil_alerte', libelle: 'Seuil dispo', type: 'entier', obligatoire: true, court: true },
    { cle: 'prix_unitaire', libelle: 'Loyer / Prix affiché', type: 'montant', obligatoire: true, court: true },
    { cle: 'valeur_stock', libelle: 'Valeur portefeuille', type: 'calcule', court: true, calcule: { regle: 'produit', facteurs: ['quantite_stock', 'prix_unitaire'] } },
    { cle: 'date_controle', libelle: 'Date visite / état', type: 'date', obligatoire: true, court: true, auto: { regle: 'aujourdhui' } },
    {
      cle: 'statut', libelle: 'Disponibilité', type: 'statut', obligatoire: true, court: true,
      options: ['Disponible à louer', 'Disponible à vendre', 'Loué / Occupé', 'Sous option / Vendu'],
    },
    { cle: 'observations', libelle: 'Surface m², nombre pièces, eau/électricité, parking & titre foncier', type: 'textarea' },
  ],
  colonnes: ['code_bien', 'designation', 'categorie_bien', 'quantite_stock', 'prix_unitaire', 'valeur_stock'],
  triDefaut: { colonne: 'designation', sens: 'asc' },
  indicateurs: [
    { libelle: 'Valeur totale du stock', estMontant: true, formule: { regle: 'somme', champ: 'valeur_stock' } },
    {
      libelle: 'Articles en alerte stock', estMontant: false,
      formule: { regle: 'alerteStock', statut: 'Stock bas', quantite: 'quantite_stock', seuil: 'seuil_alerte' },
    },
    { libelle: 'Biens & Terrains (Disponible à louer)', estMontant: false, formule: { regle: 'nombreAvecStatut', statut: 'Disponible à louer' } },
    { libelle: 'Total biens & terrains', estMontant: false, formule: { regle: 'nombre' } },
  ],
  documents: [
    { id: 'catalogue-portefeuille-biens-a4', nom: 'Catalogue officiel du portefeuille biens immobiliers et terrains A4', format: 'A4', signable: true },
  ],
  parametres: [],
  exemples: [
    {
      code_bien: 'BIEN-IMM-001', designation: 'Appartement F3 neuf climatisé — Résidence Émeraude (Centre-Ville)',
      categorie_bien: 'Appartement / Studio', quantite_stock: 2, seuil_alerte: 1, prix_unitaire: 250000,
      date_controle: '28/11/2026', statut: 'Disponible à louer',
      observations: '2 chambres, salon, cuisine équipée, forage + groupe électrogène, gardiennage 24h/24.',
    },
    {
      code_bien: 'BIEN-IMM-002', designation: 'Villa Duplex 4 chambres avec cour — Plateau des 15 Ans',
      categorie_bien: 'Villa / Maison familiale', quantite_stock: 1, seuil_alerte: 1, prix_unitaire: 35000000,
      date_controle: '27/11/2026', statut: 'Disponible à vendre',
      observations: 'Surface bâtie 240 m² sur parcelle 400 m², garage 2 véhicules, titre foncier définitif.',
    },
    {
      code_bien: 'BIEN-IMM-003', designation: 'Parcelles loties bornées 500 m² — Kintélé Nouveau Lotissement',
      categorie_bien: 'Terrain / Parcelle titrée', quantite_stock: 4, seuil_alerte: 2, prix_unitaire: 4500000,
      date_controle: '26/11/2026', statut: 'Disponible à vendre',
      observations: 'Accès voie bitumée à 300 m, plan de bornage géomètre validé, raccordement E2C proche.',
    },
  ],
};

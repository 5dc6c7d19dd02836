// A small module definition over the leases store whose fields are references, for the tests of
// how a reference field is drawn (lists, record view, documents, form) and the browser bench.
import type { DefinitionModule } from '../../core/definition';
import { MAGASIN_BAUX, MAGASIN_BIENS, MAGASIN_CLIENTS } from '../../core/magasins';

export const DEFINITION_ESSAI_REFERENCES: DefinitionModule = {
  id: 'essai-references',
  nom: 'Baux (essai des références)',
  icone: 'facture',
  table: MAGASIN_BAUX,
  objetCentral: 'Bail',
  champs: [
    { cle: 'locataire', libelle: 'Locataire', type: 'reference', obligatoire: true, reference: { table: MAGASIN_CLIENTS } },
    { cle: 'bien', libelle: 'Bien loué', type: 'reference', reference: { table: MAGASIN_BIENS } },
    { cle: 'loyer', libelle: 'Loyer', type: 'montant', obligatoire: true, court: true },
    { cle: 'etat', libelle: 'État', type: 'statut', obligatoire: true, court: true, options: ['Actif', 'Résilié', 'Terminé'] },
  ],
  colonnes: ['locataire', 'bien', 'loyer', 'etat'],
  triDefaut: { colonne: 'locataire', sens: 'asc' },
  indicateurs: [],
  documents: [],
  parametres: [],
  exemples: [],
};

import { describe, expect, it } from 'vitest';
import { definitionParId } from '../../core/catalogue';
import type { Enregistrement } from '../../core/definition';
import {
  brouillonAEcrire, etatInitial, formulaireSale, premierAFermer, reduireEcran, type ActionEcran, type EtatEcran, type Fermable,
} from './etat-ecran';

const M1 = definitionParId('module1');
function dossier(id: string, version: number): Enregistrement {
  return { id, op_uuid: `op-${id}`, version_enregistrement: version, cree_le: '', modifie_le: '', est_exemple: false, est_formation: false };
}
const R1 = dossier('r1', 4);
const R2 = dossier('r2', 1);
// Records left by older versions may have no version at all.
const SANS_VERSION = { id: 'r3', numero_dossier: 'DOS-3' } as unknown as Enregistrement;
const DEPART = etatInitial({ recherche: 'awa', statut: 'Validée', tri: { colonne: 'date_operation', sens: 'desc' } });

function etat(changes: Partial<EtatEcran> = {}): EtatEcran {
  return { ...DEPART, ...changes };
}

// Each case: the state before (as changes to the fresh screen), the actions, the fields expected after.
type Cas = [string, Partial<EtatEcran>, ActionEcran[], Partial<EtatEcran>];

describe("état de l'écran d'un module", () => {
  it('départ : la liste, avec la recherche, le filtre et le tri retenus', () => {
    expect(DEPART).toMatchObject({ vue: 'liste', recherche: 'awa', statut: 'Validée', selection: [], message: '', occupe: false, valeurs: {} });
  });

  it.each<Cas>([
    // Search, filter, sort.
    ['recherche', {}, [{ type: 'rechercher', recherche: 'emeraude' }], { recherche: 'emeraude' }],
    ['filtres effacés', {}, [{ type: 'effacerFiltres' }], { recherche: '', statut: 'TOUS' }],
    ['tri sur une autre colonne', {}, [{ type: 'trier', colonne: 'nom_client' }], { tri: { colonne: 'nom_client', sens: 'asc' } }],
    ['tri inversé', {}, [{ type: 'trier', colonne: 'date_operation' }], { tri: { colonne: 'date_operation', sens: 'asc' } }],
    // Selection.
    ['sélection', {}, [{ type: 'basculerSelection', id: 'r1' }, { type: 'basculerSelection', id: 'r2' }, { type: 'basculerSelection', id: 'r1' }], { selection: ['r2'] }],
    ['tout sélectionner', { selection: ['r2'] }, [{ type: 'toutSelectionner', listes: [R1, R2] }], { selection: ['r1', 'r2'] }],
    ['tout désélectionner', { selection: ['r2', 'r1'] }, [{ type: 'toutSelectionner', listes: [R1, R2] }], { selection: [] }],
    // Tools fold and phone action sheet.
    ['outils ouverts puis fermés', {}, [{ type: 'basculerOutils' }], { outilsOuverts: true }],
    ['outils refermés', { outilsOuverts: true }, [{ type: 'basculerOutils' }], { outilsOuverts: false }],
    ['feuille ouverte', {}, [{ type: 'ouvrirFeuille', id: 'r2' }], { feuille: 'r2' }],
    ['feuille fermée', { feuille: 'r2' }, [{ type: 'fermer', quoi: 'feuille' }], { feuille: null }],
    // Detail view.
    ['fiche ouverte depuis la feuille', { feuille: 'r1' }, [{ type: 'ouvrirFiche', enregistrement: R1 }], { vue: 'fiche', courant: R1, feuille: null }],
    ['fiche quittée', { vue: 'fiche', courant: R1 }, [{ type: 'quitter' }], { vue: 'liste', courant: R1, edite: null }],
    // Form: new record, edit, change.
    [
      'nouvelle fiche : dialogues et erreurs effacés',
      { feuille: 'r1', suppression: { ids: ['r1'], libelle: 'x' }, erreurs: { a: 'b' }, sale: true, nonEnregistre: true },
      [{ type: 'ouvrirFormulaire', edite: null, valeurs: { nom_client: 'Awa' } }],
      { vue: 'formulaire', edite: null, versionBase: 1, valeurs: { nom_client: 'Awa' }, erreurs: {}, sale: false, nonEnregistre: false, suppression: null, feuille: null },
    ],
    ['modification : version de base du dossier', { vue: 'fiche', courant: R1 }, [{ type: 'ouvrirFormulaire', edite: R1, valeurs: { id: 'r1' } }], { vue: 'formulaire', edite: R1, versionBase: 4 }],
    ['modification sans version : 1', {}, [{ type: 'ouvrirFormulaire', edite: SANS_VERSION, valeurs: {} }], { versionBase: 1 }],
    [
      'saisie : valeur recalculée, erreur du champ retirée, formulaire sale',
      { vue: 'formulaire', valeurs: { quantite: 2 }, erreurs: { prix_unitaire: 'obligatoire', nom_client: 'obligatoire' } },
      [{ type: 'changer', definition: M1, cle: 'prix_unitaire', valeur: 1000 }],
      { valeurs: { quantite: 2, prix_unitaire: 1000, montant_total: 2000 }, erreurs: { nom_client: 'obligatoire' }, sale: true },
    ],
    // Unsaved-changes guard.
    ['quitter un formulaire propre', { vue: 'formulaire', edite: R1 }, [{ type: 'quitter' }], { vue: 'liste', edite: null, nonEnregistre: false }],
    ['quitter un formulaire sale : le dialogue', { vue: 'formulaire', sale: true }, [{ type: 'quitter' }], { vue: 'formulaire', sale: true, nonEnregistre: true }],
    ['continuer la saisie', { vue: 'formulaire', sale: true, nonEnregistre: true }, [{ type: 'fermer', quoi: 'nonEnregistre' }], { vue: 'formulaire', sale: true, nonEnregistre: false }],
    ['abandonner', { vue: 'formulaire', sale: true, nonEnregistre: true, edite: R1 }, [{ type: 'abandonner' }], { vue: 'liste', sale: false, nonEnregistre: false, edite: null }],
    // Saving.
    ['erreurs de validation : le dialogue se ferme', { vue: 'formulaire', sale: true, nonEnregistre: true }, [{ type: 'erreursFormulaire', erreurs: { montant: 'négatif' } }], { vue: 'formulaire', erreurs: { montant: 'négatif' }, nonEnregistre: false }],
    ['enregistrement en cours', { vue: 'formulaire' }, [{ type: 'debutOperation' }], { occupe: true }],
    [
      'enregistrement refusé : le formulaire reste',
      { vue: 'formulaire', sale: true, occupe: true, nonEnregistre: true },
      [{ type: 'enregistrementTermine', message: 'Refusé.', enregistrement: null }],
      { vue: 'formulaire', sale: true, occupe: false, nonEnregistre: false, message: 'Refusé.' },
    ],
    [
      'conflit : le formulaire est abandonné',
      { vue: 'formulaire', sale: true, occupe: true, edite: R1 },
      [{ type: 'enregistrementTermine', message: 'Conflit.', enregistrement: null, conflit: true }],
      { vue: 'liste', sale: false, occupe: false, edite: null, message: 'Conflit.' },
    ],
    [
      'enregistré : la fiche devient courante, retour à la liste',
      { vue: 'formulaire', sale: true, occupe: true, feuille: 'r2', edite: R2, nonEnregistre: true },
      [{ type: 'enregistrementTermine', message: 'Modifications enregistrées.', enregistrement: R2 }],
      { vue: 'liste', sale: false, occupe: false, edite: null, nonEnregistre: false, courant: R2, feuille: null, message: 'Modifications enregistrées.' },
    ],
    // Deletion.
    ['suppression demandée depuis la feuille', { feuille: 'r1' }, [{ type: 'demanderSuppression', suppression: { ids: ['r1'], libelle: 'DOS-1' } }], { feuille: null, suppression: { ids: ['r1'], libelle: 'DOS-1' } }],
    ['suppression annulée', { suppression: { ids: ['r1'], libelle: 'DOS-1' } }, [{ type: 'fermer', quoi: 'suppression' }], { suppression: null }],
    [
      'suppression faite : les ids partis quittent la sélection',
      { selection: ['r1', 'r2', 'r3'], suppression: { ids: ['r1', 'r3'], libelle: '2' }, occupe: true },
      [{ type: 'suppressionTerminee', supprimes: ['r1', 'r3'] }],
      { selection: ['r2'], suppression: null, occupe: false, vue: 'liste' },
    ],
    ['fiche courante supprimée : retour à la liste', { vue: 'fiche', courant: R1, occupe: true }, [{ type: 'suppressionTerminee', supprimes: ['r1'] }], { vue: 'liste', courant: R1 }],
    ['suppression refusée : la fiche reste', { vue: 'fiche', courant: R1, occupe: true }, [{ type: 'suppressionTerminee', supprimes: [] }], { vue: 'fiche', occupe: false }],
    // Messages.
    ['message', {}, [{ type: 'message', message: "Rôle Lecteur : la modification n'est pas autorisée." }], { message: "Rôle Lecteur : la modification n'est pas autorisée.", vue: 'liste' }],
    ['message fermé', { message: 'x' }, [{ type: 'message', message: '' }], { message: '' }],
  ])('%s', (_nom, avant, actions, apres) => {
    const depart = etat(avant);
    const gele = JSON.stringify(depart);
    const fin = actions.reduce(reduireEcran, depart);
    expect(fin).toMatchObject(apres);
    // The reducer never changes the state it was given.
    expect(JSON.stringify(depart)).toBe(gele);
  });

  it.each<[string, Partial<EtatEcran>, boolean, Fermable | null]>([
    ['rien à fermer en liste', {}, false, null],
    ['tout ouvert : le dialogue des modifications d’abord', { nonEnregistre: true, outilsOuverts: true, suppression: { ids: [], libelle: '' }, feuille: 'r1', vue: 'formulaire' }, true, 'nonEnregistre'],
    ['puis les outils', { outilsOuverts: true, suppression: { ids: [], libelle: '' }, feuille: 'r1' }, true, 'outils'],
    ['puis la suppression', { suppression: { ids: [], libelle: '' }, feuille: 'r1' }, true, 'suppression'],
    ['puis l’aperçu', { feuille: 'r1' }, true, 'apercu'],
    ['puis la feuille', { feuille: 'r1' }, false, 'feuille'],
    ['puis la fiche', { vue: 'fiche' }, false, 'vue'],
    ['puis le formulaire', { vue: 'formulaire' }, false, 'vue'],
  ])('retour : %s', (_nom, avant, apercu, attendu) => {
    expect(premierAFermer(etat(avant), apercu)).toBe(attendu);
  });

  it('retour sur un formulaire sale : le dialogue, puis au second retour la saisie continue', () => {
    let e = etat({ vue: 'formulaire', sale: true });
    e = reduireEcran(e, { type: 'fermer', quoi: premierAFermer(e, false) as 'vue' });
    expect(e.nonEnregistre).toBe(true);
    e = reduireEcran(e, { type: 'fermer', quoi: premierAFermer(e, false) as 'nonEnregistre' });
    expect(e).toMatchObject({ vue: 'formulaire', nonEnregistre: false, sale: true });
  });

  it.each<[string, Partial<EtatEcran>, boolean, boolean]>([
    ['nouvelle fiche modifiée', { vue: 'formulaire', sale: true }, true, true],
    ['nouvelle fiche intacte', { vue: 'formulaire' }, false, false],
    ['modification en cours', { vue: 'formulaire', sale: true, edite: R1 }, true, false],
    ['liste après abandon', { vue: 'liste', sale: false }, false, false],
  ])('formulaire sale et brouillon : %s', (_nom, avant, sale, brouillon) => {
    const e = etat({ ...avant, valeurs: { nom_client: 'Awa' } });
    expect(formulaireSale(e)).toBe(sale);
    expect(brouillonAEcrire(e)).toEqual(brouillon ? { nom_client: 'Awa' } : null);
  });
});

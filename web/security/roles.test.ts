import { describe, expect, it } from 'vitest';
import { libelleRole, permissionsDuRole, trouverCompte, type Compte } from './roles';

describe('rôles', () => {
  // role, label, then peutEcrire, peutSupprimer, peutGererEquipe, peutGererParametres, peutVoirAudit,
  // peutEncaisser, peutGererLoyers
  it.each([
    ['proprietaire', 'Propriétaire', [1, 1, 1, 1, 1, 1, 1]],
    ['gestionnaire', 'Gestionnaire', [1, 1, 0, 0, 1, 1, 1]],
    ['operateur', 'Opérateur', [1, 0, 0, 0, 0, 1, 0]],
    ['lecteur', 'Lecteur', [0, 0, 0, 0, 0, 0, 0]],
    ['', 'Lecteur', [0, 0, 0, 0, 0, 0, 0]],
    ['Proprietaire', 'Lecteur', [0, 0, 0, 0, 0, 0, 0]],
    ['toString', 'Lecteur', [0, 0, 0, 0, 0, 0, 0]],
    [undefined, 'Lecteur', [0, 0, 0, 0, 0, 0, 0]],
    [42, 'Lecteur', [0, 0, 0, 0, 0, 0, 0]],
  ])('%j → %s', (role, libelle, attendu) => {
    const p = permissionsDuRole(role);
    expect(libelleRole(role)).toBe(libelle);
    expect([p.peutEcrire, p.peutSupprimer, p.peutGererEquipe, p.peutGererParametres, p.peutVoirAudit, p.peutEncaisser, p.peutGererLoyers].map(Number)).toEqual(attendu);
  });

  it('trouve un compte sans tenir compte de la casse', () => {
    const comptes = [{ identifiant: 'Awa.Kone' }, { identifiant: 'jean' }] as Compte[];
    expect(trouverCompte(comptes, 'awa.kone')).toBe(comptes[0]);
    expect(trouverCompte(comptes, 'JEAN')).toBe(comptes[1]);
    expect(trouverCompte(comptes, 'jea')).toBeUndefined();
  });
});

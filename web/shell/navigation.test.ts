import { describe, expect, it } from 'vitest';
import { permissionsDuRole } from '../security/roles';
import { ecranPermis } from './ecrans';
import { etapeRetour, pousserHistoire, revenir, type Emplacement, type EtatRetour } from './navigation';

const accueil: Emplacement = { ecran: 'accueil', moduleId: null };
const mod = (n: number): Emplacement => ({ ecran: 'module', moduleId: `module${n}` });

describe('historique', () => {
  it("n'augmente pas quand on rouvre le même emplacement", () => {
    expect(pousserHistoire([accueil], mod(1), mod(1))).toEqual([accueil]);
    expect(pousserHistoire([accueil], mod(1), mod(2))).toEqual([accueil, mod(1)]);
  });

  it('garde les 40 derniers de 41 déplacements, puis les remonte jusqu’au tableau de bord', () => {
    let pile: Emplacement[] = [];
    let courant = accueil;
    for (let i = 1; i <= 41; i++) {
      const cible = mod((i % 5) + 1);
      pile = pousserHistoire(pile, courant, cible);
      courant = cible;
    }
    expect(pile).toHaveLength(40);
    expect(pile[0]).toEqual(mod(2));
    for (let i = 0; i < 40; i++) {
      const r = revenir(pile, courant)!;
      pile = r.pile;
      courant = r.cible;
    }
    expect(pile).toEqual([]);
    expect(courant.ecran).toBe('module');
    courant = revenir(pile, courant)!.cible;
    expect(courant).toEqual(accueil);
    expect(revenir(pile, courant)).toBeNull();
  });
});

describe('ordre du retour', () => {
  const rien: EtatRetour = { calendrierOuvert: false, gardeOuverte: false, sauvegardeOuverte: false, conflitsEnAttente: false, tiroirOuvert: false };
  it.each([
    [{}, 'module'],
    [{ tiroirOuvert: true }, 'tiroir'],
    [{ tiroirOuvert: true, conflitsEnAttente: true }, 'conflits'],
    [{ conflitsEnAttente: true, sauvegardeOuverte: true }, 'sauvegarde'],
    [{ sauvegardeOuverte: true, gardeOuverte: true, tiroirOuvert: true }, 'garde'],
    [{ calendrierOuvert: true, gardeOuverte: true, tiroirOuvert: true }, 'calendrier'],
  ])('%j → %s', (etat, etape) => {
    expect(etapeRetour({ ...rien, ...etat })).toBe(etape);
  });
});

describe('écrans soumis à permission', () => {
  it.each([
    ['proprietaire', false, ['parametres', 'equipe', 'journal']],
    ['gestionnaire', false, ['journal']],
    ['operateur', false, []],
    ['lecteur', false, []],
    ['proprietaire', true, []],
  ])('%s (secondaire %s)', (role, secondaire, permis) => {
    const p = permissionsDuRole(role);
    expect((['parametres', 'equipe', 'journal'] as const).filter((e) => ecranPermis(e, p, secondaire))).toEqual(permis);
    for (const libre of ['accueil', 'module', 'formation', 'aide', 'apropos'] as const) expect(ecranPermis(libre, p, secondaire)).toBe(true);
  });
});

import { describe, expect, it } from 'vitest';
import { CATALOGUE } from '../core/catalogue';
import { permissionsDuRole, type Role } from '../security/roles';
import { sectionsMenu, type EtatMenu, type Menu } from './menus';

const etat = (role: Role, secondaire = false): EtatMenu => ({ permissions: permissionsDuRole(role), secondaire, theme: 'clair' });
const modules = CATALOGUE.map((d) => d.nom);

/** Each menu as it reads: headings as `# titre`, then the entries' labels. */
function lecture(menu: Menu, e: EtatMenu): string[] {
  return sectionsMenu(menu, e).flatMap((s) => [...(s.titre ? [`# ${s.titre}`] : []), ...s.entrees.map((x) => x.texte)]);
}

describe('menus de navigation', () => {
  const cas: { menu: Menu; e: EtatMenu; attendu: string[] }[] = [
    {
      menu: 'tiroir',
      e: etat('proprietaire'),
      attendu: [
        '# Navigation',
        'Tableau de bord',
        '# Modules métier',
        ...modules,
        'Loyers & Gérance',
        '# Administration & Outils',
        'Paramètres',
        'Équipe & Wi-Fi',
        'Journal SHA-256',
        'Formation',
        'Aide interactive',
        'À propos',
        '# Session & Affichage',
        'Mode sombre',
        'Verrouiller la session',
      ],
    },
    {
      menu: 'plus',
      e: etat('proprietaire'),
      attendu: [
        '# Autres modules',
        ...modules.slice(3),
        'Loyers & Gérance',
        '# Administration & Outils',
        'Tableau de bord',
        'Paramètres',
        'Équipe & Wi-Fi',
        'Audit SHA-256',
        'Formation',
        'Aide',
        'À propos',
        '# Affichage & Session',
        'Mode sombre',
        'Verrouiller',
      ],
    },
    { menu: 'laterale', e: etat('proprietaire'), attendu: ['Accueil', ...modules, 'Loyers', 'Équipe', 'Audit', 'Formation', 'Aide', 'À propos'] },
    { menu: 'laterale', e: etat('proprietaire', true), attendu: ['Accueil', ...modules, 'Loyers', 'Formation', 'Aide', 'À propos'] },
    {
      menu: 'plus',
      e: etat('operateur', true),
      attendu: ['# Autres modules', ...modules.slice(3), 'Loyers & Gérance', '# Administration & Outils', 'Tableau de bord', 'Formation', 'Aide', 'À propos', '# Affichage & Session', 'Mode sombre', 'Déconnexion Wi-Fi'],
    },
  ];
  it.each(cas)('$menu ($e.secondaire)', ({ menu, e, attendu }) => {
    expect(lecture(menu, e)).toEqual(attendu);
  });

  it('une entrée ouvre son écran ou son module, le tableau de bord en repartant de zéro', () => {
    const [accueil, premier] = sectionsMenu('laterale', etat('lecteur'))[0]!.entrees;
    expect(accueil).toMatchObject({ icone: 'accueil', action: { type: 'ecran', ecran: 'accueil', reinitialiser: true } });
    expect(premier).toMatchObject({ texte: CATALOGUE[0]!.nom, texteCourt: CATALOGUE[0]!.nomCourt ?? CATALOGUE[0]!.nom, action: { type: 'module', id: CATALOGUE[0]!.id } });
    const session = sectionsMenu('tiroir', { ...etat('lecteur'), theme: 'sombre' }).at(-1)!.entrees;
    expect(session.map((x) => [x.icone, x.texte, x.destructive ?? false])).toEqual([
      ['mode-clair', 'Mode clair', false],
      ['cadenas', 'Verrouiller la session', true],
    ]);
  });
});

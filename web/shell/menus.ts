// The entries of the three navigation menus (modules drawer, "Plus" drawer, side bar), built from
// one list of screens: a screen's icon, permission and target live in one place, and each menu
// only picks its sections and the label it shows.
import { CATALOGUE } from '../core/catalogue';
import type { Permissions } from '../security/roles';
import { ecranPermis, type Ecran } from './navigation';
import type { Theme } from './theme';

export type Menu = 'tiroir' | 'plus' | 'laterale';

export type ActionEntree = { type: 'ecran'; ecran: Ecran; reinitialiser?: boolean } | { type: 'module'; id: string } | { type: 'theme' } | { type: 'verrou' };

export interface EntreeMenu {
  cle: string;
  icone: string;
  texte: string;
  /** The side bar's shorter label where it is narrow (module names). */
  texteCourt?: string;
  action: ActionEntree;
  destructive?: boolean;
}

export interface SectionMenu {
  /** The heading of a drawer's section; the side bar has none. */
  titre?: string;
  entrees: EntreeMenu[];
}

export interface EtatMenu {
  permissions: Permissions;
  secondaire: boolean;
  theme: Theme;
}

/** Each screen's entry and its label in each menu; a menu without a label leaves the screen out. */
const ECRANS_MENU: readonly { ecran: Exclude<Ecran, 'module'>; icone: string; textes: Partial<Record<Menu, string>>; iconeLaterale?: string }[] = [
  { ecran: 'accueil', icone: 'dashboard', iconeLaterale: 'accueil', textes: { tiroir: 'Tableau de bord', plus: 'Tableau de bord', laterale: 'Accueil' } },
  { ecran: 'parametres', icone: 'parametres', textes: { tiroir: 'Paramètres', plus: 'Paramètres' } },
  { ecran: 'equipe', icone: 'equipe', textes: { tiroir: 'Équipe & Wi-Fi', plus: 'Équipe & Wi-Fi', laterale: 'Équipe' } },
  { ecran: 'journal', icone: 'journal', textes: { tiroir: 'Journal SHA-256', plus: 'Audit SHA-256', laterale: 'Audit' } },
  { ecran: 'formation', icone: 'formation', textes: { tiroir: 'Formation', plus: 'Formation', laterale: 'Formation' } },
  { ecran: 'aide', icone: 'aide', textes: { tiroir: 'Aide interactive', plus: 'Aide', laterale: 'Aide' } },
  { ecran: 'apropos', icone: 'info', textes: { tiroir: 'À propos', plus: 'À propos', laterale: 'À propos' } },
];

/** The modules the bottom bar shows itself; the "Plus" drawer lists the others. */
export const MODULES_BARRE_BAS = 3;

function entreesEcrans(menu: Menu, e: EtatMenu, ecrans: readonly Ecran[]): EntreeMenu[] {
  return ECRANS_MENU.flatMap((d) => {
    const texte = d.textes[menu];
    if (texte === undefined || !ecrans.includes(d.ecran) || !ecranPermis(d.ecran, e.permissions, e.secondaire)) return [];
    const icone = menu === 'laterale' ? (d.iconeLaterale ?? d.icone) : d.icone;
    return [{ cle: d.ecran, icone, texte, action: { type: 'ecran', ecran: d.ecran, reinitialiser: d.ecran === 'accueil' } }];
  });
}

function entreesModules(menu: Menu, debut = 0): EntreeMenu[] {
  return CATALOGUE.slice(debut).map((d) => ({
    cle: d.id,
    icone: d.icone,
    texte: d.nom,
    ...(menu === 'laterale' ? { texteCourt: d.nomCourt ?? d.nom } : {}),
    action: { type: 'module', id: d.id },
  }));
}

function entreesSession(menu: Menu, e: EtatMenu): EntreeMenu[] {
  const verrou = e.secondaire ? 'Déconnexion Wi-Fi' : menu === 'tiroir' ? 'Verrouiller la session' : 'Verrouiller';
  return [
    { cle: 'theme', icone: e.theme === 'sombre' ? 'mode-clair' : 'mode-sombre', texte: e.theme === 'sombre' ? 'Mode clair' : 'Mode sombre', action: { type: 'theme' } },
    { cle: 'verrou', icone: 'cadenas', texte: verrou, action: { type: 'verrou' }, destructive: true },
  ];
}

const OUTILS: readonly Ecran[] = ['parametres', 'equipe', 'journal', 'formation', 'aide', 'apropos'];

/** The sections of a menu, for an account on this device. */
export function sectionsMenu(menu: Menu, e: EtatMenu): SectionMenu[] {
  switch (menu) {
    case 'tiroir':
      return [
        { titre: 'Navigation', entrees: entreesEcrans(menu, e, ['accueil']) },
        { titre: 'Modules métier', entrees: entreesModules(menu) },
        { titre: 'Administration & Outils', entrees: entreesEcrans(menu, e, OUTILS) },
        { titre: 'Session & Affichage', entrees: entreesSession(menu, e) },
      ];
    case 'plus':
      return [
        { titre: 'Autres modules', entrees: entreesModules(menu, MODULES_BARRE_BAS) },
        { titre: 'Administration & Outils', entrees: entreesEcrans(menu, e, ['accueil', ...OUTILS]) },
        { titre: 'Affichage & Session', entrees: entreesSession(menu, e) },
      ];
    case 'laterale':
      return [{ entrees: [...entreesEcrans(menu, e, ['accueil']), ...entreesModules(menu), ...entreesEcrans(menu, e, OUTILS)] }];
  }
}

// The entries of the three navigation menus (modules drawer, "Plus" drawer, side bar), built from
// the screens' declarations (ecrans.tsx) and the catalogue: a screen's icon, labels, group and
// permission live in its declaration, and each menu only lays out its sections.
import { CATALOGUE } from '../core/catalogue';
import type { Permissions } from '../security/roles';
import { ECRANS, ecranPermis, NOMS_ECRANS, type Ecran, type GroupeMenu } from './ecrans';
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

/** The modules the bottom bar shows itself; the "Plus" drawer lists the others. */
export const MODULES_BARRE_BAS = 3;

/** The entries of the screens of some groups, in declaration order, that this account may open here. */
function entreesEcrans(menu: Menu, e: EtatMenu, groupes: readonly GroupeMenu[]): EntreeMenu[] {
  return NOMS_ECRANS.flatMap((ecran) => {
    const d = ECRANS[ecran].menu;
    const texte = d?.textes[menu];
    if (!d || texte === undefined || !groupes.includes(d.groupe) || !ecranPermis(ecran, e.permissions, e.secondaire)) return [];
    const icone = menu === 'laterale' ? (d.iconeLaterale ?? d.icone) : d.icone;
    return [{ cle: ecran, icone, texte, action: { type: 'ecran', ecran, reinitialiser: ecran === 'accueil' } }];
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

/** The sections of a menu, for an account on this device. */
export function sectionsMenu(menu: Menu, e: EtatMenu): SectionMenu[] {
  switch (menu) {
    case 'tiroir':
      return [
        { titre: 'Navigation', entrees: entreesEcrans(menu, e, ['navigation']) },
        { titre: 'Modules métier', entrees: [...entreesModules(menu), ...entreesEcrans(menu, e, ['metier'])] },
        { titre: 'Administration & Outils', entrees: entreesEcrans(menu, e, ['outils']) },
        { titre: 'Session & Affichage', entrees: entreesSession(menu, e) },
      ];
    case 'plus':
      return [
        { titre: 'Autres modules', entrees: [...entreesModules(menu, MODULES_BARRE_BAS), ...entreesEcrans(menu, e, ['metier'])] },
        { titre: 'Administration & Outils', entrees: entreesEcrans(menu, e, ['navigation', 'outils']) },
        { titre: 'Affichage & Session', entrees: entreesSession(menu, e) },
      ];
    case 'laterale':
      return [{ entrees: [...entreesEcrans(menu, e, ['navigation']), ...entreesModules(menu), ...entreesEcrans(menu, e, ['metier', 'outils'])] }];
  }
}

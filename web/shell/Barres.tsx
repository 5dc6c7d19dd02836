// The navigation panels: the modules drawer, the "Plus" drawer, the side bar (their entries come
// from `menus.ts`), the bottom bar and the contextual bar. Each entry goes through the shell's
// guarded navigation.
import { Fragment } from 'react';
import { CATALOGUE } from '../core/catalogue';
import type { Permissions } from '../security/roles';
import { Icone } from '../ui/Icone';
import { MODULES_BARRE_BAS, sectionsMenu, type EntreeMenu, type Menu } from './menus';
import { ECRANS, type Ecran } from './ecrans';
import type { Theme } from './theme';
import './barres.css';

export interface PropsNavigation {
  ecran: Ecran;
  moduleId: string;
  permissions: Permissions;
  secondaire: boolean;
  theme: Theme;
  ouvrirModule(id: string): void;
  ouvrirEcran(ecran: Ecran, reinitialiser?: boolean): void;
  basculerTheme(): void;
  verrouiller(): void;
}

function Entree({ entree, p }: { entree: EntreeMenu; p: PropsNavigation }) {
  const a = entree.action;
  const actif = a.type === 'ecran' ? p.ecran === a.ecran : a.type === 'module' ? estModule(p, a.id) : false;
  const ouvrir = () => {
    if (a.type === 'ecran') p.ouvrirEcran(a.ecran, a.reinitialiser);
    else if (a.type === 'module') p.ouvrirModule(a.id);
    else if (a.type === 'theme') p.basculerTheme();
    else p.verrouiller();
  };
  return (
    <button type="button" className={`korvel-entree${entree.destructive ? ' korvel-entree-destructive' : ''}`} aria-current={actif ? 'page' : undefined} onClick={ouvrir}>
      <Icone nom={entree.icone} />
      {entree.texteCourt === undefined ? (
        <span>{entree.texte}</span>
      ) : (
        <>
          <span className="korvel-bureau-seulement">{entree.texte}</span>
          <span className="korvel-pas-bureau">{entree.texteCourt}</span>
        </>
      )}
    </button>
  );
}

const estModule = (p: PropsNavigation, id: string) => p.ecran === 'module' && p.moduleId === id;

function Sections({ menu, p }: { menu: Menu; p: PropsNavigation }) {
  return sectionsMenu(menu, p).map((s, i) => (
    <Fragment key={s.titre ?? i}>
      {s.titre !== undefined && <h2>{s.titre}</h2>}
      {s.entrees.map((e) => (
        <Entree key={e.cle} entree={e} p={p} />
      ))}
    </Fragment>
  ));
}

export function TiroirModules(p: PropsNavigation) {
  return (
    <nav className="korvel-tiroir" aria-label="Menu principal" data-pas-imprimer>
      <Sections menu="tiroir" p={p} />
    </nav>
  );
}

export function TiroirPlus(p: PropsNavigation) {
  return (
    <nav className="korvel-tiroir" aria-label="Menu Plus" data-pas-imprimer>
      <Sections menu="plus" p={p} />
    </nav>
  );
}

export function BarreLaterale(p: PropsNavigation & { repliee: boolean }) {
  return (
    <nav className={`korvel-barre-laterale${p.repliee ? ' korvel-repliee' : ''}`} aria-label="Navigation principale" data-pas-imprimer>
      <Sections menu="laterale" p={p} />
    </nav>
  );
}

export function BarreBas(p: PropsNavigation & { plusOuvert: boolean; basculerPlus(): void }) {
  return (
    <nav className="korvel-barre-bas" aria-label="Navigation mobile" data-pas-imprimer>
      {CATALOGUE.slice(0, MODULES_BARRE_BAS).map((d) => (
        <button key={d.id} type="button" className="korvel-onglet" aria-current={estModule(p, d.id) ? 'page' : undefined} onClick={() => p.ouvrirModule(d.id)}>
          <Icone nom={d.icone} />
          <span>{d.nomCourt ?? d.nom}</span>
        </button>
      ))}
      <button type="button" className="korvel-onglet" aria-expanded={p.plusOuvert} onClick={p.basculerPlus}>
        <Icone nom="bouton-plus" />
        <span>Plus</span>
      </button>
    </nav>
  );
}

export function BarreContexte({ ecran, ouvrirEcran }: { ecran: Ecran; ouvrirEcran(e: Ecran, r?: boolean): void }) {
  return (
    <div className="korvel-barre-contexte" data-pas-imprimer>
      <button type="button" className="korvel-bouton korvel-bouton-petit" onClick={() => window.dispatchEvent(new Event('korvel-back'))}>
        <Icone nom="chevron-gauche" />
        Retour
      </button>
      <span className="korvel-barre-contexte-titre">{ECRANS[ecran].titreDefaut}</span>
      <button type="button" className="korvel-bouton korvel-bouton-petit" onClick={() => ouvrirEcran('accueil', true)}>
        <Icone nom="accueil" />
        Accueil
      </button>
    </div>
  );
}

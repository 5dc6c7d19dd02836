// Navigation of the shell: the current screen and module, the history of locations, the open
// drawer, the leave guard and its held navigation, back requests, and the window events through
// which other parts of the application ask for a back step or a screen.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { CATALOGUE } from '../core/catalogue';
import { conflitsEnAttente, viderConflits } from '../exchange/conflits';
import { fermerDialogueSauvegarde, sauvegardeOuverte } from '../exchange/fermetures';
import type { Permissions } from '../security/roles';
import type { VueModule } from './contexte';
import { ecranPermis, estEcran, type Ecran } from './ecrans';
import { etapeRetour, pousserHistoire, revenir, type Emplacement } from './navigation';

export type Tiroir = 'modules' | 'plus' | null;
type Destination = { type: 'module'; moduleId: string } | { type: 'ecran'; ecran: Ecran; reinitialiser: boolean };

export interface OptionsNavigation {
  permissions: Permissions;
  secondaire: boolean;
  verrouille: boolean;
  /** Called on arriving on the dashboard, which shows fresh record counts. */
  surAccueil: () => void;
}

export interface Navigation {
  ecran: Ecran;
  moduleId: string;
  vueModule: VueModule;
  tiroir: Tiroir;
  /** Whether the leave guard holds a navigation and asks what to do. */
  gardeOuverte: boolean;
  ouvrirModule(id: string): void;
  ouvrirEcran(ecran: Ecran, reinitialiser?: boolean): void;
  basculerTiroir(tiroir: Exclude<Tiroir, null>): void;
  fermerTiroir(): void;
  /** The leave guard's two answers: drop the held navigation, or forget the form and go. */
  continuerSaisie(): void;
  quitterSansEnregistrer(): void;
  formulaireModifie(modifie: boolean): void;
  vueModuleChangee(vue: VueModule): void;
  calendrierOuvert(ouvert: boolean): void;
  /** On locking: no drawer and no held navigation stay open behind the lock screen. */
  fermerTout(): void;
  /** On unlocking: the dashboard with an empty history. */
  recommencer(): void;
}

const emplacement = (ecran: Ecran, moduleId: string): Emplacement => ({ ecran, moduleId: ecran === 'module' ? moduleId : null });

export function useNavigation({ permissions, secondaire, verrouille, surAccueil }: OptionsNavigation): Navigation {
  const [ecran, setEcran] = useState<Ecran>('accueil');
  const [moduleId, setModuleId] = useState(CATALOGUE[0]!.id);
  const [histoire, setHistoire] = useState<Emplacement[]>([]);
  const [vueModule, setVueModule] = useState<VueModule>('liste');
  const [modifie, setModifie] = useState(false);
  const [enAttente, setEnAttente] = useState<Destination | null>(null);
  const [tiroir, setTiroir] = useState<Tiroir>(null);
  const calendrier = useRef(false);

  // The latest state is read through a ref so that window events never see a stale one.
  const etat = { ecran, moduleId, histoire, modifie, enAttente, tiroir, permissions, verrouille };
  const etatRef = useRef(etat);
  etatRef.current = etat;

  const executer = useCallback(
    (nav: Destination) => {
      const e = etatRef.current;
      const courant = emplacement(e.ecran, e.moduleId);
      setTiroir(null);
      if (nav.type === 'module') {
        setHistoire(pousserHistoire(e.histoire, courant, { ecran: 'module', moduleId: nav.moduleId }));
        setModifie(false);
        setVueModule('liste');
        setModuleId(nav.moduleId);
        setEcran('module');
      } else {
        setHistoire(nav.reinitialiser || nav.ecran === 'accueil' ? [] : pousserHistoire(e.histoire, courant, { ecran: nav.ecran, moduleId: null }));
        setModifie(false);
        setVueModule('liste');
        setEcran(nav.ecran);
        if (nav.ecran === 'accueil') surAccueil();
      }
      window.scrollTo(0, 0);
    },
    [surAccueil],
  );

  const guarder = useCallback(
    (nav: Destination) => {
      const e = etatRef.current;
      // Any screen with a form (a module, a lease, a payment) reports unsaved input the same way.
      if (e.modifie) {
        setTiroir(null);
        setEnAttente(nav);
        return;
      }
      executer(nav);
    },
    [executer],
  );

  const ouvrirModule = useCallback(
    (id: string) => {
      if (!etatRef.current.verrouille) guarder({ type: 'module', moduleId: id });
    },
    [guarder],
  );

  const ouvrirEcran = useCallback(
    (cible: Ecran, reinitialiser = false) => {
      const e = etatRef.current;
      if (e.verrouille || !estEcran(cible) || !ecranPermis(cible, e.permissions, secondaire)) return;
      guarder({ type: 'ecran', ecran: cible, reinitialiser });
    },
    [guarder, secondaire],
  );

  const retour = useCallback(() => {
    const e = etatRef.current;
    if (e.verrouille) return;
    const etape = etapeRetour({
      calendrierOuvert: calendrier.current,
      gardeOuverte: e.enAttente !== null,
      sauvegardeOuverte: sauvegardeOuverte(),
      conflitsEnAttente: conflitsEnAttente().length > 0,
      tiroirOuvert: e.tiroir !== null,
    });
    if (etape === 'calendrier') return void window.dispatchEvent(new Event('korvel-back-cal'));
    if (etape === 'garde') return setEnAttente(null);
    if (etape === 'sauvegarde') return void fermerDialogueSauvegarde();
    if (etape === 'conflits') return viderConflits();
    if (etape === 'tiroir') return setTiroir(null);
    if (etape !== 'module') return;
    // The module screen cancels the event when it used the request itself (closing a form).
    if (!window.dispatchEvent(new Event('korvel-back-module', { cancelable: true }))) return;
    const r = revenir(e.histoire, emplacement(e.ecran, e.moduleId));
    if (!r) return;
    setHistoire(r.pile);
    if (r.cible.moduleId) setModuleId(r.cible.moduleId);
    setEcran(r.cible.ecran);
    setVueModule('liste');
    if (r.cible.ecran === 'accueil') surAccueil();
  }, [surAccueil]);

  useEffect(() => {
    const surRetour = () => retour();
    // Other parts of the application (help pages, tests) ask for a screen by name; the same
    // permission rules apply as for a menu entry.
    const surOuverture = (ev: Event) => {
      const detail = (ev as CustomEvent<{ ecran?: unknown; moduleId?: unknown; reinitialiser?: unknown }>).detail ?? {};
      if (typeof detail.moduleId === 'string' && CATALOGUE.some((d) => d.id === detail.moduleId)) ouvrirModule(detail.moduleId);
      else if (estEcran(detail.ecran)) ouvrirEcran(detail.ecran, detail.reinitialiser === true);
    };
    window.addEventListener('korvel-back', surRetour);
    window.addEventListener('korvel-ouvrir', surOuverture);
    return () => {
      window.removeEventListener('korvel-back', surRetour);
      window.removeEventListener('korvel-ouvrir', surOuverture);
    };
  }, [retour, ouvrirModule, ouvrirEcran]);

  const actions = useMemo(
    () => ({
      basculerTiroir: (nom: Exclude<Tiroir, null>) => setTiroir((t) => (t === nom ? null : nom)),
      fermerTiroir: () => setTiroir(null),
      continuerSaisie: () => setEnAttente(null),
      quitterSansEnregistrer: () => {
        const nav = etatRef.current.enAttente;
        setEnAttente(null);
        setModifie(false);
        etatRef.current = { ...etatRef.current, modifie: false };
        if (nav) executer(nav);
      },
      formulaireModifie: setModifie,
      vueModuleChangee: setVueModule,
      calendrierOuvert: (o: boolean) => void (calendrier.current = o),
      fermerTout: () => {
        setTiroir(null);
        setEnAttente(null);
      },
      recommencer: () => {
        setEcran('accueil');
        setHistoire([]);
        setModifie(false);
        setVueModule('liste');
        // The lock card may have been scrolled to its button: the dashboard starts at its title.
        window.scrollTo(0, 0);
      },
    }),
    [executer],
  );

  return { ecran, moduleId, vueModule, tiroir, gardeOuverte: enAttente !== null, ouvrirModule, ouvrirEcran, ...actions };
}

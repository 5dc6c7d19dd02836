// The shell once an account exists: the lock state, the account with its theme and form density,
// and the layout of header, drawers, bars and the current screen. Navigation, the inactivity watch
// and the virtual keyboard are hooks of their own.
import { useCallback, useEffect, useLayoutEffect, useMemo, useState, type ReactNode } from 'react';
import { CATALOGUE } from '../core/catalogue';
import { estDansHote } from '../core/natif';
import type { Enregistrement } from '../core/definition';
import { enregistrerStructure as stockerStructure, type Structure } from '../core/parametres';
import { stockageLocal } from '../core/stockage-web';
import { ConflitsEnAttente, type ResoudreConflitWifi } from '../exchange/ConflitsEnAttente';
import { lireComptes } from '../security/comptes';
import { EcranVerrou } from '../security/EcranVerrou';
import { permissionsDuRole, type Compte } from '../security/roles';
import { ecrireMarqueurSession, supprimerMarqueurSession } from '../security/session';
import { RAISON_MANUELLE } from '../security/verrou';
import { appliquerDensite, lireDensite, poserVariablesDensite, type Densite } from '../ui/densite';
import { BarreBas, BarreContexte, BarreLaterale, TiroirModules, TiroirPlus, type PropsNavigation } from './Barres';
import { compterEnregistrements, type Comptes } from './comptages';
import type { ContexteEcran } from './contexte';
import { ContenuEcran } from './ContenuEcran';
import { prechargerEcrans } from './ecrans';
import { EnTete } from './EnTete';
import { GardeSortie } from './GardeSortie';
import { ECRANS } from './ecrans';
import { ecrireTheme, lireTheme, poserTheme, type Theme } from './theme';
import { useClavierVirtuel } from './useClavierVirtuel';
import { useModeTelephone } from './useEcranTelephone';
import { useInactivite } from './useInactivite';
import { useNavigation } from './useNavigation';
import type { SoumettreMutation } from './module/operations';
import './shell.css';

export interface EtatInitial {
  comptes: Compte[];
  compte: Compte;
  structure: Structure;
  verrouille: boolean;
  raison: string;
}

/**
 * A collaborator's session on a secondary device: the account, settings and tables come from the
 * principal device, changes go back to it, and there is no lock screen (logging out replaces it).
 */
export interface ModeSecondaire {
  compte: Compte;
  structure: Structure;
  tables: Readonly<Record<string, readonly Enregistrement[]>>;
  /** Whether the principal device answered the last call. */
  enLigne: boolean;
  soumettre: SoumettreMutation;
  /** The banner over every screen. */
  bandeau: ReactNode;
  /** Ends the session; without a reason it is the "Déconnexion" button. */
  deconnecter(motif?: string): void;
  resoudreWifi: ResoudreConflitWifi;
}

const racine = () => document.documentElement;

/** The LAN share's driver, loaded with the first need of it; the start-up script does without. */
const pilote = () => import('../lan/publication');

function comptagesDesTables(tables: ModeSecondaire['tables']): Comptes {
  return Object.fromEntries(CATALOGUE.map((d) => [d.id, (tables[d.table] ?? []).filter((e) => e.est_formation !== true).length]));
}

export function Coquille({ initial, secondaire: modeSecondaire }: { initial: EtatInitial; secondaire?: ModeSecondaire }) {
  const secondaire = modeSecondaire !== undefined;
  const [comptes, setComptes] = useState(initial.comptes);
  const [compteLocal, setCompte] = useState(initial.compte);
  const compte = modeSecondaire?.compte ?? compteLocal;
  const [verrouille, setVerrouille] = useState(initial.verrouille);
  const [raison, setRaison] = useState(initial.raison);
  const [structureLocale, setStructure] = useState(initial.structure);
  const structure = modeSecondaire?.structure ?? structureLocale;
  const [barreRepliee, setBarreRepliee] = useState(false);
  const [formation, setFormation] = useState(false);
  const [comptagesLocaux, setComptages] = useState<Comptes>({});
  const tablesSecondaire = modeSecondaire?.tables;
  const wifiEnLigne = modeSecondaire?.enLigne ?? false;
  const comptagesSecondaire = useMemo(() => (tablesSecondaire ? comptagesDesTables(tablesSecondaire) : null), [tablesSecondaire]);
  const comptages = comptagesSecondaire ?? comptagesLocaux;
  const telephone = useModeTelephone();
  const compteActif = verrouille ? null : compte.id;
  const [theme, setTheme] = useState<Theme>(() => lireTheme(stockageLocal(), compteActif));
  const [densite, setDensite] = useState<Densite>(() => lireDensite(stockageLocal(), telephone, compteActif));
  const permissions = permissionsDuRole(compte.role);

  const rafraichirComptes = useCallback(() => {
    if (!secondaire) compterEnregistrements().then(setComptages, () => undefined);
  }, [secondaire]);
  // A change made here reaches the collaborators' phones at once while the share runs.
  const donneesModifiees = useCallback(() => {
    rafraichirComptes();
    if (!secondaire && estDansHote()) void pilote().then((m) => m.demanderCycle(), () => undefined);
  }, [rafraichirComptes, secondaire]);
  // The share may run from before a reload of the page; records brought by a pull recount. Only
  // the desktop host has a share, and its driver loads after the first frames, like the deferred
  // screens.
  useEffect(() => {
    if (secondaire || !estDansHote()) return undefined;
    let fin: (() => void) | null = null;
    let actif = true;
    const attente = setTimeout(() => {
      void pilote().then(
        async (m) => {
          if (!actif) return;
          fin = m.abonnerDonneesTirees(rafraichirComptes);
          await m.initialiserPartage();
        },
        () => undefined,
      );
    }, 1500);
    return () => {
      actif = false;
      clearTimeout(attente);
      fin?.();
    };
  }, [secondaire, rafraichirComptes]);
  const navigation = useNavigation({ permissions, secondaire, verrouille, surAccueil: rafraichirComptes });
  const { ecran, moduleId, ouvrirModule, ouvrirEcran, fermerTout, recommencer } = navigation;

  // The card shown before the shell (first start, a collaborator's join or first access) may have
  // been scrolled to its button in a short window: the first screen starts at its title.
  // (A block body: scrollTo answers a promise in recent engines, which React would take for a clean-up.)
  useLayoutEffect(() => {
    window.scrollTo(0, 0);
  }, []);

  // Theme and density follow the account once one is unlocked, and the mode of the window; both
  // are in place before the frame is painted.
  useLayoutEffect(() => poserTheme(theme, racine()), [theme]);
  useLayoutEffect(() => {
    const d = lireDensite(stockageLocal(), telephone, compteActif);
    setDensite(d);
    poserVariablesDensite(d, racine());
  }, [telephone, compteActif]);

  // Counted for the dashboard: a locked start counts once unlocked, leaving the lock screen's
  // first frames to the lock screen.
  const verrouilleAuDebut = initial.verrouille;
  useEffect(() => {
    if (!verrouilleAuDebut && !secondaire) rafraichirComptes();
  }, [rafraichirComptes, verrouilleAuDebut, secondaire]);
  // The deferred screens load once the lock screen or the dashboard is on screen; the window's
  // first frames are slow to come, and a script evaluated meanwhile would hold them back.
  useEffect(() => {
    const attente = setTimeout(() => void prechargerEcrans(), 1500);
    return () => clearTimeout(attente);
  }, []);

  const deconnecterSecondaire = modeSecondaire?.deconnecter;
  const verrouiller = useCallback(
    (motif: string) => {
      if (deconnecterSecondaire) {
        fermerTout();
        deconnecterSecondaire(motif);
        return;
      }
      supprimerMarqueurSession();
      setRaison(motif);
      setVerrouille(true);
      fermerTout();
      // The lock screen offers every account as it stands now.
      lireComptes().then((liste) => liste.length > 0 && setComptes(liste), () => undefined);
    },
    [fermerTout, deconnecterSecondaire],
  );
  const signalerActivite = useInactivite(!verrouille, verrouiller, secondaire);
  useClavierVirtuel();

  const deverrouiller = (c: Compte) => {
    ecrireMarqueurSession(c.id);
    signalerActivite();
    setCompte(c);
    setTheme(lireTheme(stockageLocal(), c.id));
    setVerrouille(false);
    setRaison('');
    recommencer();
    rafraichirComptes();
  };

  const basculerTheme = useCallback(() => {
    setTheme((t) => {
      const suivant: Theme = t === 'sombre' ? 'clair' : 'sombre';
      ecrireTheme(stockageLocal(), suivant, verrouille ? null : compte.id);
      return suivant;
    });
  }, [compte.id, verrouille]);

  const verrouillerManuellement = useCallback(() => {
    if (deconnecterSecondaire) {
      fermerTout();
      deconnecterSecondaire();
    } else {
      verrouiller(RAISON_MANUELLE);
    }
  }, [verrouiller, deconnecterSecondaire, fermerTout]);
  const soumettreSecondaire = modeSecondaire?.soumettre;
  const donneesSecondaire = useMemo(
    () => (tablesSecondaire && soumettreSecondaire ? { tables: tablesSecondaire, soumettre: soumettreSecondaire } : null),
    [tablesSecondaire, soumettreSecondaire],
  );

  const { formulaireModifie, vueModuleChangee, calendrierOuvert } = navigation;
  const contexte: ContexteEcran = useMemo(
    () => ({
      compte,
      permissions,
      structure,
      secondaire,
      wifiEnLigne,
      telephone,
      moduleId,
      formation,
      comptages,
      densite,
      ouvrirModule,
      ouvrirEcran,
      donneesModifiees,
      donneesSecondaire,
      formulaireModifie,
      vueModuleChangee,
      calendrierOuvert,
      entrerFormation: (id: string) => {
        setFormation(true);
        ouvrirModule(id);
      },
      modifierStructure: setStructure,
      enregistrerStructure: async (s: Structure) => {
        setStructure(s);
        await stockerStructure(s, compte.identifiant);
        if (estDansHote()) void pilote().then((m) => m.demanderCycle(), () => undefined);
      },
      appliquerDensite: (v) => setDensite(appliquerDensite(stockageLocal(), v, telephone, compte.id, racine())),
    }),
    [compte, permissions, structure, secondaire, wifiEnLigne, telephone, moduleId, formation, comptages, densite, ouvrirModule, ouvrirEcran, donneesModifiees, donneesSecondaire, formulaireModifie, vueModuleChangee, calendrierOuvert],
  );

  if (verrouille) {
    return (
      <div className="korvel-coquille">
        <EnTete theme={theme} basculerTheme={basculerTheme} telephone={telephone} />
        <EcranVerrou comptes={comptes} raison={raison} onDeverrouille={deverrouiller} />
      </div>
    );
  }

  const nav: PropsNavigation = {
    ecran,
    moduleId,
    permissions,
    secondaire,
    theme,
    ouvrirModule,
    ouvrirEcran,
    basculerTheme,
    verrouiller: verrouillerManuellement,
  };
  const { tiroir } = navigation;
  const description = ECRANS[ecran];
  // A screen's form or record view hides the bottom bar; its list shows it.
  const barreBasVisible = description.barreBas && navigation.vueModule === 'liste';

  return (
    <div className={`korvel-coquille${barreBasVisible ? ' korvel-avec-barre-bas' : ''}`}>
      {formation && (
        <div className="korvel-bandeau-formation" data-pas-imprimer>
          <span>Mode formation — Données fictives isolées</span>
          <button type="button" className="korvel-bouton korvel-bouton-petit" onClick={() => setFormation(false)}>
            Revenir au mode opérationnel
          </button>
        </div>
      )}
      {modeSecondaire?.bandeau}
      <EnTete
        theme={theme}
        basculerTheme={basculerTheme}
        telephone={telephone}
        navigation={{
          retourVisible: ecran !== 'accueil',
          tiroirModulesOuvert: tiroir === 'modules',
          basculerTiroir: () => navigation.basculerTiroir('modules'),
          barreRepliee,
          basculerBarre: () => setBarreRepliee((r) => !r),
          parametresVisible: !secondaire && permissions.peutGererParametres,
          ouvrirParametres: () => ouvrirEcran('parametres'),
          identifiant: compte.identifiant,
          secondaire,
          verrouiller: verrouillerManuellement,
          ecranCle: `${ecran}:${moduleId}`,
        }}
      />
      {tiroir && <div className="korvel-voile-tiroir" aria-hidden="true" data-pas-imprimer onClick={navigation.fermerTiroir} />}
      {tiroir === 'modules' && <TiroirModules {...nav} />}
      {tiroir === 'plus' && <TiroirPlus {...nav} />}
      <div className="korvel-corps">
        <BarreLaterale {...nav} repliee={barreRepliee} />
        <main className="korvel-principal">
          {description.barreContexte && <BarreContexte ecran={ecran} ouvrirEcran={ouvrirEcran} />}
          {ecran !== 'accueil' && ecran !== 'module' && <h1 className="korvel-titre-ecran korvel-large-seulement">{description.titreDefaut}</h1>}
          <div className="korvel-contenu">
            <ContenuEcran ecran={ecran} contexte={contexte} />
          </div>
        </main>
      </div>
      <ConflitsEnAttente
        utilisateur={compte.identifiant}
        apresResolution={rafraichirComptes}
        {...(modeSecondaire ? { resoudreWifi: modeSecondaire.resoudreWifi } : {})}
      />
      {navigation.gardeOuverte && <GardeSortie continuer={navigation.continuerSaisie} quitter={navigation.quitterSansEnregistrer} />}
      {barreBasVisible && <BarreBas {...nav} plusOuvert={tiroir === 'plus'} basculerPlus={() => navigation.basculerTiroir('plus')} />}
    </div>
  );
}

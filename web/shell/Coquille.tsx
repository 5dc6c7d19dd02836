// The shell once an account exists: the lock state, the account with its theme and form density,
// and the layout of header, drawers, bars and the current screen. Navigation, the inactivity watch
// and the virtual keyboard are hooks of their own.
import { useCallback, useEffect, useLayoutEffect, useMemo, useState } from 'react';
import { enregistrerStructure as stockerStructure, type Structure } from '../core/parametres';
import { stockageLocal } from '../core/stockage-web';
import { ConflitsEnAttente } from '../exchange/ConflitsEnAttente';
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
import { ECRANS } from './navigation';
import { ecrireTheme, lireTheme, poserTheme, type Theme } from './theme';
import { useClavierVirtuel } from './useClavierVirtuel';
import { useModeTelephone } from './useEcranTelephone';
import { useInactivite } from './useInactivite';
import { useNavigation } from './useNavigation';
import './shell.css';

export interface EtatInitial {
  comptes: Compte[];
  compte: Compte;
  structure: Structure;
  verrouille: boolean;
  raison: string;
}

const racine = () => document.documentElement;

export function Coquille({ initial }: { initial: EtatInitial }) {
  const secondaire = false;
  const [comptes, setComptes] = useState(initial.comptes);
  const [compte, setCompte] = useState(initial.compte);
  const [verrouille, setVerrouille] = useState(initial.verrouille);
  const [raison, setRaison] = useState(initial.raison);
  const [structure, setStructure] = useState(initial.structure);
  const [barreRepliee, setBarreRepliee] = useState(false);
  const [formation, setFormation] = useState(false);
  const [comptages, setComptages] = useState<Comptes>({});
  const telephone = useModeTelephone();
  const compteActif = verrouille ? null : compte.id;
  const [theme, setTheme] = useState<Theme>(() => lireTheme(stockageLocal(), compteActif));
  const [densite, setDensite] = useState<Densite>(() => lireDensite(stockageLocal(), telephone, compteActif));
  const permissions = permissionsDuRole(compte.role);

  const rafraichirComptes = useCallback(() => {
    compterEnregistrements().then(setComptages, () => undefined);
  }, []);
  const navigation = useNavigation({ permissions, secondaire, verrouille, surAccueil: rafraichirComptes });
  const { ecran, moduleId, ouvrirModule, ouvrirEcran, fermerTout, recommencer } = navigation;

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
    if (!verrouilleAuDebut) rafraichirComptes();
  }, [rafraichirComptes, verrouilleAuDebut]);
  // The deferred screens load once the lock screen or the dashboard is on screen; the window's
  // first frames are slow to come, and a script evaluated meanwhile would hold them back.
  useEffect(() => {
    const attente = setTimeout(() => void prechargerEcrans(), 1500);
    return () => clearTimeout(attente);
  }, []);

  const verrouiller = useCallback(
    (motif: string) => {
      supprimerMarqueurSession();
      setRaison(motif);
      setVerrouille(true);
      fermerTout();
      // The lock screen offers every account as it stands now.
      lireComptes().then((liste) => liste.length > 0 && setComptes(liste), () => undefined);
    },
    [fermerTout],
  );
  const signalerActivite = useInactivite(!verrouille, verrouiller);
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

  const verrouillerManuellement = useCallback(() => verrouiller(RAISON_MANUELLE), [verrouiller]);

  const { formulaireModifie, vueModuleChangee, calendrierOuvert } = navigation;
  const contexte: ContexteEcran = useMemo(
    () => ({
      compte,
      permissions,
      structure,
      secondaire,
      telephone,
      moduleId,
      formation,
      comptages,
      densite,
      ouvrirModule,
      ouvrirEcran,
      donneesModifiees: rafraichirComptes,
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
      },
      appliquerDensite: (v) => setDensite(appliquerDensite(stockageLocal(), v, telephone, compte.id, racine())),
    }),
    [compte, permissions, structure, secondaire, telephone, moduleId, formation, comptages, densite, ouvrirModule, ouvrirEcran, rafraichirComptes, formulaireModifie, vueModuleChangee, calendrierOuvert],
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
  const barreBasVisible = description.barreBas && (ecran !== 'module' || navigation.vueModule === 'liste');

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
      <ConflitsEnAttente utilisateur={compte.identifiant} apresResolution={rafraichirComptes} />
      {navigation.gardeOuverte && <GardeSortie continuer={navigation.continuerSaisie} quitter={navigation.quitterSansEnregistrer} />}
      {barreBasVisible && <BarreBas {...nav} plusOuvert={tiroir === 'plus'} basculerPlus={() => navigation.basculerTiroir('plus')} />}
    </div>
  );
}

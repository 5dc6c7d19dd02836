// The shell once an account exists: lock state, navigation with its history and leave guard,
// drawers and bars, theme, form density, virtual keyboard, inactivity watch and the screens.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { CATALOGUE } from '../core/catalogue';
import { enregistrerStructure as stockerStructure, type Structure } from '../core/parametres';
import { lireComptes } from '../security/comptes';
import { EcranVerrou } from '../security/EcranVerrou';
import { permissionsDuRole, type Compte } from '../security/roles';
import { ecrireMarqueurSession, supprimerMarqueurSession } from '../security/session';
import { stockageLocal } from '../core/stockage-web';
import { PERIODE_VERIFICATION_MS, RAISON_MANUELLE, SurveillanceInactivite } from '../security/verrou';
import { BarreBas, BarreContexte, BarreLaterale, TiroirModules, TiroirPlus, type PropsNavigation } from './Barres';
import { compterEnregistrements, type Comptes } from './comptages';
import type { ContexteEcran, VueModule } from './contexte';
import { appliquerDensite, lireDensite, poserVariablesDensite, type Densite } from '../ui/densite';
import { Dialogue } from '../ui/Dialogue';
import { clavierOuvert, ouvreClavier } from './ecran-telephone';
import { REGISTRE_ECRANS } from './ecrans';
import { EnTete } from './EnTete';
import { ECRANS, ecranPermis, etapeRetour, pousserHistoire, revenir, type Ecran, type Emplacement } from './navigation';
import { ecrireTheme, lireTheme, poserTheme, type Theme } from './theme';
import { useModeTelephone } from './useEcranTelephone';

export interface EtatInitial {
  comptes: Compte[];
  compte: Compte;
  structure: Structure;
  verrouille: boolean;
  raison: string;
}

type Tiroir = 'modules' | 'plus' | null;
type Navigation = { type: 'module'; moduleId: string } | { type: 'ecran'; ecran: Ecran; reinitialiser: boolean };

const racine = () => document.documentElement;

export function Coquille({ initial }: { initial: EtatInitial }) {
  const secondaire = false;
  const [comptes, setComptes] = useState(initial.comptes);
  const [compte, setCompte] = useState(initial.compte);
  const [verrouille, setVerrouille] = useState(initial.verrouille);
  const [raison, setRaison] = useState(initial.raison);
  const [structure, setStructure] = useState(initial.structure);
  const [ecran, setEcran] = useState<Ecran>('accueil');
  const [moduleId, setModuleId] = useState(CATALOGUE[0]!.id);
  const [histoire, setHistoire] = useState<Emplacement[]>([]);
  const [vueModule, setVueModule] = useState<VueModule>('liste');
  const [modifie, setModifie] = useState(false);
  const [enAttente, setEnAttente] = useState<Navigation | null>(null);
  const [tiroir, setTiroir] = useState<Tiroir>(null);
  const [barreRepliee, setBarreRepliee] = useState(false);
  const [formation, setFormation] = useState(false);
  const [comptages, setComptages] = useState<Comptes>({});
  const telephone = useModeTelephone();
  const compteActif = verrouille ? null : compte.id;
  const [theme, setTheme] = useState<Theme>(() => lireTheme(stockageLocal(), compteActif));
  const [densite, setDensite] = useState<Densite>(() => lireDensite(stockageLocal(), telephone, compteActif));
  const calendrier = useRef(false);
  const surveillance = useRef<SurveillanceInactivite | null>(null);
  surveillance.current ??= new SurveillanceInactivite();
  const permissions = permissionsDuRole(compte.role);

  const rafraichirComptes = useCallback(() => {
    compterEnregistrements().then(setComptages, () => undefined);
  }, []);

  // Theme and density follow the account once one is unlocked, and the mode of the window; both
  // are in place before the frame is painted.
  useLayoutEffect(() => poserTheme(theme, racine()), [theme]);
  useLayoutEffect(() => {
    const d = lireDensite(stockageLocal(), telephone, compteActif);
    setDensite(d);
    poserVariablesDensite(d, racine());
  }, [telephone, compteActif]);

  useEffect(rafraichirComptes, [rafraichirComptes]);

  const verrouiller = useCallback((motif: string) => {
    supprimerMarqueurSession();
    setRaison(motif);
    setVerrouille(true);
    setTiroir(null);
    setEnAttente(null);
    // The lock screen offers every account as it stands now.
    lireComptes().then((liste) => liste.length > 0 && setComptes(liste), () => undefined);
  }, []);

  const deverrouiller = (c: Compte) => {
    ecrireMarqueurSession(c.id);
    surveillance.current!.activite();
    setCompte(c);
    setTheme(lireTheme(stockageLocal(), c.id));
    setVerrouille(false);
    setRaison('');
    setEcran('accueil');
    setHistoire([]);
    setModifie(false);
    setVueModule('liste');
    rafraichirComptes();
  };

  // Inactivity and background watch, only while unlocked.
  useEffect(() => {
    if (verrouille) return;
    const s = surveillance.current!;
    const activite = () => s.activite();
    const minuterie = window.setInterval(() => {
      const motif = s.verifier();
      if (motif) verrouiller(motif);
    }, PERIODE_VERIFICATION_MS);
    const visibilite = () => {
      if (document.visibilityState === 'hidden') s.masquee();
      else {
        const motif = s.visible();
        if (motif) verrouiller(motif);
      }
    };
    window.addEventListener('pointerdown', activite, true);
    window.addEventListener('keydown', activite, true);
    document.addEventListener('visibilitychange', visibilite);
    return () => {
      window.clearInterval(minuterie);
      window.removeEventListener('pointerdown', activite, true);
      window.removeEventListener('keydown', activite, true);
      document.removeEventListener('visibilitychange', visibilite);
    };
  }, [verrouille, verrouiller]);

  // The virtual keyboard class, in narrow windows only.
  useEffect(() => {
    let differe = 0;
    const evaluer = () => {
      const ouvert = clavierOuvert(window.innerWidth, window.innerHeight, window.visualViewport?.height ?? null, ouvreClavier(document.activeElement as HTMLInputElement | null));
      racine().classList.toggle('korvel-kb-open', ouvert);
    };
    const sortie = () => {
      window.clearTimeout(differe);
      differe = window.setTimeout(evaluer, 40);
    };
    window.visualViewport?.addEventListener('resize', evaluer);
    window.addEventListener('resize', evaluer);
    document.addEventListener('focusin', evaluer);
    document.addEventListener('focusout', sortie);
    return () => {
      window.clearTimeout(differe);
      window.visualViewport?.removeEventListener('resize', evaluer);
      window.removeEventListener('resize', evaluer);
      document.removeEventListener('focusin', evaluer);
      document.removeEventListener('focusout', sortie);
      racine().classList.remove('korvel-kb-open');
    };
  }, []);

  // Navigation. The latest state is read through a ref so window events never see a stale one.
  const etat = { ecran, moduleId, histoire, modifie, enAttente, tiroir, permissions, verrouille };
  const etatRef = useRef(etat);
  etatRef.current = etat;

  const executer = useCallback(
    (nav: Navigation) => {
      const e = etatRef.current;
      const courant: Emplacement = { ecran: e.ecran, moduleId: e.ecran === 'module' ? e.moduleId : null };
      setTiroir(null);
      if (nav.type === 'module') {
        setHistoire(pousserHistoire(e.histoire, courant, { ecran: 'module', moduleId: nav.moduleId }));
        setModifie(false);
        setVueModule('liste');
        setModuleId(nav.moduleId);
        setEcran('module');
      } else {
        setHistoire(nav.reinitialiser || nav.ecran === 'accueil' ? [] : pousserHistoire(e.histoire, courant, { ecran: nav.ecran, moduleId: null }));
        setEcran(nav.ecran);
        if (nav.ecran === 'accueil') rafraichirComptes();
      }
      window.scrollTo(0, 0);
    },
    [rafraichirComptes],
  );

  const guarder = useCallback(
    (nav: Navigation) => {
      const e = etatRef.current;
      if (e.ecran === 'module' && e.modifie) {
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
      if (e.verrouille || !(cible in ECRANS) || !ecranPermis(cible, e.permissions, secondaire)) return;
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
      sauvegardeOuverte: false,
      conflitsEnAttente: false,
      tiroirOuvert: e.tiroir !== null,
    });
    if (etape === 'calendrier') return void window.dispatchEvent(new Event('korvel-back-cal'));
    if (etape === 'garde') return setEnAttente(null);
    if (etape === 'tiroir') return setTiroir(null);
    if (etape !== 'module') return;
    if (!window.dispatchEvent(new Event('korvel-back-module', { cancelable: true }))) return;
    const courant: Emplacement = { ecran: e.ecran, moduleId: e.ecran === 'module' ? e.moduleId : null };
    const r = revenir(e.histoire, courant);
    if (!r) return;
    setHistoire(r.pile);
    if (r.cible.moduleId) setModuleId(r.cible.moduleId);
    setEcran(r.cible.ecran);
    if (r.cible.ecran === 'module') setVueModule('liste');
    if (r.cible.ecran === 'accueil') rafraichirComptes();
  }, [rafraichirComptes]);

  useEffect(() => {
    const surRetour = () => retour();
    // Other parts of the application (help pages, tests) ask for a screen by name; the same
    // permission rules apply as for a menu entry.
    const surOuverture = (ev: Event) => {
      const detail = (ev as CustomEvent<{ ecran?: unknown; moduleId?: unknown; reinitialiser?: unknown }>).detail ?? {};
      if (typeof detail.moduleId === 'string' && CATALOGUE.some((d) => d.id === detail.moduleId)) ouvrirModule(detail.moduleId);
      else if (typeof detail.ecran === 'string' && detail.ecran in ECRANS) ouvrirEcran(detail.ecran as Ecran, detail.reinitialiser === true);
    };
    window.addEventListener('korvel-back', surRetour);
    window.addEventListener('korvel-ouvrir', surOuverture);
    return () => {
      window.removeEventListener('korvel-back', surRetour);
      window.removeEventListener('korvel-ouvrir', surOuverture);
    };
  }, [retour, ouvrirModule, ouvrirEcran]);

  const basculerTheme = useCallback(() => {
    setTheme((t) => {
      const suivant: Theme = t === 'sombre' ? 'clair' : 'sombre';
      ecrireTheme(stockageLocal(), suivant, etatRef.current.verrouille ? null : compte.id);
      return suivant;
    });
  }, [compte.id]);

  const verrouillerManuellement = useCallback(() => verrouiller(RAISON_MANUELLE), [verrouiller]);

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
      formulaireModifie: setModifie,
      vueModuleChangee: setVueModule,
      calendrierOuvert: (o: boolean) => void (calendrier.current = o),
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
    [compte, permissions, structure, secondaire, telephone, moduleId, formation, comptages, densite, ouvrirModule, ouvrirEcran, rafraichirComptes],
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
  const description = ECRANS[ecran];
  const barreBasVisible = description.barreBas && (ecran !== 'module' || vueModule === 'liste');
  const Contenu = REGISTRE_ECRANS[ecran];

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
          basculerTiroir: () => setTiroir((t) => (t === 'modules' ? null : 'modules')),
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
      {tiroir && <div className="korvel-voile-tiroir" aria-hidden="true" data-pas-imprimer onClick={() => setTiroir(null)} />}
      {tiroir === 'modules' && <TiroirModules {...nav} />}
      {tiroir === 'plus' && <TiroirPlus {...nav} />}
      <div className="korvel-corps">
        <BarreLaterale {...nav} repliee={barreRepliee} />
        <main className="korvel-principal">
          {description.barreContexte && <BarreContexte ecran={ecran} ouvrirEcran={ouvrirEcran} />}
          {ecran !== 'accueil' && ecran !== 'module' && <h1 className="korvel-titre-ecran korvel-large-seulement">{description.titreDefaut}</h1>}
          <div className="korvel-contenu">
            <Contenu contexte={contexte} />
          </div>
        </main>
      </div>
      {enAttente && (
        <Dialogue
          nom="Quitter le formulaire en cours"
          titre="Modifications non enregistrées"
          onFermer={() => setEnAttente(null)}
          actions={
            <>
              <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={() => setEnAttente(null)}>
                Continuer la saisie
              </button>
              <button
                type="button"
                className="korvel-bouton korvel-bouton-destructif"
                onClick={() => {
                  const nav = enAttente;
                  setEnAttente(null);
                  setModifie(false);
                  etatRef.current = { ...etatRef.current, modifie: false };
                  executer(nav);
                }}
              >
                Quitter sans enregistrer
              </button>
            </>
          }
        >
          <p>Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce formulaire ou quitter sans enregistrer ?</p>
        </Dialogue>
      )}
      {barreBasVisible && <BarreBas {...nav} plusOuvert={tiroir === 'plus'} basculerPlus={() => setTiroir((t) => (t === 'plus' ? null : 'plus'))} />}
    </div>
  );
}

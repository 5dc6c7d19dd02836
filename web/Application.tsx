// Start-up: open the database, read the settings and the accounts, then show the owner
// initialisation, the shell unlocked by a valid session marker, or the lock screen.
import { lazy, Suspense, useEffect, useState, type ReactNode } from 'react';
import { ouvrirBase } from './core/base';
import { estDansHote, messageErreur } from './core/natif';
import { lireStructure, type Structure } from './core/parametres';
import { lireComptes } from './security/comptes';
import { EcranInitialisation } from './security/EcranInitialisation';
import { lireMarqueurSession } from './security/session';
import { stockageLocal } from './core/stockage-web';
import { decisionDemarrage } from './security/verrou';
import { detecterSecondaire, environnementPage } from './lan/detection';
import { NOM_APPLICATION } from './core/identite';
import { Coquille, type EtatInitial } from './shell/Coquille';
import { EnTete } from './shell/EnTete';
import { lireDensite, poserVariablesDensite } from './ui/densite';
import { ecrireTheme, lireTheme, poserTheme } from './shell/theme';
import { useModeTelephone } from './shell/useEcranTelephone';

type Phase =
  | { type: 'chargement' }
  | { type: 'erreur'; message: string }
  | { type: 'initialisation' }
  | { type: 'secondaire'; structure: string | undefined; invite: string }
  | { type: 'coquille'; initial: EtatInitial };

async function demarrer(): Promise<Phase> {
  // A collaborator's browser on the LAN share is told apart before any database is opened.
  const secondaire = await detecterSecondaire(environnementPage(estDansHote()));
  if (secondaire.secondaire) return { type: 'secondaire', structure: secondaire.info?.structure_nom, invite: secondaire.invite };
  await ouvrirBase();
  const [structure, comptes] = await Promise.all([lireStructure(), lireComptes()]);
  const decision = decisionDemarrage(comptes, lireMarqueurSession());
  if (decision.ecran === 'initialisation') return { type: 'initialisation' };
  return {
    type: 'coquille',
    initial: {
      comptes,
      compte: decision.compte,
      structure,
      verrouille: decision.ecran === 'verrou',
      raison: decision.ecran === 'verrou' ? decision.raison : '',
    },
  };
}

// A collaborator's browser loads the join screen and the LAN client on their own; the owner's
// window never needs them.
const ApplicationSecondaire = lazy(() => import('./shell/ApplicationSecondaire').then((m) => ({ default: m.ApplicationSecondaire })));

let demarrage: Promise<Phase> | null = null;

/**
 * Starts reading the database once per page. Called before the first render, so that opening the
 * database overlaps with rendering and painting the loading screen.
 */
export function lancerDemarrage(): Promise<Phase> {
  demarrage ??= demarrer();
  return demarrage;
}

export function Application() {
  const [phase, setPhase] = useState<Phase>({ type: 'chargement' });
  const telephone = useModeTelephone();
  const [theme, setTheme] = useState(() => lireTheme(stockageLocal(), null));

  useEffect(() => poserTheme(theme, document.documentElement), [theme]);
  const avantCoquille = phase.type !== 'coquille';
  useEffect(() => {
    // Before any account is known, the device's own density is in force; the shell takes over.
    if (avantCoquille) poserVariablesDensite(lireDensite(stockageLocal(), telephone, null), document.documentElement);
  }, [telephone, avantCoquille]);

  useEffect(() => {
    let actif = true;
    lancerDemarrage().then(
      (suivante) => actif && setPhase(suivante),
      (erreur) => actif && setPhase({ type: 'erreur', message: messageErreur(erreur) }),
    );
    return () => {
      actif = false;
    };
  }, []);

  const basculerTheme = () => {
    const suivant = theme === 'sombre' ? 'clair' : 'sombre';
    ecrireTheme(stockageLocal(), suivant, null);
    setTheme(suivant);
  };

  if (phase.type === 'coquille') return <Coquille initial={phase.initial} />;
  const cadre = (contenu: ReactNode) => (
    <div className="korvel-coquille">
      <EnTete theme={theme} basculerTheme={basculerTheme} telephone={telephone} />
      {contenu}
    </div>
  );
  if (phase.type === 'secondaire') {
    return (
      <Suspense fallback={cadre(<p className="korvel-chargement">{`Chargement de ${NOM_APPLICATION}...`}</p>)}>
        <ApplicationSecondaire invite={phase.invite} structureNom={phase.structure} cadre={cadre} />
      </Suspense>
    );
  }
  return (
    <div className="korvel-coquille">
      <EnTete theme={theme} basculerTheme={basculerTheme} telephone={telephone} />
      {phase.type === 'chargement' && <p className="korvel-chargement">{`Chargement de ${NOM_APPLICATION}...`}</p>}
      {phase.type === 'erreur' && (
        <p className="korvel-erreur korvel-chargement" role="alert">
          {phase.message}
        </p>
      )}
      {phase.type === 'initialisation' && (
        <EcranInitialisation
          onCree={(compte, structure: Structure) => {
            setPhase({ type: 'coquille', initial: { comptes: [compte], compte, structure, verrouille: false, raison: '' } });
          }}
        />
      )}
    </div>
  );
}

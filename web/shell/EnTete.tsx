// The header: back button (tablets), drawer button, side-bar toggle (desktops), the application's
// icon, wordmark and name, then the theme toggle, settings and lock on the right. Start-up,
// initialisation and lock show it without navigation.
import { useRef } from 'react';
import { NOM_APPLICATION } from '../core/identite';
import { Icone, Marque } from '../ui/Icone';
import type { Theme } from './theme';
import { useTitreAjuste } from '../ui/useTitreAjuste';
import './entete.css';

export interface NavigationEnTete {
  retourVisible: boolean;
  tiroirModulesOuvert: boolean;
  basculerTiroir(): void;
  barreRepliee: boolean;
  basculerBarre(): void;
  parametresVisible: boolean;
  ouvrirParametres(): void;
  identifiant: string;
  secondaire: boolean;
  verrouiller(): void;
  ecranCle: string;
}

export function EnTete({ theme, basculerTheme, telephone, navigation }: { theme: Theme; basculerTheme?: () => void; telephone: boolean; navigation?: NavigationEnTete }) {
  const titre = useRef<HTMLSpanElement>(null);
  useTitreAjuste(titre, 10, 16.5, telephone, [navigation?.identifiant, navigation?.ecranCle]);
  const n = navigation;
  return (
    <header className="korvel-entete" data-pas-imprimer>
      <div className="korvel-entete-gauche">
        {n?.retourVisible && (
          <button type="button" className="korvel-bouton-icone korvel-tablette-seulement" aria-label="Retour" onClick={() => window.dispatchEvent(new Event('korvel-back'))}>
            <Icone nom="chevron-gauche" />
          </button>
        )}
        {n && (
          <button
            type="button"
            className="korvel-bouton-icone korvel-bouton-entete korvel-pas-bureau"
            // Named from its visible word first, so that a voice command saying what it shows works.
            aria-label="Modules — Menu principal"
            aria-expanded={n.tiroirModulesOuvert}
            onClick={n.basculerTiroir}
          >
            <Icone nom="menu" />
            <span className="korvel-texte-menu">Modules</span>
          </button>
        )}
        {n && (
          <button type="button" className="korvel-bouton-icone korvel-bouton-entete korvel-bureau-seulement" aria-expanded={!n.barreRepliee} onClick={n.basculerBarre}>
            {n.barreRepliee ? 'Afficher menu' : 'Masquer menu'}
          </button>
        )}
        <img className="korvel-entete-icone" src="./favicon.svg" alt="" aria-hidden="true" width={32} height={32} />
        <span className="korvel-bureau-seulement korvel-entete-marque">
          <Marque />
        </span>
        <span ref={titre} className="korvel-entete-titre">
          {NOM_APPLICATION}
        </span>
      </div>
      <div className="korvel-entete-droite">
        {basculerTheme && (
          <button type="button" className="korvel-bouton-icone korvel-large-seulement" aria-label="Changer de thème" onClick={basculerTheme}>
            <Icone nom={theme === 'sombre' ? 'mode-clair' : 'mode-sombre'} />
          </button>
        )}
        {n?.parametresVisible && (
          <button type="button" className="korvel-bouton-icone korvel-large-seulement" aria-label="Paramètres" onClick={n.ouvrirParametres}>
            <Icone nom="parametres" />
          </button>
        )}
        {n && (
          <button
            type="button"
            className="korvel-bouton-icone"
            aria-label={n.secondaire ? 'Déconnecter la session Wi-Fi' : 'Verrouiller la session'}
            title={n.secondaire ? `Déconnexion (${n.identifiant})` : `Verrouiller (${n.identifiant})`}
            onClick={n.verrouiller}
          >
            <Icone nom="cadenas" />
          </button>
        )}
      </div>
    </header>
  );
}

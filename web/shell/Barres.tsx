// The navigation panels: the modules drawer, the "Plus" drawer, the side bar, the bottom bar and
// the contextual bar. Each entry goes through the shell's guarded navigation.
import { CATALOGUE } from '../core/catalogue';
import type { Permissions } from '../security/roles';
import { Icone } from '../ui/Icone';
import { ECRANS, type Ecran } from './navigation';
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

function Entree({ icone, texte, actif, onClick, classe }: { icone: string; texte: string; actif?: boolean; onClick: () => void; classe?: string }) {
  return (
    <button type="button" className={`korvel-entree ${classe ?? ''}`} aria-current={actif ? 'page' : undefined} onClick={onClick}>
      <Icone nom={icone} />
      <span>{texte}</span>
    </button>
  );
}

function admin(p: PropsNavigation) {
  return {
    parametres: !p.secondaire && p.permissions.peutGererParametres,
    equipe: !p.secondaire && p.permissions.peutGererEquipe,
    journal: !p.secondaire && p.permissions.peutVoirAudit,
  };
}

const estModule = (p: PropsNavigation, id: string) => p.ecran === 'module' && p.moduleId === id;

export function TiroirModules(p: PropsNavigation) {
  const a = admin(p);
  return (
    <nav className="korvel-tiroir" aria-label="Menu principal" data-pas-imprimer>
      <h2>Navigation</h2>
      <Entree icone="dashboard" texte="Tableau de bord" actif={p.ecran === 'accueil'} onClick={() => p.ouvrirEcran('accueil', true)} />
      <h2>Modules métier</h2>
      {CATALOGUE.map((d) => (
        <Entree key={d.id} icone={d.icone} texte={d.nom} actif={estModule(p, d.id)} onClick={() => p.ouvrirModule(d.id)} />
      ))}
      <h2>Administration & Outils</h2>
      {a.parametres && <Entree icone="parametres" texte="Paramètres" actif={p.ecran === 'parametres'} onClick={() => p.ouvrirEcran('parametres')} />}
      {a.equipe && <Entree icone="equipe" texte="Équipe & Wi-Fi" actif={p.ecran === 'equipe'} onClick={() => p.ouvrirEcran('equipe')} />}
      {a.journal && <Entree icone="journal" texte="Journal SHA-256" actif={p.ecran === 'journal'} onClick={() => p.ouvrirEcran('journal')} />}
      <Entree icone="formation" texte="Formation" actif={p.ecran === 'formation'} onClick={() => p.ouvrirEcran('formation')} />
      <Entree icone="aide" texte="Aide interactive" actif={p.ecran === 'aide'} onClick={() => p.ouvrirEcran('aide')} />
      <Entree icone="info" texte="À propos" actif={p.ecran === 'apropos'} onClick={() => p.ouvrirEcran('apropos')} />
      <h2>Session & Affichage</h2>
      <Entree icone={p.theme === 'sombre' ? 'mode-clair' : 'mode-sombre'} texte={p.theme === 'sombre' ? 'Mode clair' : 'Mode sombre'} onClick={p.basculerTheme} />
      <Entree
        icone="cadenas"
        texte={p.secondaire ? 'Déconnexion Wi-Fi' : 'Verrouiller la session'}
        classe="korvel-entree-destructive"
        onClick={p.verrouiller}
      />
    </nav>
  );
}

export function TiroirPlus(p: PropsNavigation) {
  const a = admin(p);
  return (
    <nav className="korvel-tiroir" aria-label="Menu Plus" data-pas-imprimer>
      <h2>Autres modules</h2>
      {CATALOGUE.slice(3).map((d) => (
        <Entree key={d.id} icone={d.icone} texte={d.nom} actif={estModule(p, d.id)} onClick={() => p.ouvrirModule(d.id)} />
      ))}
      <h2>Administration & Outils</h2>
      <Entree icone="dashboard" texte="Tableau de bord" actif={p.ecran === 'accueil'} onClick={() => p.ouvrirEcran('accueil', true)} />
      {a.parametres && <Entree icone="parametres" texte="Paramètres" actif={p.ecran === 'parametres'} onClick={() => p.ouvrirEcran('parametres')} />}
      {a.equipe && <Entree icone="equipe" texte="Équipe & Wi-Fi" actif={p.ecran === 'equipe'} onClick={() => p.ouvrirEcran('equipe')} />}
      {a.journal && <Entree icone="journal" texte="Audit SHA-256" actif={p.ecran === 'journal'} onClick={() => p.ouvrirEcran('journal')} />}
      <Entree icone="formation" texte="Formation" actif={p.ecran === 'formation'} onClick={() => p.ouvrirEcran('formation')} />
      <Entree icone="aide" texte="Aide" actif={p.ecran === 'aide'} onClick={() => p.ouvrirEcran('aide')} />
      <Entree icone="info" texte="À propos" actif={p.ecran === 'apropos'} onClick={() => p.ouvrirEcran('apropos')} />
      <h2>Affichage & Session</h2>
      <Entree icone={p.theme === 'sombre' ? 'mode-clair' : 'mode-sombre'} texte={p.theme === 'sombre' ? 'Mode clair' : 'Mode sombre'} onClick={p.basculerTheme} />
      <Entree icone="cadenas" texte={p.secondaire ? 'Déconnexion Wi-Fi' : 'Verrouiller'} classe="korvel-entree-destructive" onClick={p.verrouiller} />
    </nav>
  );
}

export function BarreLaterale(p: PropsNavigation & { repliee: boolean }) {
  const a = admin(p);
  return (
    <nav className={`korvel-barre-laterale${p.repliee ? ' korvel-repliee' : ''}`} aria-label="Navigation principale" data-pas-imprimer>
      <Entree icone="accueil" texte="Accueil" actif={p.ecran === 'accueil'} onClick={() => p.ouvrirEcran('accueil', true)} />
      {CATALOGUE.map((d) => (
        <button key={d.id} type="button" className="korvel-entree" aria-current={estModule(p, d.id) ? 'page' : undefined} onClick={() => p.ouvrirModule(d.id)}>
          <Icone nom={d.icone} />
          <span className="korvel-bureau-seulement">{d.nom}</span>
          <span className="korvel-pas-bureau">{d.nomCourt ?? d.nom}</span>
        </button>
      ))}
      {a.equipe && <Entree icone="equipe" texte="Équipe" actif={p.ecran === 'equipe'} onClick={() => p.ouvrirEcran('equipe')} />}
      {a.journal && <Entree icone="journal" texte="Audit" actif={p.ecran === 'journal'} onClick={() => p.ouvrirEcran('journal')} />}
      <Entree icone="formation" texte="Formation" actif={p.ecran === 'formation'} onClick={() => p.ouvrirEcran('formation')} />
      <Entree icone="aide" texte="Aide" actif={p.ecran === 'aide'} onClick={() => p.ouvrirEcran('aide')} />
      <Entree icone="info" texte="À propos" actif={p.ecran === 'apropos'} onClick={() => p.ouvrirEcran('apropos')} />
    </nav>
  );
}

export function BarreBas(p: PropsNavigation & { plusOuvert: boolean; basculerPlus(): void }) {
  return (
    <nav className="korvel-barre-bas" aria-label="Navigation mobile" data-pas-imprimer>
      {CATALOGUE.slice(0, 3).map((d) => (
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

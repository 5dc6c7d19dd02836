// Every screen of the shell, declared once: its default title, which bars it shows, its entry in
// each menu (icon, label, group), who may open it, and the component that fills the main area. The
// dashboard is part of the start-up script; the other screens (with the documents, forms, tables and
// publisher images behind them) come in scripts of their own, loaded once the shell is on screen,
// so that the first frame and the lock screen do not wait for code that nobody needs before the
// PIN is typed. A new screen is one entry here.
import type { ReactNode } from 'react';
import { CATALOGUE } from '../core/catalogue';
import type { Permissions } from '../security/roles';
import type { ContexteEcran } from './contexte';
import type { Menu } from './menus';
import { TableauDeBord } from './TableauDeBord';

export type ComposantEcran = (props: { contexte: ContexteEcran }) => ReactNode;

/** Where a screen's menu entry sits: beside the dashboard, after the modules, or among the tools. */
export type GroupeMenu = 'navigation' | 'metier' | 'outils';

export interface DeclarationEcran {
  titreDefaut: string;
  barreContexte: boolean;
  /** Whether the bottom bar shows (for `module`: in list view only). */
  barreBas: boolean;
  /** Its menu entry; a menu without a label leaves the screen out. */
  menu?: { groupe: GroupeMenu; icone: string; iconeLaterale?: string; textes: Partial<Record<Menu, string>> };
  /** Who may open it on this device; everyone when absent. */
  permis?: (permissions: Permissions, secondaire: boolean) => boolean;
  /** The component, when it is part of the start-up script. */
  composant?: ComposantEcran;
  /** Loads the component's script. */
  charger?: () => Promise<ComposantEcran>;
}

const surLePrincipal = (droit: keyof Permissions) => (p: Permissions, secondaire: boolean) => !secondaire && p[droit];

const DECLARATIONS = {
  accueil: {
    titreDefaut: 'Tableau de bord',
    barreContexte: false,
    barreBas: true,
    menu: { groupe: 'navigation', icone: 'dashboard', iconeLaterale: 'accueil', textes: { tiroir: 'Tableau de bord', plus: 'Tableau de bord', laterale: 'Accueil' } },
    composant: TableauDeBord,
  },
  module: {
    titreDefaut: 'Module métier',
    barreContexte: false,
    barreBas: true,
    charger: () => import('./module/EcranModuleCoquille').then((m) => m.EcranModuleCoquille),
  },
  loyers: {
    titreDefaut: 'Loyers & Gérance',
    barreContexte: false,
    barreBas: true,
    menu: { groupe: 'metier', icone: 'cle', textes: { tiroir: 'Loyers & Gérance', plus: 'Loyers & Gérance', laterale: 'Loyers' } },
    charger: () => import('./EcranLoyersCoquille').then((m) => m.EcranLoyersCoquille),
  },
  parametres: {
    titreDefaut: 'Paramètres',
    barreContexte: true,
    barreBas: false,
    menu: { groupe: 'outils', icone: 'parametres', textes: { tiroir: 'Paramètres', plus: 'Paramètres' } },
    permis: surLePrincipal('peutGererParametres'),
    charger: () => import('./EcranParametresCoquille').then((m) => m.EcranParametresCoquille),
  },
  equipe: {
    titreDefaut: 'Équipe & Wi-Fi local',
    barreContexte: true,
    barreBas: false,
    menu: { groupe: 'outils', icone: 'equipe', textes: { tiroir: 'Équipe & Wi-Fi', plus: 'Équipe & Wi-Fi', laterale: 'Équipe' } },
    permis: surLePrincipal('peutGererEquipe'),
    charger: () =>
      Promise.all([import('./equipe/EcranEquipe'), import('../exchange/BoutonsPaquets'), import('../lan/CartePartage')]).then(([{ EcranEquipe }, { BoutonsPaquets }, { CartePartage }]) => {
        const EcranEquipeCoquille = ({ contexte: c }: { contexte: ContexteEcran }) => (
          <EcranEquipe
            compte={c.compte}
            structure={c.structure}
            cartePartage={(info, annoncer) => <CartePartage utilisateur={c.compte.identifiant} info={info} annoncer={annoncer} />}
            boutonsPaquets={<BoutonsPaquets utilisateur={c.compte.identifiant} apresImport={c.donneesModifiees} />}
          />
        );
        return EcranEquipeCoquille;
      }),
  },
  journal: {
    titreDefaut: "Journal d'audit SHA-256",
    barreContexte: true,
    barreBas: false,
    menu: { groupe: 'outils', icone: 'journal', textes: { tiroir: 'Journal SHA-256', plus: 'Audit SHA-256', laterale: 'Audit' } },
    permis: surLePrincipal('peutVoirAudit'),
    charger: () => import('../security/EcranJournal').then((m) => m.EcranJournal as ComposantEcran),
  },
  formation: {
    titreDefaut: 'Formation hors ligne',
    barreContexte: true,
    barreBas: false,
    menu: { groupe: 'outils', icone: 'formation', textes: { tiroir: 'Formation', plus: 'Formation', laterale: 'Formation' } },
    charger: () =>
      import('../training/EcranFormation').then(({ EcranFormation }) => {
        const EcranFormationCoquille = ({ contexte: c }: { contexte: ContexteEcran }) => (
          <EcranFormation
            modules={CATALOGUE}
            apprenant={c.compte.nom_complet || c.compte.identifiant}
            identifiant={c.compte.identifiant}
            onDemarrerPratique={c.entrerFormation}
          />
        );
        return EcranFormationCoquille;
      }),
  },
  aide: {
    titreDefaut: 'Aide interactive',
    barreContexte: true,
    barreBas: false,
    menu: { groupe: 'outils', icone: 'aide', textes: { tiroir: 'Aide interactive', plus: 'Aide', laterale: 'Aide' } },
    charger: () =>
      import('../training/EcranAide').then(({ EcranAide }) => {
        const EcranAideCoquille = ({ contexte: c }: { contexte: ContexteEcran }) => (
          <EcranAide modules={CATALOGUE} onOuvrirModule={c.ouvrirModule} onOuvrirFormation={() => c.ouvrirEcran('formation')} />
        );
        return EcranAideCoquille;
      }),
  },
  apropos: {
    titreDefaut: 'À propos',
    barreContexte: true,
    barreBas: false,
    menu: { groupe: 'outils', icone: 'info', textes: { tiroir: 'À propos', plus: 'À propos', laterale: 'À propos' } },
    charger: () => import('../training/EcranAPropos').then(({ EcranAPropos }) => () => <EcranAPropos />),
  },
} as const satisfies Record<string, DeclarationEcran>;

export type Ecran = keyof typeof DECLARATIONS;

/** The screens in declaration order, which is also their order in the menus. */
export const ECRANS: Readonly<Record<Ecran, DeclarationEcran>> = DECLARATIONS;
export const NOMS_ECRANS = Object.freeze(Object.keys(DECLARATIONS) as Ecran[]);

export function estEcran(nom: unknown): nom is Ecran {
  return typeof nom === 'string' && Object.prototype.hasOwnProperty.call(DECLARATIONS, nom);
}

/** Whether an account may open a screen on this device. */
export function ecranPermis(ecran: Ecran, permissions: Permissions, secondaire: boolean): boolean {
  return ECRANS[ecran].permis?.(permissions, secondaire) ?? true;
}

const charges = new Map<Ecran, ComposantEcran>();
const enCours = new Map<Ecran, Promise<ComposantEcran>>();

/** The screen's component if its script is there (always for the screens of the start-up script). */
export function composantEcran(ecran: Ecran): ComposantEcran | undefined {
  return ECRANS[ecran].composant ?? charges.get(ecran);
}

/** Loads the script of a deferred screen once; a failed load may be tried again. */
export function chargerEcran(ecran: Ecran): Promise<ComposantEcran> {
  const present = composantEcran(ecran);
  if (present) return Promise.resolve(present);
  const chargeur = ECRANS[ecran].charger;
  if (!chargeur) return Promise.reject(new Error(`Écran inconnu : ${ecran}`));
  let promesse = enCours.get(ecran);
  if (!promesse) {
    promesse = chargeur().then(
      (composant) => {
        charges.set(ecran, composant);
        return composant;
      },
      (erreur: unknown) => {
        enCours.delete(ecran);
        throw erreur;
      },
    );
    enCours.set(ecran, promesse);
  }
  return promesse;
}

/** Loads every deferred screen in the background, one after the other. */
export async function prechargerEcrans(): Promise<void> {
  for (const ecran of NOMS_ECRANS) {
    if (ECRANS[ecran].charger) await chargerEcran(ecran).catch(() => undefined);
  }
}

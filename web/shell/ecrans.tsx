// The registry of screens: each screen name and the component that fills the main area. The
// dashboard is part of the start-up script; the module screen, the settings, the journal, the
// team screen and the training, help and about screens (with the documents, forms, tables and
// publisher images behind them) come in scripts of their own, loaded once the shell is on screen,
// so that the first frame and the lock screen do not wait for code that nobody needs before the
// PIN is typed.
import type { ReactNode } from 'react';
import { CATALOGUE } from '../core/catalogue';
import type { ContexteEcran } from './contexte';
import type { Ecran } from './navigation';
import { TableauDeBord } from './TableauDeBord';

export type ComposantEcran = (props: { contexte: ContexteEcran }) => ReactNode;

const IMMEDIATS: Partial<Record<Ecran, ComposantEcran>> = {
  accueil: TableauDeBord,
};

const DIFFERES: Partial<Record<Ecran, () => Promise<ComposantEcran>>> = {
  module: () => import('./module/EcranModuleCoquille').then((m) => m.EcranModuleCoquille),
  parametres: () => import('./EcranParametresCoquille').then((m) => m.EcranParametresCoquille),
  journal: () => import('../security/EcranJournal').then((m) => m.EcranJournal as ComposantEcran),
  equipe: () =>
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
  formation: () =>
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
  aide: () =>
    import('../training/EcranAide').then(({ EcranAide }) => {
      const EcranAideCoquille = ({ contexte: c }: { contexte: ContexteEcran }) => (
        <EcranAide modules={CATALOGUE} onOuvrirModule={c.ouvrirModule} onOuvrirFormation={() => c.ouvrirEcran('formation')} />
      );
      return EcranAideCoquille;
    }),
  apropos: () => import('../training/EcranAPropos').then(({ EcranAPropos }) => () => <EcranAPropos />),
};

const charges = new Map<Ecran, ComposantEcran>();
const enCours = new Map<Ecran, Promise<ComposantEcran>>();

/** The screen's component if its script is there (always for the screens of the start-up script). */
export function composantEcran(ecran: Ecran): ComposantEcran | undefined {
  return IMMEDIATS[ecran] ?? charges.get(ecran);
}

/** Loads the script of a deferred screen once; a failed load may be tried again. */
export function chargerEcran(ecran: Ecran): Promise<ComposantEcran> {
  const present = composantEcran(ecran);
  if (present) return Promise.resolve(present);
  const chargeur = DIFFERES[ecran];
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
  for (const ecran of Object.keys(DIFFERES) as Ecran[]) {
    await chargerEcran(ecran).catch(() => undefined);
  }
}

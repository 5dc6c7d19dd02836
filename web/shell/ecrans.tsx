// The registry of screens: each screen name and the component that fills the main area. A later
// module screen replaces the `module` entry; nothing else in the shell needs to change.
import type { ReactNode } from 'react';
import { EcranParametres } from '../exchange/EcranParametres';
import { EcranJournal } from '../security/EcranJournal';
import type { ContexteEcran } from './contexte';
import { EcranAVenir } from './EcranAVenir';
import { EcranModuleCoquille } from './module/EcranModuleCoquille';
import type { Ecran } from './navigation';
import { TableauDeBord } from './TableauDeBord';

export type ComposantEcran = (props: { contexte: ContexteEcran }) => ReactNode;

export const REGISTRE_ECRANS: Record<Ecran, ComposantEcran> = {
  accueil: TableauDeBord,
  module: EcranModuleCoquille,
  parametres: ({ contexte: c }) => (
    <EcranParametres
      structure={c.structure}
      modifier={c.modifierStructure}
      enregistrer={c.enregistrerStructure}
      telephone={c.telephone}
      densite={c.densite}
      appliquerDensite={c.appliquerDensite}
      utilisateur={c.compte.identifiant}
      peutEcrire={c.permissions.peutEcrire}
      apresExemples={c.donneesModifiees}
      apresRestauration={(s) => {
        if (s) c.modifierStructure(s);
        c.donneesModifiees();
      }}
    />
  ),
  equipe: () => (
    <EcranAVenir description="La gestion de l'équipe, des invitations et du partage Wi-Fi local arrive dans une prochaine version de l'application." />
  ),
  journal: EcranJournal as ComposantEcran,
  formation: () => <EcranAVenir description="La formation hors ligne, avec son quiz et ses certificats, arrive dans une prochaine version de l'application." />,
  aide: () => <EcranAVenir description="L'aide interactive arrive dans une prochaine version de l'application." />,
  apropos: () => <EcranAVenir description="La page À propos arrive dans une prochaine version de l'application." />,
};

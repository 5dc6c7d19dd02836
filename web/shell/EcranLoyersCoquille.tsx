// The rent screen in the shell: the account, the device's mode, the rent settings and the shell's
// callbacks handed to it as props.
import { EcranLoyers } from '../loyers/ecrans/EcranLoyers';
import { prendreVueDemandee } from '../loyers/ecrans/demande';
import type { ContexteEcran } from './contexte';

export function EcranLoyersCoquille({ contexte: c }: { contexte: ContexteEcran }) {
  return (
    <EcranLoyers
      utilisateur={c.compte.identifiant}
      permissions={c.permissions}
      formation={c.formation}
      telephone={c.telephone}
      secondaire={c.donneesSecondaire}
      delaiGrace={c.structure.delaiGraceLoyers}
      tauxHonorairesDefaut={c.structure.tauxHonorairesDefaut}
      structure={c.structure}
      vueInitiale={prendreVueDemandee()}
      donneesModifiees={c.donneesModifiees}
      formulaireModifie={c.formulaireModifie}
      vueChangee={c.vueModuleChangee}
    />
  );
}

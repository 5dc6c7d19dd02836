// The module screen as the shell shows it: the shell's context turned into the screen's inputs.
import { definitionParId } from '../../core/catalogue';
import type { ContexteEcran } from '../contexte';
import { EcranModule } from './EcranModule';

export function EcranModuleCoquille({ contexte: c }: { contexte: ContexteEcran }) {
  return (
    <EcranModule
      definition={definitionParId(c.moduleId)}
      identifiant={c.compte.identifiant}
      permissions={c.permissions}
      devise={c.structure.devise || 'FCFA'}
      structure={c.structure}
      formation={c.formation}
      onEntrerFormation={c.entrerFormation}
      onDonneesModifiees={c.donneesModifiees}
      onFormulaireModifie={c.formulaireModifie}
      onVueChangee={(vue) => c.vueModuleChangee(vue === 'fiche' ? 'detail' : vue)}
      onCalendrierOuvert={c.calendrierOuvert}
      secondaire={c.donneesSecondaire}
    />
  );
}

// The module screen as the shell shows it: the shell's context turned into the screen's inputs.
import { definitionParId } from '../../core/catalogue';
import type { Enregistrement } from '../../core/definition';
import { demanderVue } from '../../loyers/ecrans/demande';
import { TABLE_DOSSIERS } from '../../loyers/ecrans/donnees';
import type { ContexteEcran } from '../contexte';
import { EcranModule } from './EcranModule';

export function EcranModuleCoquille({ contexte: c }: { contexte: ContexteEcran }) {
  const definition = definitionParId(c.moduleId);
  // "Créer le bail" on a rental file: the lease form opens on the rent screen, pre-filled from the file.
  const creerBail =
    definition.table === TABLE_DOSSIERS && c.permissions.peutGererLoyers
      ? (fiche: Enregistrement) => {
          demanderVue({ type: 'formulaireBail', id: null, dossier: fiche.id });
          c.ouvrirEcran('loyers');
        }
      : undefined;
  return (
    <EcranModule
      definition={definition}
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
      onCreerBail={creerBail}
    />
  );
}

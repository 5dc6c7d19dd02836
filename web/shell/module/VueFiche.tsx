// The detail view of one record: its reference and version, every field with its short label, and
// the record's actions (delete, edit, and the documents side's print and export buttons).
import { useContext, type ReactNode } from 'react';
import type { DefinitionModule, Enregistrement } from '../../core/definition';
import { ContexteReferences } from '../formulaire/ChampFormulaire';
import { presenterChamp } from '../formulaire/presentation';
import { referenceFiche, texteDetail } from './liste';
import { Badge } from './Tables';

export function VueFiche(p: {
  definition: DefinitionModule;
  enregistrement: Enregistrement;
  devise: string;
  etroit: boolean;
  permissions: { peutEcrire: boolean; peutSupprimer: boolean };
  onRetour: () => void;
  onModifier: () => void;
  onSupprimer: () => void;
  /** Orientation, preview, print and PDF export of this record. */
  actionsDocuments?: ReactNode;
}) {
  const { definition, enregistrement: e, devise } = p;
  const statut = definition.champs.find((c) => c.type === 'statut');
  const references = useContext(ContexteReferences)?.fiches;
  return (
    <article className="korvel-fiche">
      <div className="korvel-module-tete korvel-tete-ligne">
        <div>
          <h2 className="korvel-module-titre">{`Fiche ${definition.objetCentral} — ${referenceFiche(definition, e)}`}</h2>
          <p className="korvel-module-compte">Version {String(e.version_enregistrement ?? 1)}</p>
        </div>
        {statut && e[statut.cle] !== undefined && e[statut.cle] !== '' && <Badge statut={e[statut.cle]} />}
        {!p.etroit && (
          <button type="button" className="korvel-bouton korvel-retour-liste" onClick={p.onRetour}>
            Retour à la liste
          </button>
        )}
      </div>
      <dl className="korvel-fiche-elements">
        {definition.champs.map((c) => {
          const texte = texteDetail(c, e[c.cle], devise, references);
          const large = c.type === 'textarea' || texte.length > 26;
          return (
            <div key={c.cle} className={`korvel-fiche-element${large ? ' korvel-fiche-large' : ''}`}>
              <dt>{presenterChamp(c, devise).libelleCourt}</dt>
              <dd>{c.type === 'statut' && texte !== '—' ? <Badge statut={e[c.cle]} /> : texte}</dd>
            </div>
          );
        })}
      </dl>
      <div className="korvel-actions-formulaire">
        {p.permissions.peutSupprimer && (
          <button type="button" className="korvel-bouton korvel-bouton-destructif" onClick={p.onSupprimer}>
            Supprimer
          </button>
        )}
        {p.permissions.peutEcrire && (
          <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={p.onModifier}>
            Modifier
          </button>
        )}
        {p.actionsDocuments}
      </div>
    </article>
  );
}

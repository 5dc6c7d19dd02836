// The record form of a module screen: its heading, the fields as the form controls lay them out,
// and "Annuler" beside the submit button. The screen holds the values and does the saving.
import type { FormEvent } from 'react';
import type { DefinitionModule } from '../../core/definition';
import { CorpsFormulaire } from '../formulaire/ChampFormulaire';
import type { Valeurs } from './fiche';

export function FormulaireModule(p: {
  definition: DefinitionModule;
  /** An existing record is being edited (else a new one is being entered). */
  modification: boolean;
  valeurs: Valeurs;
  erreurs: Record<string, string>;
  devise: string;
  /** Below 640 px the contextual bar replaces "Retour à la liste". */
  etroit: boolean;
  /** A save is under way. */
  occupe: boolean;
  /** Present outside training mode: the shell enters training on this module. */
  onEntrerFormation?: (() => void) | undefined;
  /** Stable across renders, so that unchanged fields are not drawn again. */
  onChange: (cle: string, valeur: unknown) => void;
  onEnregistrer: () => void;
  onQuitter: () => void;
}) {
  const { definition } = p;
  return (
    <form
      className="korvel-formulaire"
      noValidate
      onSubmit={(e: FormEvent) => {
        e.preventDefault();
        p.onEnregistrer();
      }}
    >
      <div className="korvel-module-tete korvel-tete-ligne">
        <h2 className="korvel-module-titre">{`${p.modification ? 'Modifier' : 'Enregistrer'} — ${definition.objetCentral}`}</h2>
        {!p.modification && p.onEntrerFormation && (
          <button type="button" className="korvel-bouton" onClick={p.onEntrerFormation}>
            S'entraîner sur ce formulaire
          </button>
        )}
        {!p.etroit && (
          <button type="button" className="korvel-bouton korvel-retour-liste" onClick={p.onQuitter}>
            Retour à la liste
          </button>
        )}
      </div>
      <CorpsFormulaire champs={definition.champs} valeurs={p.valeurs} erreurs={p.erreurs} devise={p.devise} onChange={p.onChange} />
      <div className="korvel-actions-formulaire">
        <button type="button" className="korvel-bouton" onClick={p.onQuitter}>
          Annuler
        </button>
        <button type="submit" className="korvel-bouton korvel-bouton-primaire" disabled={p.occupe}>
          {p.modification ? 'Mettre à jour' : 'Enregistrer'}
        </button>
      </div>
    </form>
  );
}

// The evaluation of one module: five framed questions of three radio options each.
import { forwardRef } from 'react';
import type { DefinitionModule } from '../core/definition';
import type { Reponses } from './progression';
import { NOMBRE_QUESTIONS, questionsEvaluation } from './questions';

export const FormulaireEvaluation = forwardRef<
  HTMLFormElement,
  {
    module: DefinitionModule;
    reponses: Reponses;
    onRepondre(questionId: string, index: number): void;
    onAnnuler(): void;
    onCorriger(): void;
  }
>(function FormulaireEvaluation(p, ref) {
  const questions = questionsEvaluation(p.module);
  return (
    <form
      ref={ref}
      className="korvel-formation-evaluation"
      aria-label={`Évaluation — ${p.module.nom}`}
      onSubmit={(e) => {
        e.preventDefault();
        p.onCorriger();
      }}
    >
      <h3>{`Évaluation vérifiée — ${p.module.nom} (notée sur 20)`}</h3>
      {questions.map((q, i) => (
        <fieldset key={q.id}>
          <legend>{`Question ${i + 1}/${NOMBRE_QUESTIONS} — ${q.enonce}`}</legend>
          {q.options.map((option, k) => (
            <label key={k} className="korvel-formation-option">
              <input type="radio" name={`${p.module.id}-${q.id}`} checked={p.reponses[q.id] === k} onChange={() => p.onRepondre(q.id, k)} />
              <span>{option}</span>
            </label>
          ))}
        </fieldset>
      ))}
      <div className="korvel-actions">
        <button type="button" className="korvel-bouton" onClick={p.onAnnuler}>
          Annuler
        </button>
        <button type="submit" className="korvel-bouton korvel-bouton-primaire">
          Corriger et noter (/20)
        </button>
      </div>
    </form>
  );
});

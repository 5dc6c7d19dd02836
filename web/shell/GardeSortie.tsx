// The leave guard's question, asked when a navigation would drop a form with unsaved input.
import { Dialogue } from '../ui/Dialogue';

export function GardeSortie({ continuer, quitter }: { continuer: () => void; quitter: () => void }) {
  return (
    <Dialogue
      nom="Quitter le formulaire en cours"
      titre="Modifications non enregistrées"
      onFermer={continuer}
      actions={
        <>
          <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={continuer}>
            Continuer la saisie
          </button>
          <button type="button" className="korvel-bouton korvel-bouton-destructif" onClick={quitter}>
            Quitter sans enregistrer
          </button>
        </>
      }
    >
      <p>Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce formulaire ou quitter sans enregistrer ?</p>
    </Dialogue>
  );
}

// Asks before a payment waiting to be checked is deleted (an in-page dialog, never the browser's).
import { Dialogue } from '../../ui/Dialogue';

export function DialogueSuppression(p: { description: string; occupe: boolean; onConfirmer: () => void; onFermer: () => void }) {
  return (
    <Dialogue
      titre="Supprimer l'encaissement"
      onFermer={p.onFermer}
      actions={
        <>
          <button type="button" className="korvel-bouton" disabled={p.occupe} onClick={p.onFermer}>
            Retour
          </button>
          <button type="button" className="korvel-bouton korvel-bouton-destructif" disabled={p.occupe} onClick={p.onConfirmer}>
            Supprimer
          </button>
        </>
      }
    >
      <p>{p.description}</p>
    </Dialogue>
  );
}

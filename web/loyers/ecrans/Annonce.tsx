// The sentence the last write of the rent screen left, with a button that dismisses it.
import { useAnnonce } from './annonce';

export function Annonce() {
  const [message, effacer] = useAnnonce();
  return (
    <div role="status" className="korvel-loyers-annonce-zone">
      {message && (
        <div className="korvel-info korvel-message">
          <span>{message}</span>
          <button type="button" className="korvel-bouton korvel-bouton-petit" onClick={effacer}>
            Fermer
          </button>
        </div>
      )}
    </div>
  );
}

// The sentence the last write of the rent screen left on the view shown, with a button that dismisses it.
import { useAnnonce } from './annonce';

export function Annonce({ vue }: { vue: string }) {
  const [message, effacer] = useAnnonce(vue);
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

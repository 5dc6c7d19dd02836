// The two confirmations of a module screen, both in the shared modal dialog: leaving a form with
// unsaved changes, and deleting records for good.
import { Dialogue } from '../../ui/Dialogue';
import type { Suppression } from './etat-ecran';

export function DialogueNonEnregistre(p: { onContinuer: () => void; onAbandonner: () => void; onEnregistrer: () => void }) {
  return (
    <Dialogue titre="Modifications non enregistrées" nom="Modifications non enregistrées" onFermer={p.onContinuer}>
      <p>Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos modifications ?</p>
      <div className="korvel-dialogue-actions">
        <button type="button" className="korvel-bouton" data-focus-initial onClick={p.onContinuer}>
          Continuer la saisie
        </button>
        <button type="button" className="korvel-bouton korvel-bouton-destructif" onClick={p.onAbandonner}>
          Abandonner
        </button>
        <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={p.onEnregistrer}>
          Enregistrer
        </button>
      </div>
    </Dialogue>
  );
}

/**
 * `occupe` holds the confirmation back while a deletion is under way. Training records are not
 * written to the journal, so in training mode the dialog says so instead.
 */
export function DialogueSuppression(p: { suppression: Suppression; occupe: boolean; formation?: boolean; onAnnuler: () => void; onConfirmer: () => void }) {
  return (
    <Dialogue titre="Confirmer la suppression" nom="Confirmer la suppression" onFermer={p.onAnnuler}>
      <p>
        Voulez-vous supprimer définitivement <strong>{p.suppression.libelle}</strong> ?{' '}
        {p.formation ? "Fiches d'entraînement : rien n'est inscrit au journal d'audit." : "Cette opération est enregistrée dans le journal d'audit SHA-256."}
      </p>
      <div className="korvel-dialogue-actions">
        <button type="button" className="korvel-bouton" data-focus-initial onClick={p.onAnnuler}>
          Annuler
        </button>
        <button type="button" className="korvel-bouton korvel-bouton-destructif" disabled={p.occupe} onClick={p.onConfirmer}>
          Confirmer la suppression
        </button>
      </div>
    </Dialogue>
  );
}

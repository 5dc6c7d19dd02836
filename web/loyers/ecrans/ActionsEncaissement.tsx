// The buttons of one payment in the list, by right and state: "Valider" (to check or flagged),
// "Annuler" (not cancelled yet) for those who manage rents; "Modifier" and "Supprimer" while it
// waits to be checked, for them or for its collector. Each names its payment for screen readers.
import type { ContexteEcriture } from './ecritures';
import { peutRetoucher } from './ecritures';
import type { LigneEncaissement } from './ordre-listes';

export type ActionEncaissement = 'valider' | 'annuler' | 'modifier' | 'supprimer';

export function ActionsEncaissement(p: { ligne: LigneEncaissement; contexte: ContexteEcriture; occupe: boolean; onAction: (a: ActionEncaissement) => void }) {
  const { encaissement: e } = p.ligne;
  const gere = p.contexte.permissions.peutGererLoyers;
  const nom = `${e.date_paiement}, ${e.montant} FCFA`;
  const boutons: [ActionEncaissement, string, boolean, string][] = [
    ['valider', 'Valider', gere && (e.etat === 'À vérifier' || e.etat === 'Doublon probable'), 'korvel-bouton-primaire'],
    ['annuler', 'Annuler', gere && e.etat !== 'Annulé', 'korvel-bouton-destructif'],
    ['modifier', 'Modifier', peutRetoucher(p.contexte, e), ''],
    ['supprimer', 'Supprimer', peutRetoucher(p.contexte, e), 'korvel-bouton-destructif'],
  ];
  const visibles = boutons.filter(([, , montre]) => montre);
  if (visibles.length === 0) return null;
  return (
    <div className="korvel-loyers-boutons">
      {visibles.map(([action, libelle, , classe]) => (
        <button
          key={action}
          type="button"
          className={`korvel-bouton korvel-bouton-petit ${classe}`}
          disabled={p.occupe}
          aria-label={`${libelle} l'encaissement du ${nom}`}
          onClick={() => p.onAction(action)}
        >
          {libelle}
        </button>
      ))}
    </div>
  );
}

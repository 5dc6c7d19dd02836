// The phone row action sheet: what the wide table's row buttons do, for one record, in a sheet that
// a press outside closes.
import type { Enregistrement } from '../../core/definition';
import { referenceAffichee } from '../../core/modele';
import { Dialogue } from '../../ui/Dialogue';

export function FeuilleActions(p: {
  enregistrement: Enregistrement;
  permissions: { peutEcrire: boolean; peutSupprimer: boolean };
  onFermer: () => void;
  onOuvrir: () => void;
  onModifier: () => void;
  onApercu: () => void;
  onImprimer: () => void;
  onSupprimer: () => void;
}) {
  return (
    <Dialogue titre={referenceAffichee(p.enregistrement)} onFermer={p.onFermer} fermerDehors className="korvel-feuille">
      <div className="korvel-feuille-haut">
        <button type="button" className="korvel-bouton" onClick={p.onFermer}>
          Retour
        </button>
        <button type="button" className="korvel-bouton" onClick={p.onFermer}>
          Fermer
        </button>
      </div>
      <div className="korvel-feuille-entrees">
        <button type="button" className="korvel-bouton" onClick={p.onOuvrir}>
          Ouvrir la fiche détaillée
        </button>
        {p.permissions.peutEcrire && (
          <button type="button" className="korvel-bouton" onClick={p.onModifier}>
            Modifier l'enregistrement
          </button>
        )}
        <button type="button" className="korvel-bouton" onClick={p.onApercu}>
          Consulter / PDF A4 interne
        </button>
        <button type="button" className="korvel-bouton" onClick={p.onImprimer}>
          Imprimer A4
        </button>
        {p.permissions.peutSupprimer && (
          <button type="button" className="korvel-bouton korvel-bouton-destructif" onClick={p.onSupprimer}>
            Supprimer
          </button>
        )}
      </div>
    </Dialogue>
  );
}

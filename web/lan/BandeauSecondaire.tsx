// The collaborator's banner over every screen: online or offline, who is connected, what waits in
// the offline queue, and the two buttons.
import { libelleRole } from '../security/roles';
import type { EtatSecondaire } from './session-secondaire';
import './lan.css';

export function BandeauSecondaire(p: { etat: EtatSecondaire; onSynchroniser: () => void; onDeconnecter: () => void }) {
  const { etat } = p;
  const attente = etat.file.length;
  return (
    <div className={`korvel-lan-bandeau${etat.enLigne ? '' : ' korvel-lan-bandeau-hors-ligne'}`} role="status" data-pas-imprimer>
      <span className="korvel-lan-bandeau-texte">
        {`${etat.enLigne ? 'Connecté au Wi-Fi équipe' : 'Hors ligne (brouillons locaux actifs)'} · ${etat.compte?.nom_complet ?? ''} (${libelleRole(etat.compte?.role)})`}
        {attente > 0 && <strong>{` · ${attente} opération(s) en attente`}</strong>}
        {etat.messageFile && <span className="korvel-lan-bandeau-note">{` — ${etat.messageFile}`}</span>}
      </span>
      <span className="korvel-lan-bandeau-boutons">
        <button type="button" className="korvel-bouton korvel-bouton-petit" onClick={p.onSynchroniser}>
          Synchroniser
        </button>
        <button type="button" className="korvel-bouton korvel-bouton-petit" onClick={p.onDeconnecter}>
          Déconnexion
        </button>
      </span>
    </div>
  );
}

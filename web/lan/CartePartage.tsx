// The LAN share card at the top of the team screen: the toggle with its badge, the team screen's
// message box, and while the share runs the devices connected with their revoke buttons. On a
// phone the device table turns into one card per device.
import { useEffect, useState, useSyncExternalStore, type ReactNode } from 'react';
import { libelleRole } from '../security/roles';
import { Icone } from '../ui/Icone';
import type { SessionLan } from './commandes';
import { abonnerPilote, basculerPartage, initialiserPilote, revoquerAppareil, statutLan } from './pilote';
import '../security/journal.css';
import './lan.css';

const abonnerStatut = (abonne: () => void) => abonnerPilote('statut', abonne);

function deuxChiffres(n: number): string {
  return String(n).padStart(2, '0');
}

/** Local time of the last request, hours, minutes and seconds. */
export function heureActivite(ms: unknown): string {
  if (typeof ms !== 'number' || !Number.isFinite(ms)) return '—';
  const d = new Date(ms);
  return `${deuxChiffres(d.getHours())}:${deuxChiffres(d.getMinutes())}:${deuxChiffres(d.getSeconds())}`;
}

function TableAppareils(p: { sessions: readonly SessionLan[]; occupe: boolean; onRevoquer: (s: SessionLan) => void }) {
  return (
    <div className="korvel-tableau-conteneur">
      <table className="korvel-tableau korvel-lan-appareils">
        <thead>
          <tr>
            <th>Collaborateur</th>
            <th>Rôle</th>
            <th>Appareil</th>
            <th className="korvel-centre">Dernière activité</th>
            <th className="korvel-centre">Action</th>
          </tr>
        </thead>
        <tbody>
          {p.sessions.map((s) => (
            <tr key={s.token}>
              <td data-libelle="Collaborateur">{`${String(s.nom_complet ?? '')} (${String(s.identifiant ?? '')})`}</td>
              <td data-libelle="Rôle">{libelleRole(s.role)}</td>
              <td data-libelle="Appareil">{String(s.device_label ?? '')}</td>
              <td data-libelle="Dernière activité" className="korvel-centre">
                {heureActivite(s.derniere_activite_ms ?? s.cree_le_ms)}
              </td>
              <td data-libelle="Action" className="korvel-centre">
                <button type="button" className="korvel-bouton korvel-bouton-destructif korvel-lan-revoquer" disabled={p.occupe} onClick={() => p.onRevoquer(s)}>
                  Révoquer cet appareil
                </button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export function CartePartage(p: { utilisateur: string; info: ReactNode; annoncer: (message: string) => void }) {
  const statut = useSyncExternalStore(abonnerStatut, statutLan);
  const [occupe, setOccupe] = useState(false);
  useEffect(() => void initialiserPilote(), []);

  const executer = async (travail: () => Promise<string>) => {
    setOccupe(true);
    try {
      p.annoncer(await travail());
    } finally {
      setOccupe(false);
    }
  };

  return (
    <section className="korvel-section korvel-lan-carte" aria-labelledby="korvel-lan-titre">
      <div className="korvel-lan-tete">
        <div className="korvel-lan-titres">
          <h2 id="korvel-lan-titre">Partage Wi-Fi local multi-appareils</h2>
          <p className="korvel-attenue">
            Transformez cet appareil maître en serveur Wi-Fi local (zéro cloud). Vos collaborateurs se connectent via leur navigateur ou QR Code sur le même
            réseau Wi-Fi.
          </p>
        </div>
        <div className="korvel-lan-commandes">
          <span className={`korvel-lan-badge${statut.actif ? ' korvel-lan-badge-actif' : ''}`}>
            {statut.actif ? `Actif · ${statut.url_base}` : 'Serveur Wi-Fi arrêté'}
          </span>
          <button
            type="button"
            className={`korvel-bouton ${statut.actif ? 'korvel-bouton-destructif' : 'korvel-bouton-primaire'}`}
            disabled={occupe}
            aria-busy={occupe}
            onClick={() => void executer(() => basculerPartage(p.utilisateur))}
          >
            <Icone nom="equipe" />
            {statut.actif ? 'Arrêter le partage Wi-Fi' : 'Activer le partage Wi-Fi local'}
          </button>
        </div>
      </div>
      {p.info}
      {statut.actif && (
        <div className="korvel-lan-appareils-bloc">
          <h3>{`Appareils secondaires connectés (${statut.sessions.length})`}</h3>
          {statut.sessions.length === 0 ? (
            <p className="korvel-attenue">
              Aucun collaborateur connecté pour le moment. Créez un collaborateur ci-dessous et partagez-lui son QR Code ou son lien d'invitation (15 min).
            </p>
          ) : (
            <TableAppareils sessions={statut.sessions} occupe={occupe} onRevoquer={(s) => void executer(() => revoquerAppareil(s, p.utilisateur))} />
          )}
        </div>
      )}
    </section>
  );
}

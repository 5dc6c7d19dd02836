// The accounts of the device with their first-access and status badges and the owner's actions.
// On a phone each row becomes a small card whose cells carry their column name.
import type { Compte } from '../../security/roles';
import { libelleRole } from '../../security/roles';
import '../../security/journal.css';

function Badge({ couleur, texte }: { couleur: 'vert' | 'orange' | 'rouge'; texte: string }) {
  return <span className={`korvel-equipe-badge korvel-equipe-badge-${couleur}`}>{texte}</span>;
}

export function TableComptes(p: {
  comptes: readonly Compte[];
  occupe: boolean;
  onInviter: (c: Compte) => void;
  onBasculer: (c: Compte) => void;
}) {
  return (
    <div className="korvel-tableau-conteneur korvel-equipe-comptes">
      <table className="korvel-tableau">
        <thead>
          <tr>
            <th>Identifiant</th>
            <th>Nom</th>
            <th>Rôle</th>
            <th>Premier accès</th>
            <th>Statut</th>
            <th>Actions</th>
          </tr>
        </thead>
        <tbody>
          {p.comptes.map((c) => {
            const proprietaire = c.role === 'proprietaire';
            return (
              <tr key={c.id}>
                <td data-libelle="Identifiant">{c.identifiant}</td>
                <td data-libelle="Nom">{c.nom_complet}</td>
                <td data-libelle="Rôle">{libelleRole(c.role)}</td>
                <td data-libelle="Premier accès">
                  {proprietaire ? '—' : c.premier_acces ? <Badge couleur="orange" texte="À personnaliser" /> : <Badge couleur="vert" texte="Personnalisé" />}
                </td>
                <td data-libelle="Statut">{c.actif ? <Badge couleur="vert" texte="Actif" /> : <Badge couleur="rouge" texte="Révoqué" />}</td>
                <td data-libelle="Actions">
                  <div className="korvel-equipe-actions-ligne">
                  {proprietaire ? (
                    'Maître'
                  ) : c.actif ? (
                    <>
                      <button type="button" className="korvel-bouton korvel-bouton-petit" disabled={p.occupe} onClick={() => p.onInviter(c)}>
                        Inviter (15 min)
                      </button>
                      <button type="button" className="korvel-bouton korvel-bouton-petit korvel-bouton-destructif" disabled={p.occupe} onClick={() => p.onBasculer(c)}>
                        Révoquer
                      </button>
                    </>
                  ) : (
                    <button type="button" className="korvel-bouton korvel-bouton-petit" disabled={p.occupe} onClick={() => p.onBasculer(c)}>
                      Réactiver
                    </button>
                  )}
                  </div>
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}

// The leases: a search over tenant, property and owner, a filter by state, and "Nouveau bail" for
// those who manage rents. A table on a wide screen, cards on a phone; a row opens the lease's page.
import { useMemo, useState } from 'react';
import { formaterMontant } from '../../core/montants';
import { ETATS_BAIL, type EtatBail } from '../bail-encaissement';
import { lignesBaux } from './ordre-listes';
import { OutilsCsvLoyers } from './OutilsCsvLoyers';
import { PastilleEtat } from './PastilleEtat';
import type { PropsVueLoyers } from './proprietes-loyers';

export function OngletBaux(p: PropsVueLoyers) {
  const [recherche, setRecherche] = useState('');
  const [etat, setEtat] = useState<EtatBail | ''>('');
  const lignes = useMemo(() => lignesBaux(p.donnees, recherche, etat), [p.donnees, recherche, etat]);
  const ouvrir = (id: string) => p.naviguer({ type: 'bail', id });
  const total = p.donnees.baux.length;

  return (
    <section className="korvel-loyers-vue" aria-labelledby="korvel-baux-titre">
      <div className="korvel-loyers-tete">
        <h2 id="korvel-baux-titre" className="korvel-loyers-titre">
          Baux <span className="korvel-loyers-compte">({lignes.length === total ? total : `${lignes.length} sur ${total}`})</span>
        </h2>
        <div className="korvel-loyers-actions-tete">
          <OutilsCsvLoyers vue={p} quoi="baux" listes={lignes.map((l) => l.bail)} />
          {p.proprietes.permissions.peutGererLoyers && (
            <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={() => p.naviguer({ type: 'formulaireBail', id: null })}>
              Nouveau bail
            </button>
          )}
        </div>
      </div>
      <div className="korvel-loyers-filtres">
        <label className="korvel-champ">
          <span>Rechercher</span>
          <input type="search" value={recherche} placeholder="Locataire, bien, propriétaire" onChange={(e) => setRecherche(e.target.value)} />
        </label>
        <label className="korvel-champ">
          <span>État</span>
          <select value={etat} onChange={(e) => setEtat(e.target.value as EtatBail | '')}>
            <option value="">Tous</option>
            {ETATS_BAIL.map((x) => (
              <option key={x} value={x}>
                {x}
              </option>
            ))}
          </select>
        </label>
      </div>
      {lignes.length === 0 ? (
        <p className="korvel-loyers-vide">{total === 0 ? 'Aucun bail enregistré.' : 'Aucun bail ne correspond à la recherche.'}</p>
      ) : p.proprietes.telephone ? (
        <ul className="korvel-loyers-cartes">
          {lignes.map((l) => (
            <li key={l.bail.id}>
              <button type="button" className="korvel-loyers-carte" onClick={() => ouvrir(l.bail.id)}>
                <span className="korvel-loyers-carte-tete">
                  <strong>{l.locataire || '—'}</strong>
                  <PastilleEtat etat={l.bail.etat} />
                </span>
                <span>{l.bien || '—'}</span>
                <span className="korvel-loyers-discret">Propriétaire : {l.proprietaire || '—'}</span>
                <span className="korvel-loyers-carte-pied">
                  <span>{formaterMontant(l.bail.loyer)} / mois</span>
                  {l.fin && <span className="korvel-loyers-discret">Fin : {l.fin}</span>}
                </span>
              </button>
            </li>
          ))}
        </ul>
      ) : (
        <div className="korvel-loyers-defilement">
          <table className="korvel-loyers-table">
            <thead>
              <tr>
                <th scope="col">Locataire</th>
                <th scope="col">Bien</th>
                <th scope="col">Propriétaire</th>
                <th scope="col" className="korvel-loyers-nombre">
                  Loyer mensuel
                </th>
                <th scope="col">État</th>
                <th scope="col">Fin</th>
              </tr>
            </thead>
            <tbody>
              {lignes.map((l) => (
                <tr key={l.bail.id} className="korvel-loyers-ligne-active" onClick={() => ouvrir(l.bail.id)}>
                  <td>
                    <button type="button" className="korvel-loyers-lien" onClick={(e) => (e.stopPropagation(), ouvrir(l.bail.id))}>
                      {l.locataire || '—'}
                    </button>
                  </td>
                  <td>{l.bien}</td>
                  <td>{l.proprietaire}</td>
                  <td className="korvel-loyers-nombre">{formaterMontant(l.bail.loyer)}</td>
                  <td>
                    <PastilleEtat etat={l.bail.etat} />
                  </td>
                  <td>{l.fin || '—'}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </section>
  );
}

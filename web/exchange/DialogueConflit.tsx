// The conflict dialog: the first pending conflict field by field, with the two ways out and
// "Reporter", which drops them all. It shows over any screen while conflicts wait.
import { useRef } from 'react';
import { useModal } from '../ui/Dialogue';
import { Icone } from '../ui/Icone';
import { badgeConflit, lignesConflit, nomModuleConflit, titreConflit, versionDe, type ChoixConflit, type Conflit } from './conflits';
import './echange.css';

export function DialogueConflit(p: {
  conflit: Conflit;
  restants: number;
  occupe: boolean;
  onReporter: () => void;
  onChoisir: (choix: ChoixConflit) => void;
}) {
  const boite = useRef<HTMLDivElement>(null);
  useModal(boite, () => !p.occupe && p.onReporter());
  const c = p.conflit;
  return (
    <div className="korvel-voile" data-pas-imprimer>
      <div ref={boite} className="korvel-dialogue korvel-dialogue-conflit" role="dialog" aria-modal="true" aria-label="Résolution de conflit de synchronisation">
        <div className="korvel-conflit-tete">
          <h2 className="korvel-dialogue-titre">{titreConflit(p.restants)}</h2>
          <button type="button" className="korvel-bouton korvel-bouton-petit" disabled={p.occupe} onClick={p.onReporter}>
            <Icone nom="fermer" taille={16} />
            Reporter
          </button>
        </div>
        <p className="korvel-conflit-meta">
          <span>
            Module : <strong>{nomModuleConflit(c.table)}</strong> · Fiche <code>{c.id.slice(0, 12)}</code>
          </span>
          <span className="korvel-badge-conflit">{badgeConflit(c.source)}</span>
        </p>
        <p>
          Cette fiche a été modifiée en parallèle sur deux appareils. Comparez les champs ci-dessous et choisissez la version à conserver : aucune donnée
          n'est écrasée silencieusement.
        </p>
        <div className="korvel-conflit-table">
          <table>
            <thead>
              <tr>
                <th scope="col">Champ</th>
                <th scope="col">Ma version locale (v{versionDe(c.local)})</th>
                <th scope="col">Version distante / Maître (v{versionDe(c.distant)})</th>
              </tr>
            </thead>
            <tbody>
              {lignesConflit(c).map((l) => (
                <tr key={l.cle} className={l.differe ? 'korvel-conflit-different' : undefined}>
                  <th scope="row">{l.libelle}</th>
                  <td>{l.local}</td>
                  <td>{l.distant}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        <div className="korvel-dialogue-actions">
          <button type="button" className="korvel-bouton" disabled={p.occupe} onClick={() => p.onChoisir('distant')}>
            <Icone nom="importer" />
            Prendre la version distante
          </button>
          <button type="button" className="korvel-bouton korvel-bouton-primaire" disabled={p.occupe} aria-busy={p.occupe} onClick={() => p.onChoisir('local')}>
            <Icone nom="check" />
            Garder ma version locale
          </button>
        </div>
      </div>
    </div>
  );
}

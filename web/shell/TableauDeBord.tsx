// The dashboard: the organisation, the session, the indicators, the rent cards and one button per
// module. The rent cards come in a script of their own (with the rent rules behind them), loaded
// once the dashboard is on screen, so that the start-up script stays as small as it was.
import { lazy, Suspense, useState } from 'react';
import { CATALOGUE } from '../core/catalogue';
import { chargerExemples } from '../core/exemples';
import { messageErreur } from '../core/natif';
import { paysParCode } from '../core/pays';
import { libelleRole } from '../security/roles';
import { totalComptes } from './comptages';
import type { ContexteEcran } from './contexte';
import { Icone } from '../ui/Icone';
import './tableau-de-bord.css';

const CartesLoyers = lazy(() => import('../loyers/ecrans/CartesLoyers').then((m) => ({ default: m.CartesLoyers })));

export function TableauDeBord({ contexte: c }: { contexte: ContexteEcran }) {
  const [occupe, setOccupe] = useState(false);
  const [message, setMessage] = useState('');
  const total = totalComptes(c.comptages);
  // Until the first count arrives the total is unknown, not zero.
  const comptesConnus = Object.keys(c.comptages).length > 0;
  const pays = paysParCode(c.structure.paysCode);
  const session = `${c.compte.nom_complet} (${libelleRole(c.compte.role)})`;

  const charger = async () => {
    setOccupe(true);
    setMessage('');
    try {
      await chargerExemples(c.compte.identifiant);
    } catch (erreur) {
      setMessage(`Chargement des exemples impossible : ${messageErreur(erreur)}`);
    } finally {
      setOccupe(false);
      c.donneesModifiees();
    }
  };

  return (
    <div className="korvel-tableau-de-bord">
      <h1 className="korvel-titre-accueil">{`Tableau de bord — ${c.structure.nomOrganisme}`}</h1>
      <p className="korvel-ligne-session korvel-large-seulement">{`${pays.nom} · ${c.structure.devise} · Session : ${session}`}</p>
      <p className="korvel-puces korvel-telephone-seulement">
        <span className="korvel-puce">{`${pays.nom} · ${c.structure.devise}`}</span>
        <span className="korvel-puce">{session}</span>
      </p>
      <div className="korvel-actions">
        {comptesConnus && total === 0 && !c.secondaire && c.permissions.peutEcrire && (
          <button type="button" className="korvel-bouton korvel-bouton-primaire" disabled={occupe} aria-busy={occupe} onClick={() => void charger()}>
            <Icone nom="ajouter" />
            Charger des exemples (5 modules)
          </button>
        )}
        <button type="button" className="korvel-bouton" onClick={() => c.ouvrirEcran('aide')}>
          <Icone nom="aide" />
          Guide interactif
        </button>
      </div>
      {message && (
        <p className="korvel-erreur" role="alert">
          {message}
        </p>
      )}
      <div className="korvel-indicateurs">
        <div className="korvel-indicateur">
          <span>Total enregistrements</span>
          <strong>{total}</strong>
        </div>
        <div className="korvel-indicateur">
          <span>Modules intégrés</span>
          <strong>{CATALOGUE.length}</strong>
        </div>
        {c.secondaire && (
          <div className={`korvel-indicateur korvel-indicateur-etat${c.wifiEnLigne ? '' : ' korvel-indicateur-hors-ligne'}`}>
            <span>Mode collaborateur</span>
            <strong>{c.wifiEnLigne ? 'Wi-Fi synchronisé' : 'Hors ligne'}</strong>
          </div>
        )}
      </div>
      <Suspense fallback={null}>
        <CartesLoyers
          formation={c.formation}
          secondaire={c.donneesSecondaire}
          delaiGrace={c.structure.delaiGraceLoyers}
          actualisation={c.comptages}
          ouvrir={() => c.ouvrirEcran('loyers')}
        />
      </Suspense>
      <h2 className="korvel-sous-titre">Accès rapide aux cinq modules</h2>
      <div className="korvel-acces-rapide">
        {CATALOGUE.map((d) => (
          <button key={d.id} type="button" className="korvel-acces" onClick={() => c.ouvrirModule(d.id)}>
            <Icone nom={d.icone} taille={24} />
            <span className="korvel-large-seulement">{d.nom}</span>
            <span className="korvel-telephone-seulement">{d.nomCourt ?? d.nom}</span>
            <span className="korvel-badge">{c.comptages[d.id] ?? 0}</span>
          </button>
        ))}
      </div>
    </div>
  );
}

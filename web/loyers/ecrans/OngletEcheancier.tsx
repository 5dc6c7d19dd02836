// The Échéancier of a month: one row per lease with something due that month (tenant, property,
// due, paid, left, state), the totals of the rows shown, filters by owner and by state, and
// "Encaisser" on a row. A table on wide screens, cards on a phone; long months are drawn a slice
// at a time.
import { useId, useMemo, useState } from 'react';
import { formaterMontant } from '../../core/montants';
import { libelleReference } from '../../core/references';
import { ETATS_ECHEANCE, type EtatEcheance } from '../bail-encaissement';
import { echeancierDuMois, filtrerLignes, totaliser, type LigneEcheancier, type Totaux } from '../echeancier';
import { moisDuJour, type Mois } from '../jours';
import { TABLE_BIENS, TABLE_CLIENTS } from './donnees';
import { classeEtat, indexDesDonnees, proprietairesDesBaux, trierLignes } from './calculs-affichage';
import { ChoixMois } from './ChoixMois';
import { ChoixProprietaire } from './ChoixProprietaire';
import { Figures } from './Figures';
import { SuiteListe } from './SuiteListe';
import { useTranche } from './useTranche';
import type { PropsVueLoyers } from './proprietes-loyers';
import './lectures.css';

export function OngletEcheancier({ proprietes: p, donnees, aujourdhui, naviguer }: PropsVueLoyers) {
  const [mois, setMois] = useState<Mois>(() => moisDuJour(aujourdhui));
  const [proprietaire, setProprietaire] = useState('');
  const [etat, setEtat] = useState<EtatEcheance | ''>('');
  const idEtat = useId();
  const index = indexDesDonnees(donnees);
  const { delaiGrace } = p;
  const echeancier = useMemo(() => echeancierDuMois(donnees.baux, index, mois, aujourdhui, { delaiGrace }), [donnees.baux, index, mois, aujourdhui, delaiGrace]);
  const proprietaires = useMemo(() => proprietairesDesBaux(donnees.baux, donnees.clients), [donnees.baux, donnees.clients]);
  const libelles = useMemo(() => {
    const locataires = new Map<string, string>();
    const biens = new Map<string, string>();
    return {
      locataire: (id: string) => locataires.get(id) ?? locataires.set(id, libelleReference(TABLE_CLIENTS, id, donnees.clients)).get(id)!,
      bien: (id: string) => biens.get(id) ?? biens.set(id, libelleReference(TABLE_BIENS, id, donnees.biens)).get(id)!,
    };
  }, [donnees.clients, donnees.biens]);
  const lignes = useMemo(
    () => trierLignes(filtrerLignes(echeancier.lignes, { ...(proprietaire ? { proprietaire } : {}), ...(etat ? { etat } : {}) }), libelles.locataire),
    [echeancier, proprietaire, etat, libelles],
  );
  const totaux = useMemo(() => totaliser(lignes), [lignes]);
  const { montres, sentinelle, suite } = useTranche(lignes.length, `${mois.annee}-${mois.mois}|${proprietaire}|${etat}|${donnees.baux.length}`, p.telephone);
  const visibles = lignes.slice(0, montres);
  const encaisser = p.permissions.peutEncaisser ? (bail: string) => naviguer({ type: 'formulaireEncaissement', id: null, bail }) : null;
  const ouvrir = (id: string) => naviguer({ type: 'bail', id });

  return (
    <section className="korvel-loyers-vue" aria-labelledby="korvel-echeancier-titre">
      <h2 id="korvel-echeancier-titre" className="korvel-loyers-titre">
        Échéancier du mois
      </h2>
      <div className="korvel-loyers-filtres">
        <ChoixMois mois={mois} changer={setMois} />
        <ChoixProprietaire valeur={proprietaire} options={proprietaires} changer={setProprietaire} />
        <div className="korvel-champ">
          <label htmlFor={idEtat}>État</label>
          <select id={idEtat} value={etat} onChange={(e) => setEtat(e.target.value as EtatEcheance | '')}>
            <option value="">Tous les états</option>
            {ETATS_ECHEANCE.map((x) => (
              <option key={x} value={x}>
                {x}
              </option>
            ))}
          </select>
        </div>
      </div>
      <Figures
        classe="korvel-loyers-totaux"
        libelle="Totaux du mois"
        figures={[['Échéances', lignes.length], ...montants(totaux)]}
      />
      {lignes.length === 0 ? (
        <p className="korvel-loyers-vide">{donnees.baux.length === 0 ? 'Aucun bail enregistré.' : 'Aucune échéance ce mois-ci pour ces critères.'}</p>
      ) : p.telephone ? (
        <ul className="korvel-loyers-cartes" aria-label="Échéances du mois">
          {visibles.map((l) => (
            <CarteLigne key={l.bail.id} ligne={l} locataire={libelles.locataire(l.bail.locataire)} bien={libelles.bien(l.bail.bien)} ouvrir={ouvrir} encaisser={encaisser} />
          ))}
        </ul>
      ) : (
        <div className="korvel-loyers-defilement">
          <table className="korvel-loyers-table">
            <thead>
              <tr>
                <th scope="col">Locataire</th>
                <th scope="col">Bien</th>
                <th scope="col">Échéance</th>
                <th scope="col" className="korvel-nombre">
                  Dû
                </th>
                <th scope="col" className="korvel-nombre">
                  Payé
                </th>
                <th scope="col" className="korvel-nombre">
                  Reste
                </th>
                <th scope="col">État</th>
                {encaisser && (
                  <th scope="col">
                    <span className="korvel-loyers-cache">Actions</span>
                  </th>
                )}
              </tr>
            </thead>
            <tbody>
              {visibles.map((l) => (
                <RangeeLigne key={l.bail.id} ligne={l} locataire={libelles.locataire(l.bail.locataire)} bien={libelles.bien(l.bail.bien)} ouvrir={ouvrir} encaisser={encaisser} />
              ))}
            </tbody>
          </table>
        </div>
      )}
      <SuiteListe reste={lignes.length - visibles.length} sentinelle={sentinelle} suite={suite} />
    </section>
  );
}

interface PropsLigne {
  ligne: LigneEcheancier;
  locataire: string;
  bien: string;
  ouvrir(bail: string): void;
  encaisser: ((bail: string) => void) | null;
}

const montants = (t: Totaux) => [['Dû', formaterMontant(t.du)], ['Payé', formaterMontant(t.paye)], ['Reste', formaterMontant(t.reste)]] as const;

const dates = (l: LigneEcheancier) => l.echeances.map((e) => e.date_echeance).join(', ');

function RangeeLigne({ ligne: l, locataire, bien, ouvrir, encaisser }: PropsLigne) {
  return (
    <tr>
      <td>
        <button type="button" className="korvel-loyers-lien" onClick={() => ouvrir(l.bail.id)}>
          {locataire}
        </button>
      </td>
      <td>{bien}</td>
      <td>{dates(l)}</td>
      <td className="korvel-nombre">{formaterMontant(l.du)}</td>
      <td className="korvel-nombre">{formaterMontant(l.paye)}</td>
      <td className="korvel-nombre">{formaterMontant(l.reste)}</td>
      <td>
        <span className={classeEtat(l.etat)}>{l.etat}</span>
      </td>
      {encaisser && (
        <td>
          <button type="button" className="korvel-bouton korvel-bouton-petit" aria-label={`Encaisser — ${locataire}`} onClick={() => encaisser(l.bail.id)}>
            Encaisser
          </button>
        </td>
      )}
    </tr>
  );
}

function CarteLigne({ ligne: l, locataire, bien, ouvrir, encaisser }: PropsLigne) {
  return (
    <li className="korvel-loyers-carte">
      <div className="korvel-loyers-carte-tete">
        <button type="button" className="korvel-loyers-lien" onClick={() => ouvrir(l.bail.id)}>
          {locataire}
        </button>
        <span className={classeEtat(l.etat)}>{l.etat}</span>
      </div>
      <p className="korvel-loyers-carte-detail">{`${bien} · échéance ${dates(l)}`}</p>
      <Figures classe="korvel-loyers-montants" figures={montants(l)} />
      {encaisser && (
        <button type="button" className="korvel-bouton korvel-bouton-petit korvel-bouton-large" aria-label={`Encaisser — ${locataire}`} onClick={() => encaisser(l.bail.id)}>
          Encaisser
        </button>
      )}
    </li>
  );
}

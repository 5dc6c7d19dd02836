// The dashboard's rent cards: "Encaissé ce mois", "Taux de recouvrement", "Impayés" by age and
// "Baux se terminant sous 60 jours", then the charts of the rent cycle. Loaded by the dashboard in a script of its own, so that the
// start-up script does not carry the rent rules; drawn only once at least one lease exists. A card
// opens the rent screen.
import { useEffect, useMemo, useRef, useState } from 'react';
import { aujourdhui } from '../../core/dates';
import type { Enregistrement } from '../../core/definition';
import { lireEnregistrements } from '../../core/lecture';
import { MAGASIN_OPERATIONS_PROPRIETAIRES } from '../../core/magasins';
import { formaterMontant } from '../../core/montants';
import { libelleReference } from '../../core/references';
import { TRANCHES } from '../bail-encaissement';
import { tableauDeBord } from '../echeancier';
import { figuresGraphiques } from '../graphiques';
import type { OperationProprietaire } from '../operations-proprietaires';
import { validerOperation } from '../validation';
import { jourDe, moisDuJour } from '../jours';
import { TABLE_CLIENTS } from './donnees';
import { indexDesDonnees, libelleMois, texteTaux } from './calculs-affichage';
import { GraphiquesLoyers } from './GraphiquesLoyers';
import type { ProprietesLoyers } from './proprietes-loyers';
import { useDonneesLoyers } from './useDonneesLoyers';
import './cartes-loyers.css';

export interface ProprietesCartesLoyers extends Pick<ProprietesLoyers, 'formation' | 'secondaire' | 'delaiGrace'> {
  /** Changes after any write the shell hears of: the stores are read again. */
  actualisation: unknown;
  ouvrir(): void;
}

/** The owners' operations of one mode that pass their checks (the deposits' returns and withholdings). */
function operationsLisibles(liste: readonly Enregistrement[] | undefined, formation: boolean): OperationProprietaire[] {
  return (liste ?? []).filter((e) => (e.est_formation === true) === formation && validerOperation(e).length === 0) as unknown as OperationProprietaire[];
}

/** The owners' operations, read with the rest: from the LAN copy on a collaborator's device. */
function useOperations(formation: boolean, secondaire: ProprietesCartesLoyers['secondaire'], actualisation: unknown): OperationProprietaire[] | null {
  const tables = secondaire && !formation ? secondaire.tables : null;
  const [locales, setLocales] = useState<OperationProprietaire[] | null>(null);
  useEffect(() => {
    if (tables) return;
    let actif = true;
    // A store that cannot be read leaves the deposits at zero rather than the charts away.
    lireEnregistrements(MAGASIN_OPERATIONS_PROPRIETAIRES).then(
      (liste) => actif && setLocales(operationsLisibles(liste, formation)),
      () => actif && setLocales([]),
    );
    return () => {
      actif = false;
    };
  }, [tables, formation, actualisation]);
  return useMemo(() => (tables ? operationsLisibles(tables[MAGASIN_OPERATIONS_PROPRIETAIRES], false) : locales), [tables, locales]);
}

export function CartesLoyers({ formation, secondaire, delaiGrace, actualisation, ouvrir }: ProprietesCartesLoyers) {
  const { donnees, recharger } = useDonneesLoyers({ formation, secondaire });
  // The first read is the hook's own; each later change of `actualisation` reads again.
  const lue = useRef(actualisation);
  useEffect(() => {
    if (lue.current === actualisation) return;
    lue.current = actualisation;
    void recharger();
  }, [actualisation, recharger]);
  const jour = useMemo(() => jourDe(aujourdhui()) ?? 0, []);
  const figures = useMemo(
    () => (donnees && donnees.baux.length > 0 ? tableauDeBord(donnees.baux, indexDesDonnees(donnees), jour, moisDuJour(jour), { delaiGrace }) : null),
    [donnees, jour, delaiGrace],
  );
  const operations = useOperations(formation, secondaire, actualisation);
  const graphiques = useMemo(
    () => (donnees && figures && operations ? figuresGraphiques({ baux: donnees.baux, index: indexDesDonnees(donnees), operations, biens: donnees.biens.keys() }, jour, figures.impayes) : null),
    [donnees, figures, operations, jour],
  );
  if (!donnees || !figures) return null;
  const fins = figures.baux_fin_proche;

  return (
    <>
      <section className="korvel-cartes-loyers" aria-labelledby="korvel-cartes-loyers-titre">
        <h2 id="korvel-cartes-loyers-titre" className="korvel-sous-titre">
          {`Loyers — ${libelleMois(moisDuJour(jour))}`}
        </h2>
        <div className="korvel-cartes-loyers-grille">
          <button type="button" className="korvel-carte-loyer" onClick={ouvrir}>
            <span className="korvel-carte-loyer-titre">Encaissé ce mois</span>
            <strong>{formaterMontant(figures.encaisse_mois)}</strong>
            <span className="korvel-carte-loyer-detail">{`Dû ce mois : ${formaterMontant(figures.du_mois)}`}</span>
          </button>
          <button type="button" className="korvel-carte-loyer" onClick={ouvrir}>
            <span className="korvel-carte-loyer-titre">Taux de recouvrement</span>
            <strong>{texteTaux(figures.taux_recouvrement)}</strong>
            <span className="korvel-carte-loyer-detail">Encaissé ÷ dû ce mois</span>
          </button>
          <button type="button" className="korvel-carte-loyer korvel-carte-loyer-impayes" onClick={ouvrir}>
            <span className="korvel-carte-loyer-titre">Impayés</span>
            <strong>{formaterMontant(figures.impayes.total)}</strong>
            <span className="korvel-carte-loyer-tranches">
              {TRANCHES.map((t) => (
                <span key={t.cle}>
                  <span>{t.libelle}</span>
                  <span>{formaterMontant(figures.impayes.tranches[t.cle])}</span>
                </span>
              ))}
            </span>
          </button>
          <button type="button" className="korvel-carte-loyer" onClick={ouvrir}>
            <span className="korvel-carte-loyer-titre">Baux se terminant sous 60 jours</span>
            <strong>{fins.length}</strong>
            {fins.slice(0, 3).map((f) => (
              <span key={f.bail.id} className="korvel-carte-loyer-detail">
                {`${libelleReference(TABLE_CLIENTS, f.bail.locataire, donnees.clients)} — ${f.fin}`}
              </span>
            ))}
            {fins.length > 3 && <span className="korvel-carte-loyer-detail">{`et ${fins.length - 3} de plus`}</span>}
          </button>
        </div>
      </section>
      {graphiques && <GraphiquesLoyers figures={graphiques} />}
    </>
  );
}

// A lease's page: its facts (references by label, "(supprimé)" when the record is gone), what was
// paid, its arrears by age and its credit, every due listed on the day with its state and the
// payments allocated to it, and all of its payments, each due and payment with its documents
// (notice, quittance, receipt). "Encaisser" opens a payment for this lease with what is left due;
// "Modifier" opens the lease's form.
import { useMemo } from 'react';
import { formaterMontant } from '../../core/montants';
import { TRANCHES } from '../bail-encaissement';
import { situationDuBail } from '../echeancier';
import { indexerEncaissements } from '../imputation';
import { texteDuJour } from '../jours';
import { DocumentsEcheance, DocumentsPaiement } from './DocumentsDuBail';
import { libelleBien, libelleClient, libelleDossier } from './libelles';
import { lignesEncaissements } from './ordre-listes';
import { PastilleEtat } from './PastilleEtat';
import type { PropsVueLoyers } from './proprietes-loyers';

export function PageBail(p: PropsVueLoyers & { id: string }) {
  const { donnees: d, proprietes } = p;
  const bail = d.baux.find((b) => b.id === p.id);
  const index = useMemo(() => indexerEncaissements(d.encaissements), [d.encaissements]);
  const situation = useMemo(
    () => (bail ? situationDuBail(bail, index.get(bail.id), p.aujourdhui, { delaiGrace: proprietes.delaiGrace }) : null),
    [bail, index, p.aujourdhui, proprietes.delaiGrace],
  );
  const paiements = useMemo(() => lignesEncaissements(d, p.id), [d, p.id]);
  // The lease's own documents, picked once: each due and payment looks for its own among them.
  const documents = useMemo(() => d.documents.filter((x) => x.bail === p.id), [d.documents, p.id]);
  if (!bail || !situation) return <p className="korvel-erreur">Ce bail n'existe plus.</p>;

  const parId = new Map(d.encaissements.map((e) => [e.id, e]));
  const faits: [string, string][] = [
    ['Locataire', libelleClient(d, bail.locataire)],
    ['Propriétaire', libelleClient(d, bail.proprietaire)],
    ['Bien', libelleBien(d, bail.bien)],
    ['Dossier de location', libelleDossier(d, bail.dossier) || '—'],
    ['Type de bail', bail.type_bail],
    ['Début', bail.date_debut],
    ['Fin', bail.date_fin || '—'],
    ['Sortie', bail.date_sortie || '—'],
    ['Fréquence', bail.frequence],
    ["Jour d'échéance", String(bail.jour_echeance)],
    ['Loyer mensuel', formaterMontant(bail.loyer)],
    ['Charges mensuelles', formaterMontant(bail.charges)],
    ['Révisions', bail.revisions.length === 0 ? 'Aucune' : bail.revisions.map((r) => `${formaterMontant(r.loyer)} dès le ${r.date_effet}`).join(' ; ')],
    ['Caution', `${bail.mois_caution} mois`],
    ['Avance', `${bail.mois_avance} mois`],
    ['Honoraires de gestion', `${String(bail.taux_honoraires).replace('.', ',')} %`],
  ];
  if (bail.notes) faits.push(['Notes', bail.notes]);

  return (
    <article className="korvel-loyers-vue korvel-loyers-page" aria-labelledby="korvel-page-bail-titre">
      <div className="korvel-loyers-tete">
        <div className="korvel-loyers-tete-texte">
          <h2 id="korvel-page-bail-titre" className="korvel-loyers-titre">
            Bail — {libelleClient(d, bail.locataire) || '—'}
          </h2>
          <p className="korvel-loyers-discret">{libelleBien(d, bail.bien)}</p>
        </div>
        <PastilleEtat etat={bail.etat} />
      </div>
      <div className="korvel-actions korvel-loyers-actions-page">
        {proprietes.permissions.peutEncaisser && (
          <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={() => p.naviguer({ type: 'formulaireEncaissement', id: null, bail: bail.id })}>
            Encaisser
          </button>
        )}
        {proprietes.permissions.peutGererLoyers && (
          <button type="button" className="korvel-bouton" onClick={() => p.naviguer({ type: 'formulaireBail', id: bail.id })}>
            Modifier
          </button>
        )}
        <button type="button" className="korvel-bouton" onClick={() => p.naviguer({ type: 'onglet', onglet: 'baux' })}>
          Retour aux baux
        </button>
      </div>

      <section className="korvel-loyers-chiffres" aria-label="Situation du bail">
        <div className="korvel-loyers-chiffre">
          <span>Versé (validé)</span>
          <strong data-chiffre="verse">{formaterMontant(situation.verse)}</strong>
        </div>
        <div className="korvel-loyers-chiffre">
          <span>Impayés</span>
          <strong data-chiffre="impayes">{formaterMontant(situation.impayes.total)}</strong>
        </div>
        <div className="korvel-loyers-chiffre">
          <span>Crédit d'avance</span>
          <strong data-chiffre="credit">{formaterMontant(situation.credit)}</strong>
        </div>
        {TRANCHES.map((t) => (
          <div key={t.cle} className="korvel-loyers-chiffre korvel-loyers-tranche">
            <span>{t.libelle}</span>
            <strong>{formaterMontant(situation.impayes.tranches[t.cle])}</strong>
          </div>
        ))}
      </section>

      <section aria-labelledby="korvel-echeances-titre">
        <h3 id="korvel-echeances-titre" className="korvel-loyers-sous-titre">
          Échéances
        </h3>
        {situation.echeances.length === 0 ? (
          <p className="korvel-loyers-vide">Aucune échéance à ce jour.</p>
        ) : (
          <ul className="korvel-loyers-echeances">
            {situation.echeances.map((e) => (
              <li key={e.rang} className="korvel-loyers-echeance">
                <div className="korvel-loyers-echeance-tete">
                  <strong>{e.date_echeance}</strong>
                  <PastilleEtat etat={e.etat} />
                </div>
                <p className="korvel-loyers-discret">
                  Période du {texteDuJour(e.debut)} au {texteDuJour(e.fin)}
                </p>
                <p className="korvel-loyers-montants">
                  <span>Dû {formaterMontant(e.montant)}</span>
                  <span>Payé {formaterMontant(e.paye)}</span>
                  {e.reste > 0 && <span>Reste {formaterMontant(e.reste)}</span>}
                </p>
                {e.imputations.length > 0 && (
                  <ul className="korvel-loyers-imputations" aria-label={`Paiements imputés à l'échéance du ${e.date_echeance}`}>
                    {e.imputations.map((i) => {
                      const x = parId.get(i.encaissement);
                      return (
                        <li key={i.encaissement}>
                          {formaterMontant(i.montant)} — payé le {x?.date_paiement ?? '—'} ({x?.mode ?? '—'})
                        </li>
                      );
                    })}
                  </ul>
                )}
                <DocumentsEcheance vue={p} bail={bail} documents={documents} echeance={e} />
              </li>
            ))}
          </ul>
        )}
      </section>

      <section aria-labelledby="korvel-paiements-bail-titre">
        <h3 id="korvel-paiements-bail-titre" className="korvel-loyers-sous-titre">
          Encaissements du bail
        </h3>
        {paiements.length === 0 ? (
          <p className="korvel-loyers-vide">Aucun encaissement.</p>
        ) : (
          <ul className="korvel-loyers-paiements">
            {paiements.map((l) => (
              <li key={l.encaissement.id}>
                <span>
                  {l.encaissement.date_paiement} · {formaterMontant(l.encaissement.montant)} · {l.encaissement.nature} · {l.encaissement.mode}
                </span>
                <PastilleEtat etat={l.etat} />
                <DocumentsPaiement vue={p} bail={bail} documents={documents} encaissement={l.encaissement} />
              </li>
            ))}
          </ul>
        )}
      </section>

      <section aria-labelledby="korvel-faits-titre">
        <h3 id="korvel-faits-titre" className="korvel-loyers-sous-titre">
          Conditions du bail
        </h3>
        <dl className="korvel-loyers-faits">
          {faits.map(([t, v]) => (
            <div key={t}>
              <dt>{t}</dt>
              <dd>{v}</dd>
            </div>
          ))}
        </dl>
      </section>
    </article>
  );
}

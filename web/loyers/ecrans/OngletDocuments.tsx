// Documents: the register of issued documents, newest first. "Vérifier un document" on top, the
// documents "À annuler" (their payment was cancelled) first when any, "Relances à faire" on the
// owner's computer, then the register filtered by kind, month, lease, owner, state and a search
// (a number's start or a tenant's name), drawn a slice at a time so that 50 000 documents open at
// once. On a collaborator's phone the register is read-only; verification works everywhere.
import { useId, useMemo, useState } from 'react';
import { SORTES_DOCUMENT, ETATS_DOCUMENT, type EtatDocument, type SorteDocument } from '../documents/document-emis';
import { indexerRegistre } from '../documents/registre';
import { proprietairesDesBaux } from './calculs-affichage';
import { CarteDocument } from './CarteDocument';
import { ChoixProprietaire } from './ChoixProprietaire';
import { DialogueVerification } from './DialogueVerification';
import { documentsRecentsDabord, FILTRES_VIDES, filtrerDocuments, moisDesDocuments, type FiltresRegistre } from './documents-loyers';
import { libelleDuBail } from './libelles';
import type { PropsVueLoyers } from './proprietes-loyers';
import { RelancesAFaire } from './RelancesAFaire';
import { SuiteListe } from './SuiteListe';
import { useTranche } from './useTranche';
import './lectures.css';
import './documents.css';

export function OngletDocuments(vue: PropsVueLoyers) {
  const { donnees: d, proprietes: p } = vue;
  const [filtres, setFiltres] = useState<FiltresRegistre>(FILTRES_VIDES);
  const [verification, setVerification] = useState(false);
  const ids = { sorte: useId(), mois: useId(), bail: useId(), etat: useId(), recherche: useId() };
  const index = useMemo(() => indexerRegistre(d.documents, p.structure.codeInstallation), [d.documents, p.structure.codeInstallation]);
  const recents = useMemo(() => documentsRecentsDabord(d.documents), [d.documents]);
  const aAnnuler = useMemo(() => recents.filter((x) => x.etat === 'À annuler'), [recents]);
  const mois = useMemo(() => moisDesDocuments(d.documents), [d.documents]);
  const proprietaires = useMemo(() => proprietairesDesBaux(d.baux, d.clients), [d.baux, d.clients]);
  const baux = useMemo(() => d.baux.map((b) => ({ id: b.id, libelle: libelleDuBail(d, b.id) })).sort((a, b) => a.libelle.localeCompare(b.libelle, 'fr')), [d]);
  const lignes = useMemo(() => filtrerDocuments(recents, index, filtres), [recents, index, filtres]);
  const { montres, sentinelle, suite } = useTranche(lignes.length, `${JSON.stringify(filtres)}|${d.documents.length}`, p.telephone);
  const changer = (champ: keyof FiltresRegistre, valeur: string) => setFiltres((f) => ({ ...f, [champ]: valeur }));

  return (
    <section className="korvel-loyers-vue" aria-labelledby="korvel-documents-titre">
      <div className="korvel-loyers-tete">
        <h2 id="korvel-documents-titre" className="korvel-loyers-titre">
          Registre des documents <span className="korvel-loyers-compte">({d.documents.length})</span>
        </h2>
        <div className="korvel-loyers-actions-tete">
          <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={() => setVerification(true)}>
            Vérifier un document
          </button>
        </div>
      </div>
      {p.secondaire && <p className="korvel-loyers-discret">Registre en lecture seule sur ce téléphone : les documents numérotés s'émettent et s'annulent sur l'ordinateur du propriétaire.</p>}
      {p.formation && <p className="korvel-loyers-discret">Mode formation : aucun document numéroté n'est émis.</p>}

      {aAnnuler.length > 0 && (
        <section className="korvel-documents-bloc korvel-documents-a-annuler" aria-labelledby="korvel-a-annuler-titre">
          <h3 id="korvel-a-annuler-titre" className="korvel-loyers-sous-titre">
            À annuler <span className="korvel-loyers-compte">({aAnnuler.length})</span>
          </h3>
          <p className="korvel-loyers-discret">Leur paiement a été annulé : annulez-les avec un motif, puis émettez-les à nouveau si besoin.</p>
          <ul className="korvel-loyers-cartes korvel-documents-liste">
            {aAnnuler.slice(0, 50).map((x) => (
              <CarteDocument key={x.id} document={x} vue={vue} />
            ))}
          </ul>
        </section>
      )}

      {!p.secondaire && <RelancesAFaire vue={vue} />}

      <section className="korvel-documents-bloc" aria-labelledby="korvel-registre-titre">
        <h3 id="korvel-registre-titre" className="korvel-loyers-sous-titre">
          Documents émis <span className="korvel-loyers-compte">({lignes.length})</span>
        </h3>
        <div className="korvel-loyers-filtres">
          <div className="korvel-champ">
            <label htmlFor={ids.recherche}>Rechercher</label>
            <input id={ids.recherche} type="search" value={filtres.recherche} placeholder="Numéro ou locataire" onChange={(e) => changer('recherche', e.target.value)} />
          </div>
          <div className="korvel-champ">
            <label htmlFor={ids.sorte}>Type</label>
            <select id={ids.sorte} value={filtres.sorte} onChange={(e) => changer('sorte', e.target.value as SorteDocument | '')}>
              <option value="">Tous les types</option>
              {SORTES_DOCUMENT.map((s) => (
                <option key={s.sorte} value={s.sorte}>
                  {s.libelle}
                </option>
              ))}
            </select>
          </div>
          <div className="korvel-champ">
            <label htmlFor={ids.mois}>Période</label>
            <select id={ids.mois} value={filtres.mois} onChange={(e) => changer('mois', e.target.value)}>
              <option value="">Toutes les périodes</option>
              {mois.map((m) => (
                <option key={m} value={m}>
                  {m}
                </option>
              ))}
            </select>
          </div>
          <div className="korvel-champ">
            <label htmlFor={ids.bail}>Bail</label>
            <select id={ids.bail} value={filtres.bail} onChange={(e) => changer('bail', e.target.value)}>
              <option value="">Tous les baux</option>
              {baux.map((b) => (
                <option key={b.id} value={b.id}>
                  {b.libelle}
                </option>
              ))}
            </select>
          </div>
          <ChoixProprietaire valeur={filtres.proprietaire} options={proprietaires} changer={(id) => changer('proprietaire', id)} />
          <div className="korvel-champ">
            <label htmlFor={ids.etat}>État</label>
            <select id={ids.etat} value={filtres.etat} onChange={(e) => changer('etat', e.target.value as EtatDocument | '')}>
              <option value="">Tous les états</option>
              {ETATS_DOCUMENT.map((x) => (
                <option key={x} value={x}>
                  {x}
                </option>
              ))}
            </select>
          </div>
        </div>
        {lignes.length === 0 ? (
          <p className="korvel-loyers-vide">{d.documents.length === 0 ? 'Aucun document émis.' : 'Aucun document ne correspond à ces filtres.'}</p>
        ) : (
          <ul className="korvel-loyers-cartes korvel-documents-liste">
            {lignes.slice(0, montres).map((x) => (
              <CarteDocument key={x.id} document={x} vue={vue} />
            ))}
          </ul>
        )}
        <SuiteListe reste={lignes.length - montres} sentinelle={sentinelle} suite={suite} />
      </section>
      {verification && <DialogueVerification index={index} onFermer={() => setVerification(false)} />}
    </section>
  );
}

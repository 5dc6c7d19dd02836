// Impayés: the agency's arrears by age on top, then each owner (their total, the sum of their
// tenants) with their tenants' arrears by age, biggest first; or one owner alone; and the
// "État des impayés" of what is shown as a PDF. A table on wide
// screens, cards on a phone; a long list is drawn a slice at a time.
import { useMemo, useState } from 'react';
import { formaterMontant } from '../../core/montants';
import { libelleReference } from '../../core/references';
import { TRANCHES, type Impayes } from '../bail-encaissement';
import { TABLE_CLIENTS } from './donnees';
import { impayesParProprietaire, indexDesDonnees, lignesImpayes, proprietairesDesBaux, type LigneImpayes } from './calculs-affichage';
import { annoncer } from './annonce';
import { ChoixProprietaire } from './ChoixProprietaire';
import { MESSAGES_DOCUMENTS, ouvrirPdfEtatImpayes } from './documents-loyers';
import { Figures } from './Figures';
import { SuiteListe } from './SuiteListe';
import { useTranche } from './useTranche';
import type { PropsVueLoyers } from './proprietes-loyers';
import './lectures.css';

export function OngletImpayes({ proprietes: p, donnees, aujourdhui, naviguer }: PropsVueLoyers) {
  const [proprietaire, setProprietaire] = useState('');
  const index = indexDesDonnees(donnees);
  const { total, groupes } = useMemo(
    () => impayesParProprietaire(donnees.baux, index, aujourdhui, proprietaire || undefined),
    [donnees.baux, index, aujourdhui, proprietaire],
  );
  const lignes = useMemo(() => lignesImpayes(groupes), [groupes]);
  const proprietaires = useMemo(() => proprietairesDesBaux(donnees.baux, donnees.clients), [donnees.baux, donnees.clients]);
  const { montres, sentinelle, suite } = useTranche(lignes.length, `${proprietaire}|${donnees.baux.length}`, p.telephone);
  const visibles = lignes.slice(0, montres);
  const nom = (id: string) => libelleReference(TABLE_CLIENTS, id, donnees.clients);
  const ouvrir = (bail: string) => naviguer({ type: 'bail', id: bail });
  const [pdf, setPdf] = useState(false);
  const etatPdf = async () => {
    setPdf(true);
    try {
      annoncer(await ouvrirPdfEtatImpayes(donnees, p.structure, proprietaire || undefined));
    } finally {
      setPdf(false);
    }
  };

  return (
    <section className="korvel-loyers-vue" aria-labelledby="korvel-impayes-titre">
      <h2 id="korvel-impayes-titre" className="korvel-loyers-titre">
        Impayés par ancienneté
      </h2>
      <div className="korvel-loyers-filtres">
        <ChoixProprietaire valeur={proprietaire} options={proprietaires} changer={setProprietaire} />
        <button type="button" className="korvel-bouton" disabled={pdf} aria-busy={pdf} onClick={() => void etatPdf()}>
          {pdf ? MESSAGES_DOCUMENTS.pdfEnCours : 'État des impayés (PDF)'}
        </button>
      </div>
      <Figures
        classe="korvel-loyers-totaux"
        libelle={proprietaire ? 'Impayés du propriétaire par ancienneté' : "Impayés de l'agence par ancienneté"}
        figures={[...tranches(total, formaterMontant), [proprietaire ? 'Total' : 'Total agence', formaterMontant(total.total), 'korvel-loyers-total']]}
      />
      {lignes.length === 0 ? (
        <p className="korvel-loyers-vide">{donnees.baux.length === 0 ? 'Aucun bail enregistré.' : 'Aucun impayé à ce jour.'}</p>
      ) : p.telephone ? (
        <div className="korvel-loyers-impayes-cartes">
          {visibles.map((l) => (l.type === 'proprietaire' ? <TeteCarte key={`p-${l.groupe.proprietaire}`} nom={nom(l.groupe.proprietaire)} impayes={l.groupe.impayes} /> : <CarteLocataire key={cle(l)} ligne={l} nom={nom(l.ligne.locataire)} ouvrir={ouvrir} />))}
        </div>
      ) : (
        <div className="korvel-loyers-defilement">
          <table className="korvel-loyers-table korvel-loyers-table-impayes">
            <thead>
              <tr>
                <th scope="col">Locataire</th>
                {TRANCHES.map((t) => (
                  <th key={t.cle} scope="col" className="korvel-nombre">
                    {t.libelle}
                  </th>
                ))}
                <th scope="col" className="korvel-nombre">
                  Total
                </th>
              </tr>
            </thead>
            <tbody>
              {visibles.map((l) =>
                l.type === 'proprietaire' ? (
                  <tr key={`p-${l.groupe.proprietaire}`} className="korvel-loyers-groupe">
                    <th scope="rowgroup">{`Propriétaire : ${nom(l.groupe.proprietaire)}`}</th>
                    <Montants impayes={l.groupe.impayes} />
                  </tr>
                ) : (
                  <tr key={cle(l)}>
                    <td>
                      <Locataire ligne={l} nom={nom(l.ligne.locataire)} ouvrir={ouvrir} />
                    </td>
                    <Montants impayes={l.ligne.impayes} />
                  </tr>
                ),
              )}
            </tbody>
          </table>
        </div>
      )}
      <SuiteListe reste={lignes.length - visibles.length} sentinelle={sentinelle} suite={suite} />
    </section>
  );
}

const montantOuTiret = (m: number) => (m > 0 ? formaterMontant(m) : '—');

const tranches = (impayes: Impayes, texte: (m: number) => string) => TRANCHES.map((t) => [t.libelle, texte(impayes.tranches[t.cle])] as const);

type LigneLocataire = Extract<LigneImpayes, { type: 'locataire' }>;

const cle = (l: LigneLocataire) => `l-${l.proprietaire}-${l.ligne.locataire}`;

function Montants({ impayes }: { impayes: Impayes }) {
  return (
    <>
      {TRANCHES.map((t) => (
        <td key={t.cle} className="korvel-nombre">
          {montantOuTiret(impayes.tranches[t.cle])}
        </td>
      ))}
      <td className="korvel-nombre korvel-loyers-fort">{formaterMontant(impayes.total)}</td>
    </>
  );
}

/** The tenant's name opens their lease (the first one when they rent several from the owner). */
function Locataire({ ligne: l, nom, ouvrir }: { ligne: LigneLocataire; nom: string; ouvrir(bail: string): void }) {
  const baux = l.ligne.baux;
  return (
    <>
      <button type="button" className="korvel-loyers-lien" onClick={() => ouvrir(baux[0]!)}>
        {nom}
      </button>
      {baux.length > 1 && <span className="korvel-loyers-discret">{` (${baux.length} baux)`}</span>}
    </>
  );
}

function TeteCarte({ nom, impayes }: { nom: string; impayes: Impayes }) {
  return (
    <h3 className="korvel-loyers-proprietaire">
      <span>{nom}</span>
      <span className="korvel-loyers-fort">{formaterMontant(impayes.total)}</span>
    </h3>
  );
}

function CarteLocataire({ ligne: l, nom, ouvrir }: { ligne: LigneLocataire; nom: string; ouvrir(bail: string): void }) {
  return (
    <div className="korvel-loyers-carte">
      <div className="korvel-loyers-carte-tete">
        <span>
          <Locataire ligne={l} nom={nom} ouvrir={ouvrir} />
        </span>
        <strong>{formaterMontant(l.ligne.impayes.total)}</strong>
      </div>
      <Figures classe="korvel-loyers-montants korvel-loyers-montants-tranches" figures={tranches(l.ligne.impayes, montantOuTiret)} />
    </div>
  );
}

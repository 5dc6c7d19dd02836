// "Relances à faire": per late tenant the next step of the ladder (first reminder, second, formal
// notice) with "Émettre", which numbers the letter in the register; the letter then shows with its
// PDF and WhatsApp actions like any issued document.
import { useMemo, useState } from 'react';
import { formaterMontant } from '../../core/montants';
import { contenuRelance } from '../documents/contenu';
import type { DocumentEmis } from '../documents/document-emis';
import { relancesAFaire, type RelanceAFaire } from '../documents/relances';
import { annoncer } from './annonce';
import { CarteDocument } from './CarteDocument';
import { emettre, refusEmission, sourceDuBail } from './documents-loyers';
import { libelleBien, libelleClient } from './libelles';
import type { PropsVueLoyers } from './proprietes-loyers';

const ETAPES = { 1: 'Première relance', 2: 'Deuxième relance', 3: 'Mise en demeure' } as const;

export function RelancesAFaire({ vue }: { vue: PropsVueLoyers }) {
  const { donnees: d, proprietes: p } = vue;
  const s = p.structure;
  const relances = useMemo(
    () => relancesAFaire(d.baux, d.encaissements, d.documents, vue.aujourdhui, { delaiRelance1: s.delaiRelance1, delaiRelance2: s.delaiRelance2, delaiMiseEnDemeure: s.delaiMiseEnDemeure }, p.delaiGrace),
    [d.baux, d.encaissements, d.documents, vue.aujourdhui, s.delaiRelance1, s.delaiRelance2, s.delaiMiseEnDemeure, p.delaiGrace],
  );
  const [occupe, setOccupe] = useState('');
  const [emis, setEmis] = useState<DocumentEmis[]>([]);
  const refus = refusEmission(p);
  const peut = p.permissions.peutGererLoyers;

  const emettreRelance = async (r: RelanceAFaire) => {
    setOccupe(r.bail.id);
    try {
      const contenu = contenuRelance(sourceDuBail(d, r.bail, s), r.niveau);
      const resultat = contenu.ok ? await emettre(p, contenu.demande) : contenu;
      if (resultat.ok) {
        setEmis((liste) => [resultat.document, ...liste]);
        await vue.apresEcriture();
      }
      annoncer(resultat.message);
    } finally {
      setOccupe('');
    }
  };

  // Documents issued from this list, as the register holds them now (a WhatsApp note, a cancellation).
  const parId = new Map(d.documents.map((x) => [x.id, x]));
  const derniers = emis.map((x) => parId.get(x.id) ?? x);

  return (
    <section className="korvel-documents-bloc" aria-labelledby="korvel-relances-titre">
      <h3 id="korvel-relances-titre" className="korvel-loyers-sous-titre">
        Relances à faire <span className="korvel-loyers-compte">({relances.length})</span>
      </h3>
      {derniers.length > 0 && (
        <ul className="korvel-loyers-cartes korvel-documents-liste" aria-label="Relances émises">
          {derniers.map((x) => (
            <CarteDocument key={x.id} document={x} vue={vue} />
          ))}
        </ul>
      )}
      {relances.length === 0 ? (
        <p className="korvel-loyers-vide">Aucune relance à faire aujourd'hui.</p>
      ) : (
        <ul className="korvel-loyers-cartes korvel-documents-liste">
          {relances.map((r) => (
            <li key={r.bail.id} className="korvel-loyers-carte" data-bail={r.bail.id}>
              <span className="korvel-loyers-carte-tete">
                <strong>{libelleClient(d, r.bail.locataire)}</strong>
                <span className="korvel-pastille korvel-pastille-orange">{ETAPES[r.niveau]}</span>
              </span>
              <span className="korvel-loyers-discret">{libelleBien(d, r.bail.bien)}</span>
              <span>
                {formaterMontant(r.arrieres)} d'impayés · {r.joursRetard} jours de retard depuis le {r.plusAncienne.date_echeance}
              </span>
              {peut && !refus && (
                <div className="korvel-loyers-boutons">
                  <button
                    type="button"
                    className="korvel-bouton korvel-bouton-petit korvel-bouton-primaire"
                    disabled={occupe !== ''}
                    aria-label={`Émettre : ${ETAPES[r.niveau]} à ${libelleClient(d, r.bail.locataire)}`}
                    onClick={() => void emettreRelance(r)}
                  >
                    {occupe === r.bail.id ? 'Émission…' : 'Émettre'}
                  </button>
                </div>
              )}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

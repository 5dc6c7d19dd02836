// The documents of a lease's page. Per due: "Avis d'échéance" and "Quittance" (refused, with its
// reason written out, while the period is not fully paid). Per validated payment: "Reçu". A
// document already issued for the same due or payment and kind (not cancelled) is shown with its
// PDF and WhatsApp actions instead of being numbered again. On a collaborator's phone nothing is
// numbered: a payment it recorded gets a "Reçu provisoire", a PDF made on the phone and kept nowhere.
import { useState } from 'react';
import { aujourdhui } from '../../core/dates';
import type { EcheanceImputee } from '../bail-encaissement';
import { contenuAvis, contenuQuittance, contenuRecu, contenuRecuProvisoire, type ResultatContenu } from '../documents/contenu';
import { refusQuittance, type DocumentEmis, type SorteDocument } from '../documents/document-emis';
import { texteDuJour } from '../jours';
import { annoncer } from './annonce';
import { CarteDocument } from './CarteDocument';
import type { FicheBail, FicheEncaissement } from './donnees';
import { documentExistant, emettre, MESSAGES_DOCUMENTS, ouvrirPdfDocument, sourceDuBail } from './documents-loyers';
import type { PropsVueLoyers } from './proprietes-loyers';
import './documents.css';

/** Whether this view may ask for numbered documents (the training refusal comes when issuing). */
function peutEmettre(vue: PropsVueLoyers): boolean {
  return !vue.proprietes.secondaire && vue.proprietes.permissions.peutGererLoyers;
}

function useEmission(vue: PropsVueLoyers) {
  const [occupe, setOccupe] = useState('');
  const lancer = async (cle: string, contenu: () => ResultatContenu) => {
    setOccupe(cle);
    try {
      const c = contenu();
      const r = c.ok ? await emettre(vue.proprietes, c.demande) : c;
      if (r.ok) await vue.apresEcriture();
      annoncer(r.message);
    } finally {
      setOccupe('');
    }
  };
  return { occupe, lancer };
}

/** A kind of document for a due or a payment: the one issued, else the button that issues it. */
function DocumentOuBouton(p: {
  vue: PropsVueLoyers;
  sorte: SorteDocument;
  libelle: string;
  cible: { periode?: string; encaissement?: string };
  bail: FicheBail;
  documents: readonly DocumentEmis[];
  refus?: string | undefined;
  emission: ReturnType<typeof useEmission>;
  contenu: () => ResultatContenu;
}) {
  const existant = documentExistant(p.documents, { sorte: p.sorte, bail: p.bail.id, ...p.cible });
  if (existant) return <CarteDocument document={existant} vue={p.vue} />;
  if (!peutEmettre(p.vue)) return null;
  const cle = `${p.sorte}|${p.cible.periode ?? p.cible.encaissement ?? ''}`;
  return (
    <li className="korvel-documents-emission">
      <button
        type="button"
        className="korvel-bouton korvel-bouton-petit"
        disabled={p.refus !== undefined || p.emission.occupe !== ''}
        aria-describedby={p.refus ? `refus-${cle}` : undefined}
        onClick={() => void p.emission.lancer(cle, p.contenu)}
      >
        {p.emission.occupe === cle ? 'Émission…' : p.libelle}
      </button>
      {p.refus && (
        <p className="korvel-documents-refus" id={`refus-${cle}`}>
          {p.refus}
        </p>
      )}
    </li>
  );
}

export function DocumentsEcheance({ vue, bail, documents, echeance: e }: { vue: PropsVueLoyers; bail: FicheBail; documents: readonly DocumentEmis[]; echeance: EcheanceImputee }) {
  const emission = useEmission(vue);
  const source = () => sourceDuBail(vue.donnees, bail, vue.proprietes.structure);
  const periode = texteDuJour(e.debut);
  return (
    <ul className="korvel-loyers-cartes korvel-documents-liste" aria-label={`Documents de l'échéance du ${e.date_echeance}`}>
      <DocumentOuBouton vue={vue} sorte="avis" libelle="Avis d'échéance" cible={{ periode }} bail={bail} documents={documents} emission={emission} contenu={() => contenuAvis(source(), e.rang)} />
      <DocumentOuBouton vue={vue} sorte="quittance" libelle="Quittance" cible={{ periode }} bail={bail} documents={documents} refus={refusQuittance(e)} emission={emission} contenu={() => contenuQuittance(source(), e.rang)} />
    </ul>
  );
}

export function DocumentsPaiement({ vue, bail, documents, encaissement: x }: { vue: PropsVueLoyers; bail: FicheBail; documents: readonly DocumentEmis[]; encaissement: FicheEncaissement }) {
  const emission = useEmission(vue);
  const [occupe, setOccupe] = useState(false);
  const p = vue.proprietes;
  if (x.etat === 'Validé') {
    return (
      <ul className="korvel-loyers-cartes korvel-documents-liste" aria-label={`Documents de l'encaissement du ${x.date_paiement}`}>
        <DocumentOuBouton
          vue={vue}
          sorte="recu"
          libelle="Reçu"
          cible={{ encaissement: x.id }}
          bail={bail}
          documents={documents}
          emission={emission}
          contenu={() => contenuRecu(sourceDuBail(vue.donnees, bail, p.structure), x.id)}
        />
      </ul>
    );
  }
  // A phone's own payment, waiting for the office: a provisional receipt, made here, kept nowhere.
  if (p.secondaire && x.etat !== 'Annulé' && (x.encaisse_par ?? '') === p.utilisateur) {
    const provisoire = async () => {
      setOccupe(true);
      try {
        annoncer(await ouvrirPdfDocument(contenuRecuProvisoire(sourceDuBail(vue.donnees, bail, p.structure, aujourdhui()), x), p.structure));
      } finally {
        setOccupe(false);
      }
    };
    return (
      <div className="korvel-documents-emission">
        <button type="button" className="korvel-bouton korvel-bouton-petit" disabled={occupe} onClick={() => void provisoire()}>
          {occupe ? MESSAGES_DOCUMENTS.pdfEnCours : 'Reçu provisoire'}
        </button>
      </div>
    );
  }
  return null;
}

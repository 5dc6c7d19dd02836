// One issued document, in the register and on a lease's page: kind, number, tenant, period, amount,
// state and the note of a WhatsApp sending, with its actions: the PDF printed again identically
// from the frozen content, WhatsApp to the tenant, and "Annuler" with a reason on the owner's
// computer for those who manage rents. The PDF takes a moment: the button says so meanwhile.
import { useState } from 'react';
import { formaterMontant } from '../../core/montants';
import type { DocumentEmis } from '../documents/document-emis';
import { annulerDocument, libelleSorte } from '../documents/registre';
import { annoncer } from './annonce';
import { DialogueMotif } from './DialogueMotif';
import { envoyerParWhatsApp, messageDe, MESSAGES_DOCUMENTS, ouvrirPdfDocument, texteEnvoiWhatsApp } from './documents-loyers';
import { PastilleEtat } from './PastilleEtat';
import type { PropsVueLoyers } from './proprietes-loyers';

export function periodeDocument(d: Pick<DocumentEmis, 'contenu' | 'periode'>): string {
  return d.contenu?.periode?.debut ? `${d.contenu.periode.debut} – ${d.contenu.periode.fin}` : d.periode;
}

export function CarteDocument({ document: d, vue }: { document: DocumentEmis; vue: PropsVueLoyers }) {
  const p = vue.proprietes;
  const [occupe, setOccupe] = useState<'' | 'pdf' | 'whatsapp' | 'annuler'>('');
  const [dialogue, setDialogue] = useState<{ erreur: string } | null>(null);
  const envoi = texteEnvoiWhatsApp(d.envoye_whatsapp_le);
  const peutAnnuler = !p.secondaire && !p.formation && p.permissions.peutGererLoyers && d.etat !== 'Annulé';
  const nom = `${libelleSorte(d.sorte)} n° ${d.numero}`;

  const faire = async (quoi: 'pdf' | 'whatsapp', travail: () => Promise<string>, relire: boolean) => {
    setOccupe(quoi);
    try {
      const message = await travail();
      if (relire) await vue.apresEcriture();
      annoncer(message);
    } finally {
      setOccupe('');
    }
  };
  const annuler = async (motif: string) => {
    setOccupe('annuler');
    try {
      await annulerDocument(d.id, motif, p.utilisateur);
      setDialogue(null);
      await vue.apresEcriture();
      annoncer(MESSAGES_DOCUMENTS.annule);
    } catch (e) {
      setDialogue({ erreur: messageDe(e) });
    } finally {
      setOccupe('');
    }
  };

  return (
    <li className="korvel-loyers-carte korvel-document" data-etat={d.etat} data-numero={d.numero} aria-busy={occupe !== ''}>
      <span className="korvel-loyers-carte-tete">
        <strong>{libelleSorte(d.sorte)}</strong>
        <PastilleEtat etat={d.etat} />
      </span>
      <span className="korvel-document-numero">n° {d.numero}</span>
      <span>
        {d.contenu?.locataire?.nom ?? '—'} · {formaterMontant(d.montant)}
      </span>
      <span className="korvel-loyers-discret">Période {periodeDocument(d)} · émis le {d.contenu?.date_emission ?? '—'}</span>
      {d.motif_annulation && <span className="korvel-loyers-discret">Motif : {d.motif_annulation}</span>}
      {envoi && <span className="korvel-loyers-discret">{envoi}</span>}
      <div className="korvel-loyers-boutons">
        <button
          type="button"
          className="korvel-bouton korvel-bouton-petit"
          disabled={occupe !== ''}
          aria-label={`PDF : ${nom}`}
          onClick={() => void faire('pdf', () => ouvrirPdfDocument(d.contenu, p.structure, d.code), false)}
        >
          {occupe === 'pdf' ? 'PDF en cours…' : 'PDF'}
        </button>
        <button
          type="button"
          className="korvel-bouton korvel-bouton-petit"
          disabled={occupe !== '' || d.etat === 'Annulé'}
          aria-label={`WhatsApp : ${nom}`}
          onClick={() => void faire('whatsapp', () => envoyerParWhatsApp(d, p), !p.secondaire && !p.formation)}
        >
          WhatsApp
        </button>
        {peutAnnuler && (
          <button type="button" className="korvel-bouton korvel-bouton-petit korvel-bouton-destructif" disabled={occupe !== ''} aria-label={`Annuler : ${nom}`} onClick={() => setDialogue({ erreur: '' })}>
            Annuler
          </button>
        )}
      </div>
      {dialogue && (
        <DialogueMotif
          titre="Annuler le document"
          description={`${nom} — ${d.contenu?.locataire?.nom ?? ''}, ${formaterMontant(d.montant)}. Le numéro reste au registre et ne sera jamais réattribué.`}
          occupe={occupe === 'annuler'}
          erreur={dialogue.erreur}
          onFermer={() => setDialogue(null)}
          onConfirmer={(motif) => void annuler(motif)}
        />
      )}
    </li>
  );
}

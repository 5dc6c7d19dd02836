// The small dialog that cancels a payment: the reason is required and kept with the payment and in
// the journal. It blocks nothing else of the application (an in-page dialog, never the browser's).
import { useState } from 'react';
import { Dialogue } from '../../ui/Dialogue';
import { MESSAGES_LOYERS } from './ecritures';

export function DialogueMotif(p: { titre?: string; description: string; occupe: boolean; erreur: string; onConfirmer: (motif: string) => void; onFermer: () => void }) {
  const [motif, setMotif] = useState('');
  const [vide, setVide] = useState(false);
  const confirmer = () => {
    if (motif.trim() === '') setVide(true);
    else p.onConfirmer(motif);
  };
  const erreur = vide && motif.trim() === '' ? MESSAGES_LOYERS.motifObligatoire : p.erreur;
  return (
    <Dialogue
      titre={p.titre ?? "Annuler l'encaissement"}
      onFermer={p.onFermer}
      actions={
        <>
          <button type="button" className="korvel-bouton" disabled={p.occupe} onClick={p.onFermer}>
            Retour
          </button>
          <button type="button" className="korvel-bouton korvel-bouton-destructif" disabled={p.occupe} onClick={confirmer}>
            {p.occupe ? 'Annulation…' : "Confirmer l'annulation"}
          </button>
        </>
      }
    >
      <p>{p.description}</p>
      <label className="korvel-champ">
        <span>Motif de l'annulation *</span>
        <textarea
          data-focus-initial
          rows={3}
          value={motif}
          aria-invalid={erreur ? true : undefined}
          aria-describedby={erreur ? 'korvel-motif-erreur' : undefined}
          onChange={(e) => setMotif(e.target.value)}
        />
      </label>
      {erreur && (
        <p className="korvel-erreur" id="korvel-motif-erreur" role="alert">
          {erreur}
        </p>
      )}
    </Dialogue>
  );
}

// The title dialog: an HTML preview of the certificate or diploma and its download as a PDF.
import { useEffect, useState } from 'react';
import { messageErreur } from '../core/natif';
import { chargerGenerateurPdf } from '../documents/pdf';
import { Dialogue } from '../ui/Dialogue';
import { Icone } from '../ui/Icone';
import { ApercuTitre } from './ApercuTitre';
import { genererTitrePdf, type RequeteTitre } from './titre';
import './titre.css';

export function DialogueTitre(p: { requete: RequeteTitre; onFermer(): void; onMessage(message: string): void }) {
  const [occupe, setOccupe] = useState(false);
  // The generator and its fonts start loading while the preview is read, not at the click; a
  // failed load is tried again by the download itself.
  useEffect(() => {
    chargerGenerateurPdf().catch(() => undefined);
  }, []);
  const telecharger = async () => {
    setOccupe(true);
    try {
      const resultat = await genererTitrePdf(p.requete);
      p.onMessage(resultat.message || 'Titre PDF généré.');
      // The message is on the training screen's status card, behind this dialog.
      if (resultat.ok) p.onFermer();
    } catch (erreur) {
      p.onMessage(`Génération du titre PDF impossible : ${messageErreur(erreur)}`);
    } finally {
      setOccupe(false);
    }
  };
  return (
    <Dialogue
      nom="Titre officiel KORVEL"
      titre={p.requete.typeTitre === 'diplome' ? 'Diplôme officiel KORVEL' : 'Certificat de réussite KORVEL'}
      className="korvel-dialogue-titre-officiel"
      onFermer={p.onFermer}
      actions={
        <>
          <button type="button" className="korvel-bouton" onClick={p.onFermer}>
            Fermer
          </button>
          <button type="button" className="korvel-bouton korvel-bouton-primaire" disabled={occupe} aria-busy={occupe} onClick={() => void telecharger()}>
            <Icone nom="exporter" />
            {occupe ? 'Génération du PDF…' : 'Télécharger en PDF officiel'}
          </button>
        </>
      }
    >
      <ApercuTitre requete={p.requete} />
    </Dialogue>
  );
}

// The pass-phrase dialog of an encrypted backup, in export or restore mode. While the key is
// derived and the data encrypted or restored, the dialog shows that it is busy.
import { useEffect, useState, type FormEvent } from 'react';
import { ChampTexte } from '../ui/Champ';
import { Dialogue } from '../ui/Dialogue';
import { inscrireFermetureSauvegarde } from './fermetures';
import { LONGUEUR_MIN_PHRASE, MESSAGES_SAUVEGARDE } from './sauvegarde-chiffree';

export type ModeSauvegarde = 'export' | 'import';

export function DialogueSauvegarde(p: {
  mode: ModeSauvegarde;
  onAnnuler: () => void;
  /** Does the work; resolves when done (the caller closes), rejects with the dialog's error. */
  onValider: (phrase: string) => Promise<void>;
}) {
  const [phrase, setPhrase] = useState('');
  const [erreur, setErreur] = useState('');
  const [occupe, setOccupe] = useState(false);
  const exporter = p.mode === 'export';

  // The shell's back action closes the dialog, unless it is busy.
  useEffect(() => {
    inscrireFermetureSauvegarde(() => !occupe && p.onAnnuler());
    return () => inscrireFermetureSauvegarde(null);
  }, [occupe, p]);

  const valider = async (e: FormEvent) => {
    e.preventDefault();
    if (occupe) return;
    if (phrase.length < LONGUEUR_MIN_PHRASE) return setErreur(MESSAGES_SAUVEGARDE.phraseCourte);
    setOccupe(true);
    setErreur('');
    try {
      await p.onValider(phrase);
    } catch (err) {
      setErreur(err instanceof Error && err.message ? err.message : exporter ? MESSAGES_SAUVEGARDE.echec : MESSAGES_SAUVEGARDE.invalide);
      setOccupe(false);
    }
  };

  return (
    <Dialogue
      titre={exporter ? 'Exporter une sauvegarde chiffrée' : 'Restaurer une sauvegarde chiffrée'}
      nom="Sauvegarde chiffrée AES-256-GCM"
      className="korvel-dialogue-sauvegarde"
      onFermer={() => !occupe && p.onAnnuler()}
    >
      <form onSubmit={(e) => void valider(e)} aria-busy={occupe}>
        <p>Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette phrase secrète.</p>
        <ChampTexte
          libelle="Phrase secrète *"
          type="password"
          placeholder="6 caractères minimum"
          autoComplete={exporter ? 'new-password' : 'current-password'}
          data-focus-initial
          disabled={occupe}
          valeur={phrase}
          onChange={(t) => {
            setPhrase(t);
            setErreur('');
          }}
        />
        {erreur && (
          <p className="korvel-erreur" role="alert">
            {erreur}
          </p>
        )}
        {occupe && (
          <p className="korvel-sauvegarde-occupe" role="status">
            <span className="korvel-roue" aria-hidden="true" />
            {exporter ? 'Chiffrement en cours…' : 'Déchiffrement et restauration en cours…'}
          </p>
        )}
        <div className="korvel-dialogue-actions">
          <button type="button" className="korvel-bouton" disabled={occupe} onClick={p.onAnnuler}>
            Annuler
          </button>
          <button type="submit" className="korvel-bouton korvel-bouton-primaire" disabled={occupe} aria-busy={occupe}>
            {exporter ? 'Chiffrer et enregistrer' : 'Déchiffrer et restaurer'}
          </button>
        </div>
      </form>
    </Dialogue>
  );
}

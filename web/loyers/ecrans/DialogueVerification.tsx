// "Vérifier un document": a number and its code (or the QR code's text pasted whole in the number
// field) checked against the register, with its kind, tenant, period, amount and state, or the
// French reason it is not genuine. It reads the register's index and writes nothing.
import { useState } from 'react';
import { formaterMontant } from '../../core/montants';
import { Dialogue } from '../../ui/Dialogue';
import { verifierDocument, type IndexRegistre, type ResultatVerification } from '../documents/registre';
import { lireSaisieVerification } from './documents-loyers';

export function DialogueVerification({ index, onFermer }: { index: IndexRegistre; onFermer: () => void }) {
  const [numero, setNumero] = useState('');
  const [code, setCode] = useState('');
  const [resultat, setResultat] = useState<ResultatVerification | null>(null);
  const verifier = () => {
    const saisie = lireSaisieVerification(numero, code);
    if (saisie.numero !== numero) {
      setNumero(saisie.numero);
      setCode(saisie.code);
    }
    setResultat(verifierDocument(index, saisie.numero, saisie.code));
  };
  return (
    <Dialogue
      titre="Vérifier un document"
      onFermer={onFermer}
      actions={
        <>
          <button type="button" className="korvel-bouton" onClick={onFermer}>
            Fermer
          </button>
          <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={verifier}>
            Vérifier
          </button>
        </>
      }
    >
      <form
        className="korvel-verification"
        onSubmit={(e) => {
          e.preventDefault();
          verifier();
        }}
      >
        <label className="korvel-champ">
          <span>Numéro du document</span>
          <input data-focus-initial value={numero} autoComplete="off" spellCheck={false} placeholder="Q-KV-2026-0001" onChange={(e) => setNumero(e.target.value)} />
        </label>
        <label className="korvel-champ">
          <span>Code de vérification</span>
          <input value={code} autoComplete="off" spellCheck={false} onChange={(e) => setCode(e.target.value)} />
        </label>
        <button type="submit" hidden tabIndex={-1} aria-hidden="true" />
      </form>
      <div role="status" className="korvel-verification-resultat">
        {resultat &&
          (resultat.authentique ? (
            <div className={`korvel-info ${resultat.document.etat === 'Émis' ? '' : 'korvel-avertissement'}`} data-authentique="oui">
              <strong>Document authentique</strong>
              <dl className="korvel-loyers-faits">
                {(
                  [
                    ['Document', `${resultat.document.libelle} n° ${resultat.document.numero}`],
                    ['Locataire', resultat.document.locataire],
                    ['Période', resultat.document.periode],
                    ['Montant', formaterMontant(resultat.document.montant)],
                    ['État', resultat.document.etat],
                  ] as const
                ).map(([t, v]) => (
                  <div key={t}>
                    <dt>{t}</dt>
                    <dd>{v}</dd>
                  </div>
                ))}
              </dl>
              {resultat.document.etat !== 'Émis' && <p>{`Attention : ce document est « ${resultat.document.etat} ».`}</p>}
            </div>
          ) : (
            <p className="korvel-erreur" data-authentique="non">
              {resultat.message}
            </p>
          ))}
      </div>
    </Dialogue>
  );
}

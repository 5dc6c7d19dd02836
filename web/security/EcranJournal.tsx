// The audit journal: the 80 latest entries, newest first, and the chain check on demand.
import { useEffect, useState } from 'react';
import { messageErreur } from '../core/natif';
import { lireEntreesRecentes, verifier_journal, type EntreeJournal } from '../core/journal';
import './journal.css';

export function horodatageAffiche(horodatage: string): string {
  return String(horodatage).replace('T', ' ').slice(0, 19);
}

export function EcranJournal() {
  const [entrees, setEntrees] = useState<EntreeJournal[] | null>(null);
  const [info, setInfo] = useState('');
  const [occupe, setOccupe] = useState(false);

  useEffect(() => {
    let actif = true;
    lireEntreesRecentes(80).then(
      (liste) => actif && setEntrees(liste),
      (erreur) => actif && (setEntrees([]), setInfo(`Lecture du journal impossible : ${messageErreur(erreur)}`)),
    );
    return () => {
      actif = false;
    };
  }, []);

  const verifier = async () => {
    setOccupe(true);
    try {
      const r = await verifier_journal();
      setInfo(r.intact ? `Chaîne SHA-256 intacte (${r.total} entrées).` : `Anomalie détectée à l'index ${r.anomalieIndex}.`);
    } catch (erreur) {
      setInfo(`Vérification impossible : ${messageErreur(erreur)}`);
    } finally {
      setOccupe(false);
    }
  };

  return (
    <section className="korvel-section">
      <div className="korvel-section-tete">
        <h2>Journal d'audit chaîné (SHA-256)</h2>
        <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={verifier} disabled={occupe} aria-busy={occupe}>
          {occupe ? 'Vérification...' : "Vérifier l'intégrité SHA-256"}
        </button>
      </div>
      {info && (
        <p className="korvel-info" role="status">
          {info}
        </p>
      )}
      <div className="korvel-tableau-conteneur">
        <table className="korvel-tableau">
          <thead>
            <tr>
              <th>Horodatage UTC</th>
              <th>Utilisateur</th>
              <th>Action</th>
              <th>Cible</th>
              <th>Empreinte</th>
            </tr>
          </thead>
          <tbody>
            {(entrees ?? []).map((e) => (
              <tr key={e.id}>
                <td>{horodatageAffiche(e.horodatage)}</td>
                <td>{e.utilisateur}</td>
                <td>{e.action}</td>
                <td>{e.cible}</td>
                <td>
                  <code>{String(e.hash_courant).slice(0, 12)}</code>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}

// Export and import of synchronisation packages, with their information box: one small
// self-contained block, so that it can sit on whichever screen holds the team's exchanges.
import { useRef, useState, useSyncExternalStore, type ChangeEvent } from 'react';
import { Icone } from '../ui/Icone';
import { abonnerMessageSync, ajouterConflits, annoncerMessageSync, messageSync } from './conflits';
import { exporterPaquet, importerPaquet, MESSAGE_PAQUET_INVALIDE } from './paquets';
import './echange.css';

const abonner = (f: () => void) => abonnerMessageSync(() => f());

export function BoutonsPaquets(p: { utilisateur: string; apresImport: () => void }) {
  const message = useSyncExternalStore(abonner, messageSync);
  const [occupe, setOccupe] = useState(false);
  const fichier = useRef<HTMLInputElement>(null);

  const travailler = async (travail: () => Promise<string>, enCours: string) => {
    setOccupe(true);
    annoncerMessageSync(enCours);
    try {
      annoncerMessageSync(await travail());
    } finally {
      setOccupe(false);
    }
  };

  const exporter = () =>
    travailler(() => exporterPaquet().catch((e: unknown) => (e instanceof Error ? e.message : String(e))), 'Préparation du paquet de synchronisation…');

  const importer = async (e: ChangeEvent<HTMLInputElement>) => {
    const choisi = e.target.files?.[0];
    e.target.value = '';
    if (!choisi) return;
    await travailler(async () => {
      try {
        const r = await importerPaquet(await choisi.text(), p.utilisateur);
        ajouterConflits(r.conflits);
        return r.message;
      } catch (erreur) {
        // The refusal may name the record at fault after the plain sentence.
        return erreur instanceof Error && erreur.message.startsWith(MESSAGE_PAQUET_INVALIDE) ? erreur.message : MESSAGE_PAQUET_INVALIDE;
      } finally {
        p.apresImport();
      }
    }, 'Lecture du paquet de synchronisation…');
  };

  return (
    <div className="korvel-paquets" aria-busy={occupe}>
      {message && (
        <div className="korvel-info korvel-message" role="status">
          <span>{message}</span>
          <button type="button" className="korvel-bouton korvel-bouton-petit" onClick={() => annoncerMessageSync('')}>
            Fermer
          </button>
        </div>
      )}
      <div className="korvel-actions">
        <input ref={fichier} type="file" accept="application/json" hidden aria-label="Paquet de synchronisation" onChange={(e) => void importer(e)} />
        <button type="button" className="korvel-bouton" disabled={occupe} onClick={() => void exporter()}>
          <Icone nom="exporter" />
          Exporter paquet sync (.json)
        </button>
        <button type="button" className="korvel-bouton" disabled={occupe} onClick={() => fichier.current?.click()}>
          <Icone nom="importer" />
          Importer paquet sync (.json)
        </button>
      </div>
    </div>
  );
}

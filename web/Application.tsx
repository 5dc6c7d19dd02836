import { useEffect, useState } from 'react';
import { estDansHote, invoquer, messageErreur } from './core/natif';

type Etat =
  | { phase: 'chargement' }
  | { phase: 'hote'; serveur: string }
  | { phase: 'navigateur' };

interface StatutServeur {
  actif: boolean;
  ip: string;
  port: number;
}

async function detecterEnvironnement(): Promise<Etat> {
  if (!estDansHote()) return { phase: 'navigateur' };
  try {
    const statut = JSON.parse((await invoquer('etat_serveur_wifi', {})) ?? '{}') as StatutServeur;
    const texte = statut.actif ? `actif sur ${statut.ip}:${statut.port}` : `arrêté (port prévu ${statut.port})`;
    return { phase: 'hote', serveur: `Partage Wi-Fi : ${texte}.` };
  } catch (erreur) {
    return { phase: 'hote', serveur: `Partage Wi-Fi : état illisible (${messageErreur(erreur)}).` };
  }
}

export function Application() {
  const [etat, setEtat] = useState<Etat>({ phase: 'chargement' });

  useEffect(() => {
    let actif = true;
    void detecterEnvironnement().then((suivant) => {
      if (actif) setEtat(suivant);
    });
    return () => {
      actif = false;
    };
  }, []);

  if (etat.phase === 'chargement') {
    return <p className="korvel-chargement">Chargement de KORVEL Agence Immobilière Pro...</p>;
  }
  return (
    <main className="korvel-accueil-provisoire">
      <img className="korvel-logo" src="./favicon.svg" alt="" aria-hidden="true" width={96} height={96} />
      <h1>KORVEL Agence Immobilière Pro</h1>
      {etat.phase === 'hote' ? (
        <>
          <p data-testid="pont">Pont natif détecté : l'application de bureau est prête.</p>
          <p data-testid="serveur">{etat.serveur}</p>
        </>
      ) : (
        <p data-testid="pont">Pont natif absent : l'application fonctionne comme une page web.</p>
      )}
    </main>
  );
}

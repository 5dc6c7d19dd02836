// The lock screen: any active account unlocks with its own six-digit PIN.
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { NOM_APPLICATION } from '../core/identite';
import { Icone, Marque } from '../ui/Icone';
import { useTitreAjuste } from '../ui/useTitreAjuste';
import { chiffresPin } from './initialisation';
import type { Compte } from './roles';
import { SOUS_TITRE_SANS_RAISON, comptesActifs, identifiantInitial, statutPin, verifierDeverrouillage } from './verrou';
import { Champ, ChampPin } from '../ui/Champ';
import './carte.css';

export function EcranVerrou({ comptes, raison, onDeverrouille }: { comptes: readonly Compte[]; raison: string; onDeverrouille: (compte: Compte) => void }) {
  const actifs = comptesActifs(comptes);
  const [identifiant, setIdentifiant] = useState(() => identifiantInitial(comptes));
  const [pin, setPin] = useState('');
  const [erreur, setErreur] = useState('');
  const [occupe, setOccupe] = useState(false);
  const titre = useRef<HTMLHeadingElement>(null);
  const champPin = useRef<HTMLInputElement>(null);
  useTitreAjuste(titre, 14, 20, true, []);
  useEffect(() => {
    // A mark once the lock screen has been painted, for start-up measurements.
    const image = requestAnimationFrame(() => performance.mark('korvel-verrou-peint'));
    return () => cancelAnimationFrame(image);
  }, []);

  const soumettre = async (e: FormEvent) => {
    e.preventDefault();
    if (occupe) return;
    const resultat = await verifierDeverrouillage(comptes, identifiant, pin, () => setOccupe(true));
    setOccupe(false);
    if (resultat.ok) {
      setErreur('');
      onDeverrouille(resultat.compte);
      return;
    }
    setErreur(resultat.message);
    if (resultat.viderPin) {
      setPin('');
      champPin.current?.focus();
    }
  };

  const choisir = (valeur: string) => {
    setIdentifiant(valeur);
    setErreur('');
  };

  return (
    <main className="korvel-page-centree">
      <form className="korvel-carte korvel-carte-verrou" onSubmit={soumettre} noValidate aria-busy={occupe}>
        <div className="korvel-verrou-tete">
          <img src="./favicon.svg" alt="" aria-hidden="true" width={56} height={56} />
          <Marque />
        </div>
        <h1 ref={titre} className="korvel-verrou-titre">
          {NOM_APPLICATION}
        </h1>
        <p className="korvel-carte-sous-titre korvel-verrou-raison">{raison || SOUS_TITRE_SANS_RAISON}</p>
        <div className="korvel-champs">
          <Champ libelle="Compte *">
            {actifs.length > 1 ? (
              <select value={identifiant} onChange={(e) => choisir(e.target.value)}>
                {actifs.map((c) => (
                  <option key={c.id} value={c.identifiant}>
                    {`${c.nom_complet} (${c.identifiant})`}
                  </option>
                ))}
              </select>
            ) : (
              <input value={identifiant} onChange={(e) => choisir(e.target.value)} autoComplete="username" autoCapitalize="none" />
            )}
          </Champ>
          <ChampPin
            ref={champPin}
            libelle="Code PIN (6 chiffres) *"
            placeholder="••••••"
            autoComplete="current-password"
            valeur={pin}
            normaliser={chiffresPin}
            onChange={setPin}
          />
          <div className="korvel-pin-points" aria-hidden="true">
            {Array.from({ length: 6 }, (_, i) => (
              <span key={i} className={i < pin.length ? 'rempli' : ''} />
            ))}
          </div>
          <p className="korvel-pin-statut" aria-live="polite">
            {statutPin(pin.length, occupe)}
          </p>
        </div>
        <p className="korvel-erreur" role="alert">
          {erreur}
        </p>
        <button type="submit" className="korvel-bouton korvel-bouton-primaire korvel-bouton-large" disabled={occupe}>
          <Icone nom="cadenas" />
          {occupe ? 'Vérification...' : "Déverrouiller l'application"}
        </button>
      </form>
    </main>
  );
}

// The main area of the shell: the current screen, or while its script loads a short busy line (the
// deferred screens are usually loaded in the background before anyone opens them).
import { useEffect, useState } from 'react';
import type { ContexteEcran } from './contexte';
import { chargerEcran, composantEcran } from './ecrans';
import type { Ecran } from './ecrans';

export function ContenuEcran({ ecran, contexte }: { ecran: Ecran; contexte: ContexteEcran }) {
  const Composant = composantEcran(ecran);
  const [, setCharges] = useState(0);
  const [echec, setEchec] = useState<Ecran | null>(null);
  const [essai, setEssai] = useState(0);

  useEffect(() => {
    if (Composant) return undefined;
    let actif = true;
    chargerEcran(ecran).then(
      () => actif && setCharges((n) => n + 1),
      () => actif && setEchec(ecran),
    );
    return () => {
      actif = false;
    };
  }, [ecran, Composant, essai]);

  if (Composant) return <Composant contexte={contexte} />;
  if (echec === ecran) {
    return (
      <div className="korvel-chargement" role="alert">
        <p className="korvel-erreur">Impossible de charger cet écran.</p>
        <button
          type="button"
          className="korvel-bouton"
          onClick={() => {
            setEchec(null);
            setEssai((n) => n + 1);
          }}
        >
          Réessayer
        </button>
      </div>
    );
  }
  return (
    <p className="korvel-chargement" aria-busy="true">
      Chargement...
    </p>
  );
}

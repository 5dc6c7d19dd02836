// The month of the Échéancier: the previous and next month by buttons, any month in the field.
// A field cleared or typed halfway keeps the month shown until it holds a whole month again.
import { useId, useState } from 'react';
import { Icone } from '../../ui/Icone';
import type { Mois } from '../jours';
import { libelleMois, moisDecale, moisDeValeur, valeurMois } from './calculs-affichage';

export function ChoixMois({ mois, changer }: { mois: Mois; changer(m: Mois): void }) {
  const [saisie, setSaisie] = useState<string | null>(null);
  const id = useId();
  const aller = (m: Mois) => {
    setSaisie(null);
    changer(m);
  };
  return (
    <div className="korvel-loyers-mois" role="group" aria-label={`Mois affiché : ${libelleMois(mois)}`}>
      <button type="button" className="korvel-bouton-icone" aria-label="Mois précédent" title="Mois précédent" onClick={() => aller(moisDecale(mois, -1))}>
        <Icone nom="chevron-gauche" />
      </button>
      <div className="korvel-champ">
        <label htmlFor={id}>Mois</label>
        <input
          id={id}
          type="month"
          value={saisie ?? valeurMois(mois)}
          onChange={(e) => {
            const m = moisDeValeur(e.target.value);
            setSaisie(m ? null : e.target.value);
            if (m) changer(m);
          }}
          onBlur={() => setSaisie(null)}
        />
      </div>
      <button type="button" className="korvel-bouton-icone" aria-label="Mois suivant" title="Mois suivant" onClick={() => aller(moisDecale(mois, 1))}>
        <Icone nom="chevron-droite" />
      </button>
    </div>
  );
}

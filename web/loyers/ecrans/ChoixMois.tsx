// The month of the Échéancier: the previous and next month by buttons, any month in the field.
// A field cleared or typed halfway keeps the month shown until it holds a whole month again.
import { useState } from 'react';
import { Icone } from '../../ui/Icone';
import type { Mois } from '../jours';
import { libelleMois, moisDecale, moisDeValeur, valeurMois } from './lectures';

export function ChoixMois({ mois, changer }: { mois: Mois; changer(m: Mois): void }) {
  const [saisie, setSaisie] = useState<string | null>(null);
  const aller = (m: Mois) => {
    setSaisie(null);
    changer(m);
  };
  return (
    <div className="korvel-loyers-mois" role="group" aria-label={`Mois affiché : ${libelleMois(mois)}`}>
      <button type="button" className="korvel-bouton-icone" aria-label="Mois précédent" title="Mois précédent" onClick={() => aller(moisDecale(mois, -1))}>
        <Icone nom="chevron-gauche" />
      </button>
      <label className="korvel-champ">
        Mois
        <input
          type="month"
          value={saisie ?? valeurMois(mois)}
          onChange={(e) => {
            const m = moisDeValeur(e.target.value);
            setSaisie(m ? null : e.target.value);
            if (m) changer(m);
          }}
          onBlur={() => setSaisie(null)}
        />
      </label>
      <button type="button" className="korvel-bouton-icone" aria-label="Mois suivant" title="Mois suivant" onClick={() => aller(moisDecale(mois, 1))}>
        <Icone nom="chevron-droite" />
      </button>
    </div>
  );
}

// The rent settings of the settings screen: the grace period before a due shows "En retard", the
// fee rate a new lease starts with and the months within which a deposit is returned after the
// tenant's exit, whole numbers within their bounds, stored with the identity.
import { useState } from 'react';
import { BORNES_LOYERS, type Structure } from '../core/parametres';

type Cle = keyof typeof BORNES_LOYERS;

const CHAMPS: readonly { cle: Cle; libelle: string; unite: string }[] = [
  { cle: 'delaiGraceLoyers', libelle: 'Délai de grâce des loyers (jours)', unite: 'jours' },
  { cle: 'tauxHonorairesDefaut', libelle: "Taux d'honoraires par défaut (%)", unite: '%' },
  { cle: 'delaiRestitutionCaution', libelle: 'Délai de restitution des cautions (mois)', unite: 'mois' },
];

export function messageBorne(cle: Cle): string {
  const { min, max } = BORNES_LOYERS[cle];
  return `Saisissez un nombre entier de ${min} à ${max}.`;
}

/** The typed value when it is a whole number within the bounds, else null. */
export function valeurBornee(cle: Cle, texte: string): number | null {
  const t = texte.trim();
  if (!/^\d+$/.test(t)) return null;
  const n = Number(t);
  const { min, max } = BORNES_LOYERS[cle];
  return n >= min && n <= max ? n : null;
}

export function ReglagesLoyers(p: { structure: Structure; occupe: boolean; modifier: (s: Structure) => void; enregistrer: (s: Structure) => void }) {
  const [textes, setTextes] = useState<Record<Cle, string>>(() => ({
    delaiGraceLoyers: String(p.structure.delaiGraceLoyers),
    tauxHonorairesDefaut: String(p.structure.tauxHonorairesDefaut),
    delaiRestitutionCaution: String(p.structure.delaiRestitutionCaution),
  }));
  const fautes = CHAMPS.filter((c) => valeurBornee(c.cle, textes[c.cle]) === null).map((c) => c.cle);
  const changer = (cle: Cle, texte: string) => {
    setTextes((t) => ({ ...t, [cle]: texte }));
    const valeur = valeurBornee(cle, texte);
    if (valeur !== null) p.modifier({ ...p.structure, [cle]: valeur });
  };
  return (
    <>
      <div className="korvel-grille-champs">
        {CHAMPS.map((c) => {
          const faute = fautes.includes(c.cle);
          const { min, max } = BORNES_LOYERS[c.cle];
          return (
            <label key={c.cle} className="korvel-champ">
              <span>{c.libelle}</span>
              <input
                type="number"
                inputMode="numeric"
                min={min}
                max={max}
                step={1}
                value={textes[c.cle]}
                aria-invalid={faute ? true : undefined}
                aria-describedby={faute ? `korvel-erreur-${c.cle}` : undefined}
                onChange={(e) => changer(c.cle, e.target.value)}
              />
              {faute && (
                <span className="korvel-erreur" id={`korvel-erreur-${c.cle}`}>
                  {messageBorne(c.cle)}
                </span>
              )}
            </label>
          );
        })}
      </div>
      <div className="korvel-actions">
        <button type="button" className="korvel-bouton korvel-bouton-primaire" disabled={p.occupe || fautes.length > 0} onClick={() => p.enregistrer(p.structure)}>
          Enregistrer les réglages des loyers
        </button>
      </div>
    </>
  );
}

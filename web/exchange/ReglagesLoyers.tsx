// The rent settings of the settings screen: the grace period before a due shows "En retard", the
// fee rate a new lease starts with, the months within which a deposit is returned after the
// tenant's exit, the reminder delays, whole numbers within their bounds, and the installation code
// of document numbers, stored with the identity. The code is set once: after the first document is
// issued it is shown read-only, since changing it would start new series.
import { useState } from 'react';
import { BORNES_LOYERS, FORME_CODE_INSTALLATION, type Structure } from '../core/parametres';

type Cle = keyof typeof BORNES_LOYERS;

const CHAMPS: readonly { cle: Cle; libelle: string }[] = [
  { cle: 'delaiGraceLoyers', libelle: 'Délai de grâce des loyers (jours)' },
  { cle: 'tauxHonorairesDefaut', libelle: "Taux d'honoraires par défaut (%)" },
  { cle: 'delaiRestitutionCaution', libelle: 'Délai de restitution des cautions (mois)' },
  { cle: 'delaiRelance1', libelle: 'Première relance (jours de retard)' },
  { cle: 'delaiRelance2', libelle: 'Deuxième relance (jours de retard)' },
  { cle: 'delaiMiseEnDemeure', libelle: 'Mise en demeure (jours de retard)' },
];

export const MESSAGE_CODE_INSTALLATION = 'Saisissez de 2 à 8 lettres majuscules (A à Z) ou chiffres.';
export const MESSAGE_CODE_FIGE = 'Des documents ont déjà été émis avec ce code : il ne se modifie plus.';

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

export function ReglagesLoyers(p: {
  structure: Structure;
  occupe: boolean;
  /** A document has been issued: the installation code no longer changes. */
  codeFige: boolean;
  modifier: (s: Structure) => void;
  enregistrer: (s: Structure) => void;
}) {
  const [textes, setTextes] = useState<Record<Cle, string>>(() => Object.fromEntries(CHAMPS.map((c) => [c.cle, String(p.structure[c.cle])])) as Record<Cle, string>);
  const [code, setCode] = useState(p.structure.codeInstallation);
  const fautes = CHAMPS.filter((c) => valeurBornee(c.cle, textes[c.cle]) === null).map((c) => c.cle);
  const fauteCode = !p.codeFige && !FORME_CODE_INSTALLATION.test(code);
  const changer = (cle: Cle, texte: string) => {
    setTextes((t) => ({ ...t, [cle]: texte }));
    const valeur = valeurBornee(cle, texte);
    if (valeur !== null) p.modifier({ ...p.structure, [cle]: valeur });
  };
  const changerCode = (texte: string) => {
    const majuscules = texte.toUpperCase().replace(/\s+/g, '');
    setCode(majuscules);
    if (FORME_CODE_INSTALLATION.test(majuscules)) p.modifier({ ...p.structure, codeInstallation: majuscules });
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
        <label className="korvel-champ">
          <span>Code de l'installation (numéros des documents)</span>
          <input
            type="text"
            maxLength={8}
            autoCapitalize="characters"
            spellCheck={false}
            value={p.codeFige ? p.structure.codeInstallation : code}
            readOnly={p.codeFige}
            aria-invalid={fauteCode ? true : undefined}
            aria-describedby="korvel-aide-codeInstallation"
            onChange={(e) => changerCode(e.target.value)}
          />
          <span className={fauteCode ? 'korvel-erreur' : 'korvel-champ-note'} id="korvel-aide-codeInstallation">
            {p.codeFige ? MESSAGE_CODE_FIGE : fauteCode ? MESSAGE_CODE_INSTALLATION : `Choisi une fois : il figure dans chaque numéro (Q-${code}-${new Date().getFullYear()}-0001).`}
          </span>
        </label>
      </div>
      <div className="korvel-actions">
        <button type="button" className="korvel-bouton korvel-bouton-primaire" disabled={p.occupe || fautes.length > 0 || fauteCode} onClick={() => p.enregistrer(p.structure)}>
          Enregistrer les réglages des loyers
        </button>
      </div>
    </>
  );
}

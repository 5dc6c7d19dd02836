// The dual date entry: a typed DD/MM/YYYY text with its mask and progressive check, a calendar
// popover for picking a day with quick year steps, and the platform's own picker as a fallback.
import { useEffect, useId, useRef, useState, type CSSProperties, type KeyboardEvent } from 'react';
import { aujourdhui, isoVersDate, masquerDate, MESSAGE_DATE_OBLIGATOIRE, validerDate, verifierDateProgressive } from '../../core/dates';
import {
  ANNEE_MAX, ANNEE_MIN, anneesProposees, avancerDixAns, DELAI_DOUBLE_TAP_MS, grilleMois, JOURS_SEMAINE, MOIS, moisInitial,
  reculerDixAns, segmentSousCurseur, texteJour, type MoisAffiche,
} from './calendrier';
import { calendrierFerme, calendrierOuvert } from './calendrier-ouvert';
import { Icone } from '../../ui/Icone';

export interface ProprietesChampDate {
  /** The field key, also the input's id. */
  cle: string;
  libelleCourt: string;
  libelleComplet: string;
  infobulle: string;
  valeur: string;
  obligatoire: boolean;
  /** The error of the form's last validation. */
  erreur?: string | undefined;
  style?: CSSProperties;
  className?: string;
  /** data-* attributes of the field's box (its place in the layout). */
  donnees?: Record<string, string | number | undefined>;
  onChange: (texte: string) => void;
}

export function ChampDate(p: ProprietesChampDate) {
  const [erreurPropre, setErreurPropre] = useState<string | null>(null);
  const [ouvert, setOuvert] = useState(false);
  const [affiche, setAffiche] = useState<MoisAffiche>(() => moisInitial(p.valeur));
  const racine = useRef<HTMLDivElement>(null);
  const saisie = useRef<HTMLInputElement>(null);
  const systeme = useRef<HTMLInputElement>(null);
  const dernierToucher = useRef(0);
  const idErreur = useId();
  const erreur = erreurPropre ?? p.erreur ?? '';

  const fermer = () => setOuvert(false);

  useEffect(() => {
    if (!ouvert) return;
    calendrierOuvert();
    const pression = (e: globalThis.MouseEvent) => {
      if (racine.current && !racine.current.contains(e.target as Node)) setOuvert(false);
    };
    const retour = () => setOuvert(false);
    document.addEventListener('mousedown', pression);
    window.addEventListener('korvel-back-cal', retour);
    return () => {
      calendrierFerme();
      document.removeEventListener('mousedown', pression);
      window.removeEventListener('korvel-back-cal', retour);
    };
  }, [ouvert]);

  const verifier = (texte: string) => {
    const r = validerDate(texte);
    setErreurPropre(r.valide ? null : r.message);
    return r;
  };

  const changer = (brut: string) => {
    const masque = masquerDate(brut);
    p.onChange(masque);
    const r = verifierDateProgressive(masque, p.obligatoire);
    setErreurPropre(r.valide ? null : r.message);
  };

  const quitter = () => {
    if (p.valeur.trim() === '') setErreurPropre(p.obligatoire ? MESSAGE_DATE_OBLIGATOIRE : null);
    else verifier(p.valeur);
  };

  const selectionnerSegment = () => {
    const champ = saisie.current;
    if (!champ) return;
    const [debut, fin] = segmentSousCurseur(champ.selectionStart ?? 0);
    champ.setSelectionRange(debut, Math.min(fin, champ.value.length));
  };

  const finToucher = () => {
    const maintenant = Date.now();
    if (maintenant - dernierToucher.current < DELAI_DOUBLE_TAP_MS) {
      // Let the caret settle where the second tap put it before reading it.
      setTimeout(selectionnerSegment, 0);
      dernierToucher.current = 0;
    } else dernierToucher.current = maintenant;
  };

  const basculer = () => {
    if (ouvert) {
      fermer();
      return;
    }
    const r = validerDate(p.valeur);
    if (r.valide && systeme.current) systeme.current.value = r.iso;
    setAffiche(moisInitial(p.valeur));
    setOuvert(true);
  };

  const choisirJour = (jour: number) => {
    const texte = texteJour(jour, affiche);
    const r = verifier(texte);
    p.onChange(texte);
    if (r.valide && systeme.current) systeme.current.value = r.iso;
    fermer();
  };

  const ouvrirSysteme = () => {
    const champ = systeme.current as (HTMLInputElement & { showPicker?: () => void }) | null;
    if (!champ) return;
    try {
      if (typeof champ.showPicker === 'function') champ.showPicker();
      else champ.click();
    } catch {
      champ.click();
    }
  };

  const depuisSysteme = (iso: string) => {
    if (!iso) return;
    const texte = isoVersDate(iso);
    verifier(texte);
    p.onChange(texte);
    fermer();
  };

  const touche = (e: KeyboardEvent) => {
    if (e.key === 'Escape' && ouvert) {
      e.preventDefault();
      e.stopPropagation();
      fermer();
    }
  };

  const valeurValide = validerDate(p.valeur);
  const jourChoisi =
    valeurValide.valide && Number(valeurValide.iso.slice(0, 4)) === affiche.annee && Number(valeurValide.iso.slice(5, 7)) - 1 === affiche.mois
      ? Number(valeurValide.iso.slice(8, 10))
      : null;
  const annees = anneesProposees();
  if (affiche.annee < ANNEE_MIN) annees.unshift(affiche.annee);
  if (affiche.annee > ANNEE_MAX) annees.push(affiche.annee);

  return (
    <div className={`korvel-fchamp korvel-fchamp-date ${p.className ?? ''}`} style={p.style} ref={racine} onKeyDown={touche} {...p.donnees}>
      <label className="korvel-fchamp-libelle" htmlFor={p.cle} title={p.infobulle}>
        {p.obligatoire ? `${p.libelleCourt} *` : p.libelleCourt}
      </label>
      <div className="korvel-date-boite">
        <input
          ref={saisie}
          id={p.cle}
          className="korvel-saisie"
          type="text"
          inputMode="numeric"
          maxLength={10}
          autoComplete="off"
          placeholder="JJ/MM/AAAA"
          value={p.valeur}
          aria-invalid={erreur !== '' ? true : undefined}
          aria-describedby={erreur !== '' ? idErreur : undefined}
          onChange={(e) => changer(e.target.value)}
          onBlur={quitter}
          onDoubleClick={selectionnerSegment}
          onTouchEnd={finToucher}
        />
        <button
          type="button"
          className="korvel-date-bouton"
          title="Choisir dans le calendrier (sélection directe année / décennie)"
          aria-label={`Ouvrir le calendrier pour ${p.libelleComplet}`}
          aria-expanded={ouvert}
          onClick={basculer}
        >
          <Icone nom="calendrier" />
        </button>
        <input
          ref={systeme}
          className="korvel-date-systeme"
          type="date"
          tabIndex={-1}
          aria-hidden="true"
          onChange={(e) => depuisSysteme(e.target.value)}
        />
        {ouvert && (
          <div className="korvel-calendrier" role="dialog" aria-label={`Calendrier ${p.libelleComplet}`}>
            <div className="korvel-calendrier-tete">
              <button type="button" title="Reculer de 10 ans" onClick={() => setAffiche((a) => ({ ...a, annee: reculerDixAns(a.annee) }))}>
                -10a
              </button>
              <select aria-label="Mois" value={affiche.mois} onChange={(e) => setAffiche((a) => ({ ...a, mois: Number(e.target.value) }))}>
                {MOIS.map((m, i) => (
                  <option key={m} value={i}>
                    {m}
                  </option>
                ))}
              </select>
              <select aria-label="Année" value={affiche.annee} onChange={(e) => setAffiche((a) => ({ ...a, annee: Number(e.target.value) }))}>
                {annees.map((a) => (
                  <option key={a} value={a}>
                    {a}
                  </option>
                ))}
              </select>
              <button type="button" title="Avancer de 10 ans" onClick={() => setAffiche((a) => ({ ...a, annee: avancerDixAns(a.annee) }))}>
                +10a
              </button>
            </div>
            <div className="korvel-calendrier-grille" role="grid">
              {JOURS_SEMAINE.map((j) => (
                <span key={j} className="korvel-calendrier-semaine" role="columnheader">
                  {j}
                </span>
              ))}
              {grilleMois(affiche).map((jour, i) =>
                jour === null ? (
                  <span key={`v${i}`} className="korvel-calendrier-vide" />
                ) : (
                  <button
                    key={jour}
                    type="button"
                    className={jour === jourChoisi ? 'korvel-calendrier-jour korvel-calendrier-choisi' : 'korvel-calendrier-jour'}
                    aria-pressed={jour === jourChoisi}
                    onClick={() => choisirJour(jour)}
                  >
                    {jour}
                  </button>
                ),
              )}
            </div>
            <div className="korvel-calendrier-pied">
              <button
                type="button"
                onClick={() => {
                  p.onChange(aujourdhui());
                  setErreurPropre(null);
                  fermer();
                }}
              >
                Aujourd'hui
              </button>
              <button type="button" title="Sélecteur système" onClick={ouvrirSysteme}>
                Système
              </button>
              <button type="button" onClick={fermer}>
                Fermer
              </button>
            </div>
          </div>
        )}
      </div>
      {erreur !== '' && (
        <p className="korvel-fchamp-erreur" id={idErreur}>
          {erreur}
        </p>
      )}
    </div>
  );
}

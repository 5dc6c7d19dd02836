// The picker of one reference (a tenant, a property, a rental file): a button that shows the chosen
// record's label opens a search box over the records' labels with the matching records under it
// (a combobox and its listbox). Only the first matches are drawn, so a store of thousands of
// records opens at once; the search narrows the rest. On a phone the list opens as a sheet across
// the screen with tall rows.
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { filtrerOptions, LIBELLE_SUPPRIME, type OptionReference } from '../core/references';
import { EVENEMENT_RETOUR_SURCOUCHE, surcoucheFermee, surcoucheOuverte } from './surcouche-ouverte';
import './choix-reference.css';

/** Matches drawn at most; the search narrows the others. */
export const OPTIONS_AFFICHEES = 50;

export const TEXTES_CHOIX = Object.freeze({
  choisir: 'Choisir…',
  aucun: 'Aucun',
  rechercher: 'Rechercher',
  fermer: 'Fermer',
  aucunResultat: 'Aucun résultat',
  affinez: (autres: number) => `Affinez la recherche : ${autres} autre${autres > 1 ? 's' : ''} fiche${autres > 1 ? 's' : ''}`,
});

export interface ProprietesChoixReference {
  id: string;
  libelle: string;
  valeur: string;
  options: readonly OptionReference[];
  onChange: (id: string) => void;
  obligatoire?: boolean;
  erreur?: string;
  desactive?: boolean;
}

/** An entry of the open list: a record, or "Aucun" that clears an optional reference. */
interface Ligne {
  id: string;
  libelle: string;
  detail?: string;
}

export function ChoixReference(p: ProprietesChoixReference) {
  const base = useId();
  const idListe = `${base}-liste`;
  const idErreur = `${base}-erreur`;
  const idRecherche = `${base}-recherche`;
  const [ouvert, setOuvert] = useState(false);
  const [recherche, setRecherche] = useState('');
  const [actif, setActif] = useState(0);
  const racine = useRef<HTMLDivElement>(null);
  const bouton = useRef<HTMLButtonElement>(null);
  const saisie = useRef<HTMLInputElement>(null);
  const liste = useRef<HTMLUListElement>(null);

  const choisie = useMemo(() => (p.valeur === '' ? undefined : p.options.find((o) => o.id === p.valeur)), [p.options, p.valeur]);
  const trouvees = useMemo(() => (ouvert ? filtrerOptions(p.options, recherche) : []), [ouvert, p.options, recherche]);
  const lignes = useMemo((): Ligne[] => {
    const premieres: Ligne[] = trouvees.slice(0, OPTIONS_AFFICHEES);
    return !p.obligatoire && recherche.trim() === '' ? [{ id: '', libelle: TEXTES_CHOIX.aucun }, ...premieres] : premieres;
  }, [trouvees, p.obligatoire, recherche]);
  const autres = Math.max(0, trouvees.length - OPTIONS_AFFICHEES);

  const ouvrir = () => {
    if (p.desactive) return;
    setRecherche('');
    setOuvert(true);
  };
  const fermer = (rendreFocus: boolean) => {
    setOuvert(false);
    if (rendreFocus) bouton.current?.focus();
  };
  const choisir = (ligne: Ligne | undefined) => {
    if (!ligne) return;
    p.onChange(ligne.id);
    fermer(true);
  };

  // On opening, the chosen record is the active row (else the first) and the search box has focus.
  useEffect(() => {
    if (!ouvert) return;
    saisie.current?.focus();
  }, [ouvert]);
  useEffect(() => {
    if (!ouvert) return;
    const i = lignes.findIndex((l) => l.id === p.valeur);
    setActif(recherche.trim() === '' && i >= 0 ? i : 0);
    // Only a new search or a new opening moves the active row, not a new options array.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ouvert, recherche]);
  useEffect(() => {
    if (!ouvert) return;
    const element = liste.current?.querySelector<HTMLElement>(`[data-rang="${actif}"]`);
    element?.scrollIntoView?.({ block: 'nearest' });
  }, [ouvert, actif]);

  // A press outside the picker closes it, leaving the value as it was; so does the shell's back
  // request (a phone's back button), before it would leave the form.
  useEffect(() => {
    if (!ouvert) return;
    surcoucheOuverte();
    const dehors = (e: PointerEvent) => {
      if (racine.current && e.target instanceof Node && !racine.current.contains(e.target)) setOuvert(false);
    };
    const retour = () => fermer(true);
    document.addEventListener('pointerdown', dehors);
    window.addEventListener(EVENEMENT_RETOUR_SURCOUCHE, retour);
    return () => {
      surcoucheFermee();
      document.removeEventListener('pointerdown', dehors);
      window.removeEventListener(EVENEMENT_RETOUR_SURCOUCHE, retour);
    };
  }, [ouvert]);

  const toucheRecherche = (e: KeyboardEvent<HTMLInputElement>) => {
    const dernier = lignes.length - 1;
    switch (e.key) {
      case 'ArrowDown':
        e.preventDefault();
        setActif((a) => Math.min(dernier, a + 1));
        break;
      case 'ArrowUp':
        e.preventDefault();
        setActif((a) => Math.max(0, a - 1));
        break;
      case 'PageDown':
        e.preventDefault();
        setActif((a) => Math.min(dernier, a + 10));
        break;
      case 'PageUp':
        e.preventDefault();
        setActif((a) => Math.max(0, a - 10));
        break;
      case 'Enter':
        e.preventDefault();
        choisir(lignes[actif]);
        break;
      case 'Escape':
        // The form's own Escape (closing a dialog, leaving the form) must not fire as well.
        e.preventDefault();
        e.stopPropagation();
        fermer(true);
        break;
      case 'Tab':
        setOuvert(false);
        break;
      default:
    }
  };

  const toucheBouton = (e: KeyboardEvent<HTMLButtonElement>) => {
    if (!ouvert && (e.key === 'ArrowDown' || e.key === 'ArrowUp')) {
      e.preventDefault();
      ouvrir();
    }
  };

  const supprimee = p.valeur !== '' && !choisie;
  const affiche = choisie ? choisie.libelle : supprimee ? LIBELLE_SUPPRIME : TEXTES_CHOIX.choisir;
  const idActif = lignes[actif] ? `${base}-option-${actif}` : undefined;
  const classeValeur = choisie ? 'korvel-choix-valeur' : supprimee ? 'korvel-choix-valeur korvel-choix-supprime' : 'korvel-choix-valeur korvel-choix-vide';

  return (
    <div className="korvel-choix" ref={racine} data-ouvert={ouvert ? 'oui' : undefined}>
      <label className="korvel-choix-etiquette" htmlFor={p.id}>
        {p.obligatoire ? `${p.libelle} *` : p.libelle}
      </label>
      <div className="korvel-choix-boite">
        <button
          ref={bouton}
          id={p.id}
          type="button"
          className="korvel-saisie korvel-choix-bouton"
          data-invalide={p.erreur ? 'oui' : undefined}
          aria-haspopup="listbox"
          aria-expanded={ouvert}
          aria-describedby={p.erreur ? idErreur : undefined}
          disabled={p.desactive}
          onClick={() => (ouvert ? fermer(false) : ouvrir())}
          onKeyDown={toucheBouton}
        >
          <span className={classeValeur}>{affiche}</span>
          {choisie?.detail && <span className="korvel-choix-detail">{choisie.detail}</span>}
          <span className="korvel-choix-fleche" aria-hidden="true">
            ▾
          </span>
        </button>
        {ouvert && (
          <div className="korvel-choix-panneau">
            <div className="korvel-choix-tete">
              <span className="korvel-choix-titre" aria-hidden="true">
                {p.libelle}
              </span>
              <button type="button" className="korvel-bouton korvel-bouton-petit korvel-choix-fermer" onClick={() => fermer(true)}>
                {TEXTES_CHOIX.fermer}
              </button>
            </div>
            <input
              ref={saisie}
              id={idRecherche}
              className="korvel-saisie korvel-choix-recherche"
              type="search"
              role="combobox"
              autoComplete="off"
              spellCheck={false}
              placeholder={TEXTES_CHOIX.rechercher}
              aria-label={`${TEXTES_CHOIX.rechercher} : ${p.libelle}`}
              aria-expanded="true"
              aria-controls={idListe}
              aria-autocomplete="list"
              aria-activedescendant={idActif}
              value={recherche}
              onChange={(e) => setRecherche(e.target.value)}
              onKeyDown={toucheRecherche}
            />
            <ul ref={liste} id={idListe} className="korvel-choix-liste" role="listbox" aria-label={p.libelle}>
              {lignes.map((l, i) => (
                <li
                  key={l.id === '' ? '-aucun' : l.id}
                  id={`${base}-option-${i}`}
                  data-rang={i}
                  role="option"
                  aria-selected={l.id === p.valeur}
                  className={`korvel-choix-option${i === actif ? ' korvel-choix-actif' : ''}${l.id === '' ? ' korvel-choix-aucun' : ''}`}
                  // The search box keeps the focus while a row is pressed.
                  onPointerDown={(e) => e.preventDefault()}
                  onClick={() => choisir(l)}
                  onPointerMove={() => i !== actif && setActif(i)}
                >
                  <span className="korvel-choix-option-libelle">{l.libelle}</span>
                  {l.detail && <span className="korvel-choix-option-detail">{l.detail}</span>}
                </li>
              ))}
            </ul>
            {trouvees.length === 0 && <p className="korvel-choix-note">{TEXTES_CHOIX.aucunResultat}</p>}
            {autres > 0 && <p className="korvel-choix-note">{TEXTES_CHOIX.affinez(autres)}</p>}
          </div>
        )}
      </div>
      {p.erreur && (
        <p className="korvel-choix-erreur" id={idErreur}>
          {p.erreur}
        </p>
      )}
    </div>
  );
}

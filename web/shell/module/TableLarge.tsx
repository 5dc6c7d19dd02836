// The wide list of a module screen: the first six columns, the actions column kept at the right
// edge, and the table layout (alignment and spacing per column and per cell). Only the rows near
// the screen are drawn, and a drawn row costs as little as possible: the layout of a column is one
// style rule for all its cells, clicks are handled once for the whole body, and the pencil is drawn
// by the style sheet.
import { memo, useContext, useEffect, useMemo, useRef, useState, type CSSProperties, type MouseEvent, type RefObject } from 'react';
import type { DefinitionChamp, Enregistrement } from '../../core/definition';
import { estChampMontant, referenceAffichee } from '../../core/modele';
import { MESURES_DENSITE } from '../../documents/geometrie';
import { LIGNE_ENTETE, resoudreAlignement, resoudreColonne, type Alignement, type MiseEnPage } from '../../documents/mise-en-page';
import { ContexteReferences } from '../formulaire/ChampFormulaire';
import { colonnesLarges, libelleEnteteLarge, texteCellule } from './liste';
import { ariaTri, Badge, celluleAvecExemple, Espaceur, styleCorps, toutCoche, type ActionsTable, type AlignementTable, type ProprietesTable, type Tri } from './tables-communes';
import { useInfobulles } from './infobulles';
import { decalageCorps, useClesRangees, useFenetre, useFocusAuRecord } from './virtualisation';
import './table-large.css';

export const HAUTEUR_LIGNE_LARGE = 44;
/** Row height with the roomiest cell spacing (14 px above and below the text). */
export const HAUTEUR_LIGNE_CONFORT = 48;

const LARGEUR_CHOIX = 40;
const LARGEUR_ACTIONS = 118;

/** A column as the rows draw it: its field and the classes of its cells. */
interface ColonneLarge {
  champ: DefinitionChamp;
  classe: string;
  statut: boolean;
}

/** Width of a wide-table column, in pixels, by the kind of value it shows. */
function largeurColonne(c: DefinitionChamp, premiere: boolean): number {
  if (premiere) return 172;
  if (estChampMontant(c)) return 130;
  // A date keeps its ten characters inside the layout's cell padding (12 px each side by default).
  if (c.type === 'date') return 108;
  if (c.type === 'entier' || c.type === 'calcule') return 100;
  if (c.type === 'statut') return 150;
  return 150;
}

const ALIGNEMENT_GRILLE = { top: 'start', middle: 'center', bottom: 'end' } as const;
const TABLE = '.korvel-table.korvel-table-large';

function declarations(a: Alignement): string {
  return `text-align:${a.h};vertical-align:${a.v};padding:${MESURES_DENSITE[a.pad].paddingCss}`;
}

function styleCellule(a: Alignement): CSSProperties {
  return { textAlign: a.h, verticalAlign: a.v, padding: MESURES_DENSITE[a.pad].paddingCss };
}

/**
 * The layout of every column as style rules, so that a drawn cell only names its column. The
 * pencil's icon is named here too: a URL in this sheet is read from the page's address, as the
 * icons are served beside the page.
 */
function feuilleColonnes(m: MiseEnPage | undefined, colonnes: readonly DefinitionChamp[]): string {
  const regles = ['.korvel-table-large .korvel-crayon::before{-webkit-mask-image:url(./icones/crayon.svg);mask-image:url(./icones/crayon.svg)}'];
  if (m) {
    colonnes.forEach((c, i) => {
      const entete = resoudreAlignement(m, LIGNE_ENTETE, c.cle, c.type);
      regles.push(`${TABLE} td.korvel-c${i}{${declarations(resoudreColonne(m, c.cle, c.type))}}`);
      regles.push(`${TABLE} th.korvel-c${i}{${declarations(entete)}}`);
      regles.push(`${TABLE} th.korvel-c${i} .korvel-tri{align-items:${ALIGNEMENT_GRILLE[entete.v]}}`);
    });
  }
  return regles.join('\n');
}

/** The body cells that have a layout of their own, by record id then column: rare, so drawn inline. */
function cellulesPropres(m: MiseEnPage | undefined, colonnes: readonly DefinitionChamp[]): Map<string, Map<string, CSSProperties>> {
  const parLigne = new Map<string, Map<string, CSSProperties>>();
  if (!m) return parLigne;
  for (const cle of Object.keys(m.cellules)) {
    const separation = cle.lastIndexOf('::');
    const ligne = cle.slice(0, separation);
    const champ = colonnes.find((c) => c.cle === cle.slice(separation + 2));
    if (separation < 0 || ligne === LIGNE_ENTETE || !champ) continue;
    const styles = parLigne.get(ligne) ?? new Map<string, CSSProperties>();
    styles.set(champ.cle, styleCellule(resoudreAlignement(m, ligne, champ.cle, champ.type)));
    parLigne.set(ligne, styles);
  }
  return parLigne;
}

const LigneLarge = memo(function LigneLarge(p: {
  e: Enregistrement;
  /** The row's key (see useClesRangees). */
  cle: number;
  colonnes: readonly ColonneLarge[];
  coche: boolean;
  devise: string;
  peutEcrire: boolean;
  rang: number;
  actions: ActionsTable;
  /** This row's cells that have their own layout, if any. */
  propres: ReadonlyMap<string, CSSProperties> | undefined;
  /** The outlined column of this row, if any (keeps other rows from drawing again). */
  colonneChoisie: string | null;
}) {
  const { e, actions } = p;
  const rangee = useRef<HTMLTableRowElement>(null);
  const references = useContext(ContexteReferences)?.fiches;
  useFocusAuRecord(rangee, e.id);
  return (
    <tr ref={rangee} data-cle={p.cle} aria-rowindex={p.rang + 2} className={p.coche ? 'korvel-ligne-choisie' : undefined}>
      <td className="korvel-col-choix">
        <input type="checkbox" checked={p.coche} aria-label={`Sélectionner ${referenceAffichee(e)}`} onChange={() => actions.onBasculer(e.id)} />
      </td>
      {p.colonnes.map(({ champ, classe, statut }, i) => {
        const valeur = e[champ.cle];
        const texte = statut ? '' : texteCellule(champ, valeur, p.devise, references);
        return (
          <td
            key={champ.cle}
            className={p.colonneChoisie === champ.cle ? `${classe} korvel-cellule-choisie` : classe}
            style={p.propres?.get(champ.cle)}
          >
            {celluleAvecExemple(i === 0 && e.est_exemple === true, 'EXEMPLE', statut ? <Badge statut={valeur} /> : texte)}
          </td>
        );
      })}
      <td className="korvel-col-actions">
        <button type="button" className="korvel-bouton-petit" onClick={() => actions.onOuvrir(e)}>
          Ouvrir
        </button>
        {p.peutEcrire && <button type="button" className="korvel-bouton-icone korvel-crayon" aria-label="Modifier" title="Modifier" onClick={() => actions.onModifier(e)} />}
      </td>
    </tr>
  );
});

/**
 * The header row: drawn again when the sort, the selection or the alignment changes, never while
 * the list scrolls.
 */
const EnteteLarge = memo(function EnteteLarge(p: {
  colonnes: readonly ColonneLarge[];
  tri: Tri;
  alignement: AlignementTable | undefined;
  toutCoche: boolean;
  actions: ActionsTable;
}) {
  const al = p.alignement;
  // The second click of a double click leaves the sort alone: the double click is for alignment.
  const surEntete = (cle: string) => (ev: MouseEvent) => {
    if (ev.detail > 1) return;
    if (al?.actif) al.rappels.onEntete(cle);
    else p.actions.onTrier(cle);
  };
  return (
    <thead>
      <tr aria-rowindex={1}>
        <th className="korvel-col-choix">
          <input type="checkbox" aria-label="Tout sélectionner" title="Tout sélectionner" checked={p.toutCoche} onChange={p.actions.onToutSelectionner} />
        </th>
        {p.colonnes.map(({ champ: c, classe }) => (
          <th
            key={c.cle}
            aria-sort={ariaTri(c, p.tri)}
            className={al?.cible?.ligne === LIGNE_ENTETE && al.cible.colonne === c.cle ? `${classe} korvel-cellule-choisie` : classe}
            onClick={surEntete(c.cle)}
            onDoubleClick={al ? () => al.rappels.onDoubleEntete(c.cle) : undefined}
          >
            <button type="button" className="korvel-tri" title={al?.actif ? 'Cliquer pour aligner cette colonne' : 'Cliquer pour trier (double-clic pour aligner)'}>
              <span>{libelleEnteteLarge(c, p.tri)}</span>
              {/* Room for the sort mark in every header, so that sorting never changes the header's height. */}
              <span className="korvel-tri-reserve" aria-hidden="true">
                {libelleEnteteLarge(c, { colonne: c.cle, sens: 'desc' })}
              </span>
            </button>
          </th>
        ))}
        <th className="korvel-col-actions">Actions</th>
      </tr>
    </thead>
  );
});

/**
 * Whether the table is wider than its frame: only then does the actions column need to stick to
 * the right edge, and a sticky cell per drawn row costs every frame of a scroll.
 */
function useDebordement(cadre: RefObject<HTMLDivElement | null>, minimum: number): boolean {
  const [deborde, setDeborde] = useState(true);
  useEffect(() => {
    const element = cadre.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    const observateur = new ResizeObserver(([entree]) => entree && setDeborde(entree.contentRect.width < minimum));
    observateur.observe(element);
    return () => observateur.disconnect();
  }, [cadre, minimum]);
  return deborde;
}

/** Desktop and tablet list: the first six columns and the actions column kept at the right edge. */
export function TableLarge(p: ProprietesTable) {
  const corps = useRef<HTMLTableSectionElement>(null);
  const cadre = useRef<HTMLDivElement>(null);
  const champs = useMemo(() => colonnesLarges(p.definition), [p.definition]);
  const colonnes = useMemo<ColonneLarge[]>(
    () => champs.map((c, i) => ({ champ: c, classe: `korvel-c${i} ${estChampMontant(c) ? 'korvel-num ' : ''}korvel-alignable`, statut: c.type === 'statut' })),
    [champs],
  );
  const references = useContext(ContexteReferences)?.fiches;
  const al = p.alignement;
  const miseEnPage = al?.miseEnPage;
  const feuille = useMemo(() => feuilleColonnes(miseEnPage, champs), [miseEnPage, champs]);
  const propres = useMemo(() => cellulesPropres(miseEnPage, champs), [miseEnPage, champs]);
  // The roomiest spacing makes rows taller: the drawn window must know it.
  const hauteurLigne = miseEnPage?.densiteGlobale === 'confort' ? HAUTEUR_LIGNE_CONFORT : HAUTEUR_LIGNE_LARGE;
  const fenetre = useFenetre(corps, p.listes.length, hauteurLigne);
  const { debut, fin } = fenetre;
  const cleRangee = useClesRangees(corps, fenetre, (position) => p.listes[position]?.id);
  useInfobulles(corps, (rang, colonne) => {
    const c = colonnes[colonne - 1];
    const e = p.listes[rang];
    return c && e && !c.statut ? texteCellule(c.champ, e[c.champ.cle], p.devise, references) : undefined;
  });
  const largeurTotale = champs.length + 2;
  const largeurs = champs.map((c, i) => largeurColonne(c, i === 0));
  const minimum = LARGEUR_CHOIX + LARGEUR_ACTIONS + largeurs.reduce((a, b) => a + b, 0);
  const lateral = useDebordement(cadre, minimum);

  // One handler for every body cell: the cell's column is its position, its record its row's rank.
  const surCellule = (double: boolean) => (ev: MouseEvent<HTMLTableSectionElement>) => {
    if (!al || (!double && !al.actif)) return;
    const cellule = (ev.target as Element).closest('td');
    const rangee = cellule?.parentElement;
    const colonne = cellule ? champs[cellule.cellIndex - 1] : undefined;
    const rang = Number(rangee?.getAttribute('aria-rowindex')) - 2;
    const e = p.listes[rang];
    if (!colonne || !e) return;
    (double ? al.rappels.onDoubleCellule : al.rappels.onCellule)(e, rang + 1, colonne.cle);
  };
  return (
    <div ref={cadre} className={`korvel-table-defile${lateral ? ' korvel-defile-lateral' : ''}`}>
      <style>{feuille}</style>
      {/* Fixed column widths: rows drawn while scrolling never move the columns, and the
          browser lays out a row without looking at the others. */}
      <table className={`korvel-table korvel-table-large${al?.actif ? ' korvel-mode-alignement' : ''}`} aria-rowcount={p.listes.length + 1} style={{ minWidth: minimum }}>
        <colgroup>
          <col style={{ width: LARGEUR_CHOIX }} />
          {champs.map((c, i) => (
            <col key={c.cle} style={{ width: largeurs[i] }} />
          ))}
          <col style={{ width: LARGEUR_ACTIONS }} />
        </colgroup>
        <EnteteLarge colonnes={colonnes} tri={p.tri} alignement={al} toutCoche={toutCoche(p.listes, p.selection)} actions={p.actions} />
        <tbody ref={corps} onClick={surCellule(false)} onDoubleClick={surCellule(true)} style={styleCorps(decalageCorps(fenetre, hauteurLigne))}>
          {p.listes.slice(debut, fin).map((e, k) => (
            <LigneLarge
              key={cleRangee(debut + k)}
              cle={cleRangee(debut + k)}
              e={e}
              rang={debut + k}
              colonnes={colonnes}
              coche={p.selection.has(e.id)}
              devise={p.devise}
              peutEcrire={p.peutEcrire}
              actions={p.actions}
              propres={propres.get(e.id)}
              colonneChoisie={al?.cible?.ligne === e.id ? al.cible.colonne : null}
            />
          ))}
        </tbody>
        <Espaceur hauteur={(p.listes.length - (fin - debut)) * hauteurLigne} colonnes={largeurTotale} />
      </table>
    </div>
  );
}

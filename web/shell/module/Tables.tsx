// The two list tables of a module screen. Both draw only the rows near the screen; the spacer rows
// above and below keep the page as tall as the whole list.
import { memo, useMemo, useRef } from 'react';
import type { DefinitionChamp, DefinitionModule, Enregistrement } from '../../core/definition';
import { estChampMontant, estColonneArgent, referenceAffichee } from '../../core/modele';
import { formaterMontant } from '../../core/montants';
import { MESURES_DENSITE } from '../../documents/geometrie';
import { LIGNE_ENTETE, resoudreAlignement, type MiseEnPage } from '../../documents/mise-en-page';
import {
  alignementTelephone, colonnesLarges, colonnesTelephone, couleurBadge, libelleEnteteLarge, libelleEnteteTelephone, texteCellule,
  texteCelluleTelephone, totalColonne, texteValeur,
} from './liste';
import { useFenetre } from './virtualisation';

export const HAUTEUR_LIGNE_LARGE = 44;

// The row's pencil is drawn as a mask of the icon file: an image element per row would load and
// fire events for every row drawn while scrolling.
const MASQUE_CRAYON = { WebkitMaskImage: 'url(./icones/crayon.svg)', maskImage: 'url(./icones/crayon.svg)' } as const;
/** Row height with the roomiest cell spacing (14 px above and below the text). */
export const HAUTEUR_LIGNE_CONFORT = 48;
export const HAUTEUR_LIGNE_TELEPHONE = 48;

type Tri = { colonne: string; sens: 'asc' | 'desc' } | null;

export interface ProprietesTable {
  definition: DefinitionModule;
  listes: readonly Enregistrement[];
  selection: ReadonlySet<string>;
  tri: Tri;
  devise: string;
  peutEcrire: boolean;
  /** Stable across renders, so that rows that did not change are not drawn again. */
  actions: ActionsTable;
  /** The module's table layout and the alignment mode (wide table only). */
  alignement?: AlignementTable;
}

/** Table layout of the wide table: every cell drawn with its resolved alignment and spacing. */
export interface AlignementTable {
  miseEnPage: MiseEnPage;
  actif: boolean;
  /** The outlined cell: a record id, or the header row. */
  cible: { ligne: string; colonne: string } | null;
  /** Stable across renders, like the row actions. */
  rappels: {
    onCellule: (e: Enregistrement, rang: number, colonne: string) => void;
    onEntete: (colonne: string) => void;
    onDoubleCellule: (e: Enregistrement, rang: number, colonne: string) => void;
    onDoubleEntete: (colonne: string) => void;
  };
}

function styleAligne(m: MiseEnPage, ligne: string, c: DefinitionChamp) {
  const a = resoudreAlignement(m, ligne, c.cle, c.type);
  return { textAlign: a.h, verticalAlign: a.v, padding: MESURES_DENSITE[a.pad].paddingCss };
}

export interface ActionsTable {
  onTrier: (colonne: string) => void;
  onBasculer: (id: string) => void;
  onToutSelectionner: () => void;
  onOuvrir: (e: Enregistrement) => void;
  onModifier: (e: Enregistrement) => void;
  onActions: (e: Enregistrement) => void;
}

export function Badge({ statut }: { statut: unknown }) {
  return <span className={`korvel-badge korvel-badge-${couleurBadge(statut)}`}>{texteValeur(statut)}</span>;
}

function Espaceur({ hauteur, colonnes }: { hauteur: number; colonnes: number }) {
  if (hauteur <= 0) return null;
  return (
    <tr className="korvel-espaceur" aria-hidden="true" style={{ height: hauteur }}>
      <td colSpan={colonnes} />
    </tr>
  );
}

function toutCoche(listes: readonly Enregistrement[], selection: ReadonlySet<string>): boolean {
  if (listes.length === 0 || selection.size < listes.length) return false;
  return listes.every((e) => selection.has(e.id));
}

function ariaTri(champ: DefinitionChamp, tri: Tri): 'ascending' | 'descending' | undefined {
  return tri?.colonne === champ.cle ? (tri.sens === 'asc' ? 'ascending' : 'descending') : undefined;
}

const LigneLarge = memo(function LigneLarge(p: {
  e: Enregistrement;
  colonnes: readonly DefinitionChamp[];
  coche: boolean;
  devise: string;
  peutEcrire: boolean;
  rang: number;
  actions: ActionsTable;
  alignement?: AlignementTable | undefined;
  /** The outlined column of this row, if any (keeps other rows from drawing again). */
  colonneChoisie: string | null;
}) {
  const { e, colonnes, actions } = p;
  const reference = referenceAffichee(e);
  const al = p.alignement;
  return (
    <tr aria-rowindex={p.rang + 2} className={p.coche ? 'korvel-ligne-choisie' : undefined}>
      <td className="korvel-col-choix">
        <input type="checkbox" checked={p.coche} aria-label={`Sélectionner ${reference}`} onChange={() => actions.onBasculer(e.id)} />
      </td>
      {colonnes.map((c, i) => {
        const valeur = e[c.cle];
        const statut = c.type === 'statut';
        const texte = statut ? '' : texteCellule(c, valeur, p.devise);
        return (
          <td
            key={c.cle}
            className={`${estChampMontant(c) ? 'korvel-num ' : ''}korvel-alignable${p.colonneChoisie === c.cle ? ' korvel-cellule-choisie' : ''}`}
            title={statut ? undefined : texte}
            style={al ? styleAligne(al.miseEnPage, e.id, c) : undefined}
            onClick={al?.actif ? () => al.rappels.onCellule(e, p.rang + 1, c.cle) : undefined}
            onDoubleClick={al ? () => al.rappels.onDoubleCellule(e, p.rang + 1, c.cle) : undefined}
          >
            {i === 0 && e.est_exemple === true && <span className="korvel-badge korvel-badge-exemple">EXEMPLE</span>}
            {statut ? <Badge statut={valeur} /> : texte}
          </td>
        );
      })}
      <td className="korvel-col-actions">
        <button type="button" className="korvel-bouton-petit" onClick={() => actions.onOuvrir(e)}>
          Ouvrir
        </button>
        {p.peutEcrire && (
          <button type="button" className="korvel-bouton-icone" aria-label="Modifier" title="Modifier" onClick={() => actions.onModifier(e)}>
            <span className="korvel-icone-masque" style={MASQUE_CRAYON} aria-hidden="true" />
          </button>
        )}
      </td>
    </tr>
  );
});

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

const LARGEUR_CHOIX = 40;
const LARGEUR_ACTIONS = 118;

/** Desktop and tablet list: the first six columns and the actions column kept at the right edge. */
export function TableLarge(p: ProprietesTable) {
  const corps = useRef<HTMLTableSectionElement>(null);
  const colonnes = useMemo(() => colonnesLarges(p.definition), [p.definition]);
  const al = p.alignement;
  // The roomiest spacing makes rows taller: the drawn window must know it.
  const hauteurLigne = al?.miseEnPage.densiteGlobale === 'confort' ? HAUTEUR_LIGNE_CONFORT : HAUTEUR_LIGNE_LARGE;
  const { debut, fin } = useFenetre(corps, p.listes.length, hauteurLigne);
  const largeurTotale = colonnes.length + 2;
  const largeurs = colonnes.map((c, i) => largeurColonne(c, i === 0));
  const minimum = LARGEUR_CHOIX + LARGEUR_ACTIONS + largeurs.reduce((a, b) => a + b, 0);
  return (
    <div className="korvel-table-defile">
      {/* Fixed column widths: rows drawn while scrolling never move the columns, and the
          browser lays out a row without looking at the others. */}
      <table className={`korvel-table korvel-table-large${al?.actif ? ' korvel-mode-alignement' : ''}`} aria-rowcount={p.listes.length + 1} style={{ minWidth: minimum }}>
        <colgroup>
          <col style={{ width: LARGEUR_CHOIX }} />
          {colonnes.map((c, i) => (
            <col key={c.cle} style={{ width: largeurs[i] }} />
          ))}
          <col style={{ width: LARGEUR_ACTIONS }} />
        </colgroup>
        <thead>
          <tr aria-rowindex={1}>
            <th className="korvel-col-choix">
              <input type="checkbox" aria-label="Tout sélectionner" title="Tout sélectionner" checked={toutCoche(p.listes, p.selection)} onChange={p.actions.onToutSelectionner} />
            </th>
            {colonnes.map((c) => (
              <th
                key={c.cle}
                aria-sort={ariaTri(c, p.tri)}
                className={`${estChampMontant(c) ? 'korvel-num ' : ''}korvel-alignable${al?.cible?.ligne === LIGNE_ENTETE && al.cible.colonne === c.cle ? ' korvel-cellule-choisie' : ''}`}
                style={al ? styleAligne(al.miseEnPage, LIGNE_ENTETE, c) : undefined}
              >
                <button
                  type="button"
                  className="korvel-tri"
                  title={al?.actif ? 'Cliquer pour aligner cette colonne' : 'Cliquer pour trier (double-clic pour aligner)'}
                  onClick={() => (al?.actif ? al.rappels.onEntete(c.cle) : p.actions.onTrier(c.cle))}
                  onDoubleClick={al ? () => al.rappels.onDoubleEntete(c.cle) : undefined}
                >
                  {libelleEnteteLarge(c, p.tri)}
                </button>
              </th>
            ))}
            <th className="korvel-col-actions">Actions</th>
          </tr>
        </thead>
        <tbody ref={corps}>
          <Espaceur hauteur={debut * hauteurLigne} colonnes={largeurTotale} />
          {p.listes.slice(debut, fin).map((e, k) => (
            <LigneLarge
              alignement={al}
              colonneChoisie={al?.cible?.ligne === e.id ? al.cible.colonne : null}
              key={e.id}
              e={e}
              rang={debut + k}
              colonnes={colonnes}
              coche={p.selection.has(e.id)}
              devise={p.devise}
              peutEcrire={p.peutEcrire}
              actions={p.actions}
            />
          ))}
          <Espaceur hauteur={(p.listes.length - fin) * hauteurLigne} colonnes={largeurTotale} />
        </tbody>
      </table>
    </div>
  );
}

const LigneTelephone = memo(function LigneTelephone(p: {
  e: Enregistrement;
  colonnes: readonly DefinitionChamp[];
  coche: boolean;
  devise: string;
  rang: number;
  actions: ActionsTable;
}) {
  const { e, colonnes, actions } = p;
  return (
    <tr aria-rowindex={p.rang + 2} className={p.coche ? 'korvel-ligne-choisie' : undefined}>
      <td className="korvel-col-choix">
        <input type="checkbox" checked={p.coche} aria-label={`Sélectionner ${referenceAffichee(e)}`} onChange={() => actions.onBasculer(e.id)} />
      </td>
      {colonnes.map((c, i) => {
        const valeur = e[c.cle];
        const texte = texteCelluleTelephone(c, valeur, p.devise);
        return (
          <td key={c.cle} className={`korvel-cellule-${alignementTelephone(c)}`} title={texte} onClick={() => actions.onOuvrir(e)}>
            {i === 0 && e.est_exemple === true && <span className="korvel-badge korvel-badge-exemple">EX</span>}
            {c.type === 'statut' ? <Badge statut={valeur} /> : texte}
          </td>
        );
      })}
      <td className="korvel-col-menu">
        <button type="button" className="korvel-bouton-icone" aria-label={`Actions pour ${referenceAffichee(e)}`} onClick={() => actions.onActions(e)}>
          ⋮
        </button>
      </td>
    </tr>
  );
});

/** Room a phone column needs for its kind of content. */
function poidsColonneTelephone(c: DefinitionChamp): number {
  if (estColonneArgent(c)) return 34;
  if (c.type === 'date') return 26;
  if (c.type === 'entier') return 18;
  if (c.type === 'statut') return 30;
  return 32;
}

/** Phone list: three chosen columns, a menu per row and the totals of the money columns. */
export function TableTelephone(p: ProprietesTable) {
  const corps = useRef<HTMLTableSectionElement>(null);
  const colonnes = useMemo(() => colonnesTelephone(p.definition), [p.definition]);
  const { debut, fin } = useFenetre(corps, p.listes.length, HAUTEUR_LIGNE_TELEPHONE);
  const totaux = useMemo(() => {
    const argent = colonnes.filter((c) => estColonneArgent(c));
    return argent.length > 0 ? new Map(argent.map((c) => [c.cle, totalColonne(p.listes, c.cle)])) : null;
  }, [p.listes, colonnes]);
  const largeurTotale = colonnes.length + 2;
  const parts = colonnes.map((c, i) => poidsColonneTelephone(c) + (i === 0 ? 8 : 0));
  const somme = parts.reduce((a, b) => a + b, 0) || 1;
  return (
    <table className="korvel-table korvel-table-telephone" aria-rowcount={p.listes.length + 1}>
      {/* Fixed widths: drawing other rows while scrolling must not move the columns. */}
      <colgroup>
        <col style={{ width: 24 }} />
        {colonnes.map((c, i) => (
          <col key={c.cle} style={{ width: `${((parts[i]! * 86) / somme).toFixed(2)}%` }} />
        ))}
        <col style={{ width: 30 }} />
      </colgroup>
      <thead>
        <tr aria-rowindex={1}>
          <th className="korvel-col-choix">
            <input type="checkbox" aria-label="Tout sélectionner" checked={toutCoche(p.listes, p.selection)} onChange={p.actions.onToutSelectionner} />
          </th>
          {colonnes.map((c) => (
            <th key={c.cle} aria-sort={ariaTri(c, p.tri)} className={`korvel-cellule-${alignementTelephone(c)}`}>
              <button type="button" className="korvel-tri" title={c.libelle} onClick={() => p.actions.onTrier(c.cle)}>
                {libelleEnteteTelephone(c, p.tri)}
              </button>
            </th>
          ))}
          <th className="korvel-col-menu" aria-label="Actions">
            ⋮
          </th>
        </tr>
      </thead>
      <tbody ref={corps}>
        <Espaceur hauteur={debut * HAUTEUR_LIGNE_TELEPHONE} colonnes={largeurTotale} />
        {p.listes.slice(debut, fin).map((e, k) => (
          <LigneTelephone key={e.id} e={e} rang={debut + k} colonnes={colonnes} coche={p.selection.has(e.id)} devise={p.devise} actions={p.actions} />
        ))}
        <Espaceur hauteur={(p.listes.length - fin) * HAUTEUR_LIGNE_TELEPHONE} colonnes={largeurTotale} />
      </tbody>
      {totaux && p.listes.length > 0 && (
        <tfoot>
          <tr className="korvel-ligne-total">
            <td />
            {colonnes.map((c, i) => {
              const texte = i === 0 ? `Total (${p.listes.length})` : totaux.has(c.cle) ? formaterMontant(totaux.get(c.cle), p.devise) : '';
              return (
                <td key={c.cle} className={`korvel-cellule-${alignementTelephone(c)}`} title={texte || undefined}>
                  {texte}
                </td>
              );
            })}
            <td />
          </tr>
        </tfoot>
      )}
    </table>
  );
}

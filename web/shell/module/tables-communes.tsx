// What the two list tables of a module screen share: their inputs, the status badge, the spacer
// rows that keep the page as tall as the whole list, and the header's selection and sort state.
import type { CSSProperties, ReactNode } from 'react';
import type { DefinitionChamp, DefinitionModule, Enregistrement } from '../../core/definition';
import type { MiseEnPage } from '../../documents/mise-en-page';
import { couleurBadge, texteValeur } from './liste';
import './table.css';

export type Tri = { colonne: string; sens: 'asc' | 'desc' } | null;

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

/**
 * A cell's content, after the examples' badge in the first column. A cell with its content as its
 * only child is updated in place while the list scrolls: a leading empty slot would have React
 * match the cell's children through a map at every redraw.
 */
export function celluleAvecExemple(exemple: boolean, marque: string, contenu: ReactNode): ReactNode {
  if (!exemple) return contenu;
  return (
    <>
      <span className="korvel-badge korvel-badge-exemple">{marque}</span>
      {contenu}
    </>
  );
}

/** Below the drawn rows, in a body of its own: the room of the rows that are not drawn. */
export function Espaceur({ hauteur, colonnes }: { hauteur: number; colonnes: number }) {
  if (hauteur <= 0) return null;
  return (
    <tbody>
      <tr className="korvel-espaceur" aria-hidden="true" style={{ height: hauteur }}>
        <td colSpan={colonnes} />
      </tr>
    </tbody>
  );
}

/** The body of drawn rows, moved down to the first of them (see decalageCorps). */
export function styleCorps(decalage: number): CSSProperties | undefined {
  return decalage > 0 ? { transform: `translateY(${decalage}px)` } : undefined;
}

export function toutCoche(listes: readonly Enregistrement[], selection: ReadonlySet<string>): boolean {
  if (listes.length === 0 || selection.size < listes.length) return false;
  return listes.every((e) => selection.has(e.id));
}

export function ariaTri(champ: DefinitionChamp, tri: Tri): 'ascending' | 'descending' | undefined {
  return tri?.colonne === champ.cle ? (tri.sens === 'asc' ? 'ascending' : 'descending') : undefined;
}

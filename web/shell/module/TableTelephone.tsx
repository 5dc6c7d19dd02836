// The phone list of a module screen: three chosen columns, a menu per row and the totals of the
// money columns. Only the rows near the screen are drawn.
import { memo, useContext, useMemo, useRef, type MouseEvent } from 'react';
import type { DefinitionChamp, Enregistrement } from '../../core/definition';
import { estColonneArgent, referenceAffichee } from '../../core/modele';
import { formaterMontant } from '../../core/montants';
import { ContexteReferences } from '../formulaire/ChampFormulaire';
import { alignementTelephone, colonnesTelephone, libelleEnteteTelephone, texteCelluleTelephone, totalColonne } from './liste';
import { ariaTri, Badge, celluleAvecExemple, Espaceur, styleCorps, toutCoche, type ActionsTable, type ProprietesTable, type Tri } from './tables-communes';
import { useInfobulles } from './infobulles';
import { decalageCorps, useClesRangees, useFenetre, useFocusAuRecord } from './virtualisation';
import './table-telephone.css';

export const HAUTEUR_LIGNE_TELEPHONE = 48;

const LigneTelephone = memo(function LigneTelephone(p: {
  e: Enregistrement;
  /** The row's key (see useClesRangees). */
  cle: number;
  colonnes: readonly DefinitionChamp[];
  coche: boolean;
  devise: string;
  rang: number;
  actions: ActionsTable;
}) {
  const { e, colonnes, actions } = p;
  const rangee = useRef<HTMLTableRowElement>(null);
  const references = useContext(ContexteReferences)?.fiches;
  useFocusAuRecord(rangee, e.id);
  return (
    <tr ref={rangee} data-cle={p.cle} aria-rowindex={p.rang + 2} className={p.coche ? 'korvel-ligne-choisie' : undefined}>
      <td className="korvel-col-choix">
        <input type="checkbox" checked={p.coche} aria-label={`Sélectionner ${referenceAffichee(e)}`} onChange={() => actions.onBasculer(e.id)} />
      </td>
      {colonnes.map((c, i) => {
        const valeur = e[c.cle];
        return (
          <td key={c.cle} className={`korvel-cellule-${alignementTelephone(c)}`}>
            {celluleAvecExemple(i === 0 && e.est_exemple === true, 'EX', c.type === 'statut' ? <Badge statut={valeur} /> : texteCelluleTelephone(c, valeur, p.devise, references))}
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

/** The header row: drawn again when the sort or the selection changes, never while the list scrolls. */
const EnteteTelephone = memo(function EnteteTelephone(p: { colonnes: readonly DefinitionChamp[]; tri: Tri; toutCoche: boolean; actions: ActionsTable }) {
  return (
    <thead>
      <tr aria-rowindex={1}>
        <th className="korvel-col-choix">
          <input type="checkbox" aria-label="Tout sélectionner" checked={p.toutCoche} onChange={p.actions.onToutSelectionner} />
        </th>
        {p.colonnes.map((c) => (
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
  const references = useContext(ContexteReferences)?.fiches;
  const fenetre = useFenetre(corps, p.listes.length, HAUTEUR_LIGNE_TELEPHONE);
  const { debut, fin } = fenetre;
  const cleRangee = useClesRangees(corps, fenetre, (position) => p.listes[position]?.id);
  useInfobulles(corps, (rang, colonne) => {
    const c = colonnes[colonne - 1];
    const e = p.listes[rang];
    return c && e ? texteCelluleTelephone(c, e[c.cle], p.devise, references) : undefined;
  });
  const totaux = useMemo(() => {
    const argent = colonnes.filter((c) => estColonneArgent(c));
    return argent.length > 0 ? new Map(argent.map((c) => [c.cle, totalColonne(p.listes, c.cle)])) : null;
  }, [p.listes, colonnes]);
  const largeurTotale = colonnes.length + 2;
  const parts = colonnes.map((c, i) => poidsColonneTelephone(c) + (i === 0 ? 8 : 0));
  const somme = parts.reduce((a, b) => a + b, 0) || 1;
  // Tapping a value cell opens its record: one handler for the body, the record found by the row's rank.
  const surCorps = (ev: MouseEvent<HTMLTableSectionElement>) => {
    const cellule = (ev.target as Element).closest('td');
    if (!cellule || cellule.classList.contains('korvel-col-choix') || cellule.classList.contains('korvel-col-menu')) return;
    const e = p.listes[Number(cellule.parentElement?.getAttribute('aria-rowindex')) - 2];
    if (e) p.actions.onOuvrir(e);
  };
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
      <EnteteTelephone colonnes={colonnes} tri={p.tri} toutCoche={toutCoche(p.listes, p.selection)} actions={p.actions} />
      <tbody ref={corps} onClick={surCorps} style={styleCorps(decalageCorps(fenetre, HAUTEUR_LIGNE_TELEPHONE))}>
        {p.listes.slice(debut, fin).map((e, k) => (
          <LigneTelephone key={cleRangee(debut + k)} cle={cleRangee(debut + k)} e={e} rang={debut + k} colonnes={colonnes} coche={p.selection.has(e.id)} devise={p.devise} actions={p.actions} />
        ))}
      </tbody>
      <Espaceur hauteur={(p.listes.length - (fin - debut)) * HAUTEUR_LIGNE_TELEPHONE} colonnes={largeurTotale} />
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

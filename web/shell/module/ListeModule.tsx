// The list view of a module screen: the heading with its count line and tools, then the indicator
// cards, the search bar, the selection bar and the table (or the empty states). The information
// line sits between the two, so the screen places them separately.
import { useMemo, useRef, type ReactNode } from 'react';
import type { DefinitionModule } from '../../core/definition';
import { texteIndicateur } from '../../core/modele';
import { TOUS_LES_STATUTS, type LectureModule, type VueModule } from '../../core/vue';
import type { useDocumentsModule } from '../../documents/DocumentsModule';
import type { Tri } from './etat-ecran';
import { ligneCompte } from './liste';
import { TableLarge, TableTelephone, type ActionsTable, type AlignementTable } from './Tables';

type Permissions = { peutEcrire: boolean; peutSupprimer: boolean };

export function TeteListe(p: {
  definition: DefinitionModule;
  vue: VueModule | null;
  peutEcrire: boolean;
  /** Below 640 px the tools fold behind "Outils". */
  etroit: boolean;
  outilsOuverts: boolean;
  onBasculerOutils: () => void;
  onFermerOutils: () => void;
  outils: ReactNode;
}) {
  return (
    <header className="korvel-module-tete">
      <h2 className="korvel-module-titre">{p.definition.nom}</h2>
      <p className="korvel-module-compte">{ligneCompte(p.vue?.enregistrements.length ?? 0, p.vue?.seulementExemples ?? false, p.peutEcrire)}</p>
      {p.etroit && (
        <button type="button" className="korvel-bouton korvel-outils-pli" aria-expanded={p.outilsOuverts} onClick={p.onBasculerOutils}>
          Outils {p.outilsOuverts ? '▴' : '▾'}
        </button>
      )}
      {(!p.etroit || p.outilsOuverts) && (
        // Using a tool closes the fold on narrow screens.
        <div className="korvel-outils-module" onClick={(e) => p.etroit && (e.target as HTMLElement).closest('button') && p.onFermerOutils()}>
          {p.outils}
        </div>
      )}
    </header>
  );
}

type Documents = Pick<
  ReturnType<typeof useDocumentsModule>,
  | 'modeAlignement' | 'barreAlignement' | 'occupe' | 'exporterSelection' | 'miseEnPage' | 'cible'
  | 'choisirCellule' | 'choisirEntete' | 'doubleClicCellule' | 'doubleClicEntete'
>;

/** The wide table's layout and alignment mode; its callbacks keep their identity across renders. */
function useAlignementTable(docs: Documents): AlignementTable {
  const docsCourant = useRef(docs);
  docsCourant.current = docs;
  const rappels = useMemo<AlignementTable['rappels']>(
    () => ({
      onCellule: (e, rang, colonne) => docsCourant.current.choisirCellule(e, rang, colonne),
      onEntete: (colonne) => docsCourant.current.choisirEntete(colonne),
      onDoubleCellule: (e, rang, colonne) => docsCourant.current.doubleClicCellule(e, rang, colonne),
      onDoubleEntete: (colonne) => docsCourant.current.doubleClicEntete(colonne),
    }),
    [],
  );
  return useMemo(
    () => ({ miseEnPage: docs.miseEnPage, actif: docs.modeAlignement, cible: docs.cible, rappels }),
    [docs.miseEnPage, docs.modeAlignement, docs.cible, rappels],
  );
}

export function ListeModule(p: {
  definition: DefinitionModule;
  devise: string;
  permissions: Permissions;
  /** The loaded records; none while they load. */
  lecture: LectureModule | null;
  /** Why the last read of the store failed, if it did. */
  erreurLecture: string | null;
  onRelire: () => void;
  vue: VueModule | null;
  recherche: string;
  statut: string;
  tri: Tri;
  selection: readonly string[];
  choisis: ReadonlySet<string>;
  telephone: boolean;
  /** Stable across renders, like the table's own callbacks. */
  actions: ActionsTable;
  /** Tools, alignment bar and table layout, selection export. */
  docs: Documents;
  onRechercher: (recherche: string) => void;
  onFiltrer: (statut: string) => void;
  onEffacerFiltres: () => void;
  onNouvelle: () => void;
  onSupprimerSelection: () => void;
}) {
  const { definition, devise, docs, lecture, vue, selection, tri } = p;
  const { peutEcrire, peutSupprimer } = p.permissions;
  const listes = vue?.enregistrements ?? [];
  const statutChamp = definition.champs.find((c) => c.type === 'statut');
  const alignement = useAlignementTable(docs);
  return (
    <>
      {vue && definition.indicateurs.length > 0 && (
        <div className="korvel-indicateurs">
          {definition.indicateurs.map((ind, i) => (
            <div key={ind.libelle} className="korvel-indicateur">
              <span className="korvel-indicateur-libelle">{ind.libelle}</span>
              <strong className="korvel-indicateur-valeur">{texteIndicateur(ind, vue.indicateurs[i] ?? 0, devise)}</strong>
            </div>
          ))}
        </div>
      )}
      <div className="korvel-barre-liste">
        <input
          type="search"
          className="korvel-saisie korvel-recherche"
          placeholder="Rechercher…"
          aria-label={`Rechercher dans ${definition.nom}`}
          value={p.recherche}
          onChange={(e) => p.onRechercher(e.target.value)}
        />
        {statutChamp && (
          <select className="korvel-saisie korvel-filtre" aria-label="Filtrer par statut" value={p.statut} onChange={(e) => p.onFiltrer(e.target.value)}>
            <option value={TOUS_LES_STATUTS}>Tous</option>
            {(statutChamp.options ?? []).map((o) => (
              <option key={o} value={o}>
                {o}
              </option>
            ))}
          </select>
        )}
        {peutEcrire && (
          <button type="button" className="korvel-bouton korvel-bouton-primaire korvel-ajouter" aria-label={`Ajouter ${definition.objetCentral}`} onClick={p.onNouvelle}>
            +
          </button>
        )}
      </div>
      {selection.length > 0 && (
        <div className="korvel-barre-selection">
          {peutSupprimer && (
            <button type="button" className="korvel-bouton korvel-bouton-destructif" onClick={p.onSupprimerSelection}>
              Supprimer ({selection.length})
            </button>
          )}
          <button type="button" className="korvel-bouton" disabled={docs.occupe} aria-busy={docs.occupe} onClick={() => void docs.exporterSelection(selection)}>
            Exporter PDF sélection
          </button>
        </div>
      )}
      {listes.length > 0 && docs.barreAlignement}
      {p.erreurLecture && (
        <div className="korvel-vide" role="alert">
          <p>{p.erreurLecture}</p>
          <button type="button" className="korvel-bouton" onClick={p.onRelire}>
            Réessayer
          </button>
        </div>
      )}
      {!lecture ? (
        !p.erreurLecture && <p className="korvel-vide">Chargement des données locales...</p>
      ) : lecture.enregistrements.length === 0 ? (
        <div className="korvel-vide">
          <p>Aucun élément enregistré dans {definition.nom}.</p>
          {peutEcrire && (
            <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={p.onNouvelle}>
              Créer le premier élément
            </button>
          )}
        </div>
      ) : listes.length === 0 ? (
        <div className="korvel-vide">
          <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
          <button type="button" className="korvel-bouton" onClick={p.onEffacerFiltres}>
            Effacer les filtres
          </button>
        </div>
      ) : p.telephone && !docs.modeAlignement ? (
        <TableTelephone definition={definition} listes={listes} selection={p.choisis} tri={tri} devise={devise} peutEcrire={peutEcrire} actions={p.actions} />
      ) : (
        <TableLarge
          definition={definition}
          listes={listes}
          selection={p.choisis}
          tri={tri}
          devise={devise}
          peutEcrire={peutEcrire}
          actions={p.actions}
          alignement={alignement}
        />
      )}
    </>
  );
}

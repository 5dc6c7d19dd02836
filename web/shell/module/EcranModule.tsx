// The working screen of one module: list with search, status filter, sort and indicators, the
// record form, the detail view and the dialogs around them. Everything module-specific comes from
// the definition; the decisions live in liste.ts, fiche.ts and operations.ts.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type FormEvent, type ReactNode } from 'react';
import type { DefinitionModule, Enregistrement } from '../../core/definition';
import { referenceAffichee, recalculer, texteIndicateur } from '../../core/modele';
import { calculerVue, lireModule, preparerLecture, TOUS_LES_STATUTS, type LectureModule } from '../../core/vue';
import { modeTelephone } from '../ecran-telephone';
import { CorpsFormulaire } from '../formulaire/ChampFormulaire';
import { suivreCalendrier } from '../formulaire/calendrier-ouvert';
import { presenterChamp } from '../formulaire/presentation';
import { Dialogue } from '../../ui/Dialogue';
import { stockageLocal } from '../../core/stockage-web';
import {
  cleBrouillon, ecrireBrouillon, effacerBrouillon, lireBrouillon, validerFiche, valeursEdition, valeursNouvelle, versionDeBase,
  type Valeurs,
} from './fiche';
import { basculerSelection, ligneCompte, referenceFiche, texteDetail, toutSelectionner, triApresClic } from './liste';
import { MESSAGES, enregistrerFiche, supprimerFiches, type Contexte, type SoumettreMutation } from './operations';
import { Badge, TableLarge, TableTelephone, type ActionsTable, type AlignementTable } from './Tables';
import { useDocumentsModule } from '../../documents/DocumentsModule';
import { structureParDefaut, type Structure } from '../../core/parametres';
import { useLargeurFenetre } from './virtualisation';
import { lireMemoireVue, ecrireMemoireVue } from './memoire-vue';
import '../formulaire/formulaire.css';
import './module.css';
import './fiche.css';

export type VueEcran = 'liste' | 'formulaire' | 'fiche';

export interface ProprietesEcranModule {
  definition: DefinitionModule;
  /** The acting user's identifier, written into the journal. */
  identifiant: string;
  permissions: { peutEcrire: boolean; peutSupprimer: boolean };
  /** Currency label of the organisation. */
  devise: string;
  /** Organisation settings printed on documents (the defaults when absent). */
  structure?: Structure;
  formation: boolean;
  /** On a secondary device: the snapshot tables and the change submission. */
  secondaire?: { tables: Readonly<Record<string, readonly Enregistrement[] | undefined>>; soumettre: SoumettreMutation } | null;
  onEntrerFormation?: (moduleId: string) => void;
  onDonneesModifiees?: () => void;
  onFormulaireModifie?: (sale: boolean) => void;
  onVueChangee?: (vue: VueEcran) => void;
  /** A calendar popover of the form opened or closed. */
  onCalendrierOuvert?: (ouvert: boolean) => void;
}

/** A module or a training switch starts the screen afresh. */
export function EcranModule(p: ProprietesEcranModule) {
  return <Ecran key={`${p.definition.id}|${p.formation}`} {...p} />;
}

type Suppression = { ids: string[]; libelle: string };

function pointeurGrossier(): boolean {
  try {
    return window.matchMedia?.('(pointer: coarse)').matches ?? false;
  } catch {
    return false;
  }
}

function Ecran(p: ProprietesEcranModule) {
  const { definition, devise, permissions } = p;
  const { peutEcrire, peutSupprimer } = permissions;
  const memoire = useMemo(() => lireMemoireVue(definition), [definition]);
  const [lecture, setLecture] = useState<LectureModule | null>(null);
  const [recherche, setRecherche] = useState(memoire.recherche);
  const [statut, setStatut] = useState(memoire.statut);
  const [tri, setTri] = useState(memoire.tri);
  const [selection, setSelection] = useState<string[]>([]);
  const [vue, setVue] = useState<VueEcran>('liste');
  const [edite, setEdite] = useState<Enregistrement | null>(null);
  const [versionBase, setVersionBase] = useState(1);
  const [valeurs, setValeurs] = useState<Valeurs>({});
  const [erreurs, setErreurs] = useState<Record<string, string>>({});
  const [sale, setSale] = useState(false);
  const [courant, setCourant] = useState<Enregistrement | null>(null);
  const [message, setMessage] = useState('');
  const [nonEnregistre, setNonEnregistre] = useState(false);
  const [suppression, setSuppression] = useState<Suppression | null>(null);
  const [feuille, setFeuille] = useState<string | null>(null);
  const [occupe, setOccupe] = useState(false);
  const positionRetour = useRef(memoire.defilement);
  const aRestaurer = useRef<number | null>(null);
  const { largeur, hauteur } = useLargeurFenetre();
  const telephone = modeTelephone({ largeur, hauteur, pointeurGrossier: pointeurGrossier() });
  const etroit = largeur < 640;
  const tableSecondaire = p.secondaire && !p.formation ? p.secondaire.tables[definition.table] : undefined;
  const statutChamp = definition.champs.find((c) => c.type === 'statut');

  const contexte: Contexte = { definition, utilisateur: p.identifiant, formation: p.formation, soumettre: p.secondaire?.soumettre ?? null };

  const charger = useCallback(async () => {
    if (p.secondaire && !p.formation) {
      setLecture(preparerLecture(definition, tableSecondaire ?? [], false));
      return;
    }
    try {
      setLecture(await lireModule(definition, p.formation));
    } catch {
      setLecture((l) => l ?? preparerLecture(definition, [], p.formation));
    }
  }, [definition, p.formation, tableSecondaire, Boolean(p.secondaire)]);

  useEffect(() => {
    void charger();
  }, [charger]);

  // The first search character would otherwise pay for the search texts of every record.
  useEffect(() => {
    if (!lecture || lecture.enregistrements.length < 2000) return;
    const plus = window as { requestIdleCallback?: (f: () => void) => number; cancelIdleCallback?: (n: number) => void };
    const preparer = () => void calculerVue(lecture, { recherche: 'a', statut: TOUS_LES_STATUTS, tri: null });
    if (plus.requestIdleCallback) {
      const n = plus.requestIdleCallback(preparer);
      return () => plus.cancelIdleCallback?.(n);
    }
    const n = window.setTimeout(preparer, 300);
    return () => window.clearTimeout(n);
  }, [lecture]);

  const liste = useMemo(() => (lecture ? calculerVue(lecture, { recherche, statut, tri }) : null), [lecture, recherche, statut, tri]);
  const listes = liste?.enregistrements ?? [];
  const choisis = useMemo(() => new Set(selection), [selection]);

  // Documents: orientations, table layout and alignment mode, exports, printing, A4 preview.
  const structure = useMemo(() => p.structure ?? { ...structureParDefaut(), devise }, [p.structure, devise]);
  const docs = useDocumentsModule({ definition, structure, listes, statutOperation: message, setMessage });
  const docsCourant = useRef(docs);
  docsCourant.current = docs;
  const rappelsAlignement = useMemo<AlignementTable['rappels']>(
    () => ({
      onCellule: (e, rang, colonne) => docsCourant.current.choisirCellule(e, rang, colonne),
      onEntete: (colonne) => docsCourant.current.choisirEntete(colonne),
      onDoubleCellule: (e, rang, colonne) => docsCourant.current.doubleClicCellule(e, rang, colonne),
      onDoubleEntete: (colonne) => docsCourant.current.doubleClicEntete(colonne),
    }),
    [],
  );
  const alignementTable = useMemo<AlignementTable>(
    () => ({ miseEnPage: docs.miseEnPage, actif: docs.modeAlignement, cible: docs.cible, rappels: rappelsAlignement }),
    [docs.miseEnPage, docs.modeAlignement, docs.cible, rappelsAlignement],
  );
  const [outilsOuverts, setOutilsOuverts] = useState(false);

  useEffect(() => {
    ecrireMemoireVue(definition.id, { recherche, statut, tri, defilement: positionRetour.current });
  }, [definition.id, recherche, statut, tri]);

  const rappels = useRef(p);
  rappels.current = p;
  useEffect(() => suivreCalendrier((ouvert) => rappels.current.onCalendrierOuvert?.(ouvert)), []);
  useEffect(() => {
    rappels.current.onVueChangee?.(vue);
  }, [vue]);
  useEffect(() => {
    rappels.current.onFormulaireModifie?.(vue === 'formulaire' && sale);
  }, [vue, sale]);

  useLayoutEffect(() => {
    if (vue === 'liste' && aRestaurer.current !== null) {
      window.scrollTo(0, aRestaurer.current);
      aRestaurer.current = null;
    }
  }, [vue, liste]);

  const retenirDefilement = () => {
    positionRetour.current = window.scrollY;
    ecrireMemoireVue(definition.id, { recherche, statut, tri, defilement: positionRetour.current });
  };

  const versListe = () => {
    setSale(false);
    setNonEnregistre(false);
    setEdite(null);
    aRestaurer.current = positionRetour.current;
    setVue('liste');
  };

  const ouvrirFiche = (e: Enregistrement) => {
    retenirDefilement();
    setFeuille(null);
    setCourant(e);
    setVue('fiche');
    window.scrollTo(0, 0);
  };

  const nouvelle = () => {
    if (!peutEcrire) {
      setMessage(MESSAGES.refusCreation);
      return;
    }
    retenirDefilement();
    const brouillon = lireBrouillon(stockageLocal(), cleBrouillon(definition.id, p.formation));
    setValeurs(valeursNouvelle(definition, brouillon));
    setEdite(null);
    setVersionBase(1);
    setErreurs({});
    setSale(false);
    setNonEnregistre(false);
    setSuppression(null);
    setFeuille(null);
    setVue('formulaire');
    window.scrollTo(0, 0);
  };

  const modifier = (e: Enregistrement) => {
    if (!peutEcrire) {
      setMessage(MESSAGES.refusModification);
      return;
    }
    if (vue === 'liste') retenirDefilement();
    setValeurs(valeursEdition(definition, e));
    setEdite(e);
    setVersionBase(versionDeBase(e));
    setErreurs({});
    setSale(false);
    setNonEnregistre(false);
    setSuppression(null);
    setFeuille(null);
    setVue('formulaire');
    window.scrollTo(0, 0);
  };

  const changer = useCallback(
    (cle: string, valeur: unknown) => {
      setValeurs((v) => {
        const suivantes = recalculer(definition, { ...v, [cle]: valeur });
        if (!edite) ecrireBrouillon(stockageLocal(), cleBrouillon(definition.id, p.formation), suivantes);
        return suivantes;
      });
      // The field's old error no longer describes what is typed now.
      setErreurs((e) => {
        if (!(cle in e)) return e;
        const { [cle]: _, ...reste } = e;
        return reste;
      });
      setSale(true);
    },
    [definition, edite, p.formation],
  );

  const enregistrerFormulaire = async () => {
    if (!peutEcrire) {
      setMessage(MESSAGES.refusEnregistrement);
      return;
    }
    if (occupe) return;
    const trouvees = validerFiche(definition, valeurs);
    if (Object.keys(trouvees).length > 0) {
      setErreurs(trouvees);
      setNonEnregistre(false);
      return;
    }
    setOccupe(true);
    const r = await enregistrerFiche(contexte, valeurs, edite, versionBase);
    setOccupe(false);
    setNonEnregistre(false);
    setMessage(r.message);
    if (!r.ok) {
      if (r.conflit) versListe();
      return;
    }
    if (!edite) effacerBrouillon(stockageLocal(), cleBrouillon(definition.id, p.formation));
    setSuppression(null);
    setFeuille(null);
    setCourant(r.enregistrement);
    await charger();
    p.onDonneesModifiees?.();
    versListe();
  };

  const quitter = () => {
    if (vue === 'formulaire' && sale) setNonEnregistre(true);
    else versListe();
  };

  const demanderSuppression = (ids: string[], libelle: string) => {
    if (!peutSupprimer) {
      setMessage(MESSAGES.refusSuppression);
      return;
    }
    setFeuille(null);
    setSuppression({ ids, libelle });
  };

  const confirmerSuppression = async () => {
    if (!suppression || occupe) return;
    setOccupe(true);
    const r = await supprimerFiches(contexte, suppression.ids);
    setOccupe(false);
    setSuppression(null);
    const partis = new Set(r.supprimes);
    setSelection((s) => s.filter((id) => !partis.has(id)));
    if (vue === 'fiche' && courant && partis.has(courant.id)) versListe();
    if (partis.size > 0) {
      await charger();
      p.onDonneesModifiees?.();
    }
    setMessage(r.message);
  };

  // The shell's back request: the screen consumes it while it has something to close.
  const retour = useRef<() => boolean>(() => false);
  retour.current = () => {
    if (nonEnregistre) setNonEnregistre(false);
    else if (outilsOuverts) setOutilsOuverts(false);
    else if (suppression) setSuppression(null);
    else if (docsCourant.current.apercuOuvert) docsCourant.current.fermerApercu();
    else if (feuille) setFeuille(null);
    else if (vue !== 'liste') quitter();
    else return false;
    return true;
  };
  useEffect(() => {
    const ecouter = (e: Event) => {
      if (retour.current()) e.preventDefault();
    };
    window.addEventListener('korvel-back-module', ecouter);
    return () => window.removeEventListener('korvel-back-module', ecouter);
  }, []);

  // Row actions keep their identity so that unchanged rows are not drawn again.
  const dernier = useRef({ ouvrirFiche, modifier, listes });
  dernier.current = { ouvrirFiche, modifier, listes };
  const actions: ActionsTable = useMemo(
    () => ({
      onTrier: (colonne) => setTri((t) => triApresClic(t, colonne)),
      onBasculer: (id) => setSelection((s) => basculerSelection(s, id)),
      onToutSelectionner: () => setSelection((s) => toutSelectionner(s, dernier.current.listes)),
      onOuvrir: (e) => dernier.current.ouvrirFiche(e),
      onModifier: (e) => dernier.current.modifier(e),
      onActions: (e) => setFeuille(e.id),
    }),
    [],
  );

  const effacerFiltres = () => {
    setRecherche('');
    setStatut(TOUS_LES_STATUTS);
  };

  const titreContexte =
    vue === 'formulaire' ? `${edite ? 'Modifier' : 'Nouveau'} · ${definition.objetCentral}` : `Fiche · ${definition.objetCentral}`;
  const feuilleFiche = feuille ? listes.find((e) => e.id === feuille) ?? lecture?.enregistrements.find((e) => e.id === feuille) ?? null : null;

  return (
    <section className={`korvel-module${telephone ? ' korvel-module-telephone' : ''}`} data-testid={`module-${definition.id}`} data-vue={vue}>
      {etroit && vue !== 'liste' && (
        <div className="korvel-barre-contexte-module">
          <button type="button" className="korvel-bouton" onClick={quitter}>
            Retour
          </button>
          <span className="korvel-barre-contexte-titre">{titreContexte}</span>
          <button type="button" className="korvel-bouton" onClick={quitter}>
            {vue === 'formulaire' ? 'Annuler' : 'Fermer'}
          </button>
        </div>
      )}

      {vue === 'liste' && (
        <header className="korvel-module-tete">
          <h2 className="korvel-module-titre">{definition.nom}</h2>
          <p className="korvel-module-compte">{ligneCompte(listes.length, liste?.seulementExemples ?? false, peutEcrire)}</p>
          {etroit && (
            <button type="button" className="korvel-bouton korvel-outils-pli" aria-expanded={outilsOuverts} onClick={() => setOutilsOuverts((o) => !o)}>
              Outils {outilsOuverts ? '▴' : '▾'}
            </button>
          )}
          {(!etroit || outilsOuverts) && (
            // Using a tool closes the fold on narrow screens.
            <div className="korvel-outils-module" onClick={(e) => etroit && (e.target as HTMLElement).closest('button') && setOutilsOuverts(false)}>
              {docs.outilsListe}
            </div>
          )}
        </header>
      )}

      {message !== '' && (
        <div className="korvel-message" role="status">
          <span>{message}</span>
          <button type="button" className="korvel-bouton-petit" aria-label="Fermer le message" onClick={() => setMessage('')}>
            Fermer
          </button>
        </div>
      )}

      {vue === 'liste' && (
        <>
          {liste && definition.indicateurs.length > 0 && (
            <div className="korvel-indicateurs">
              {definition.indicateurs.map((ind, i) => (
                <div key={ind.libelle} className="korvel-indicateur">
                  <span className="korvel-indicateur-libelle">{ind.libelle}</span>
                  <strong className="korvel-indicateur-valeur">{texteIndicateur(ind, liste.indicateurs[i] ?? 0, devise)}</strong>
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
              value={recherche}
              onChange={(e) => setRecherche(e.target.value)}
            />
            {statutChamp && (
              <select className="korvel-saisie korvel-filtre" aria-label="Filtrer par statut" value={statut} onChange={(e) => setStatut(e.target.value)}>
                <option value={TOUS_LES_STATUTS}>Tous</option>
                {(statutChamp.options ?? []).map((o) => (
                  <option key={o} value={o}>
                    {o}
                  </option>
                ))}
              </select>
            )}
            {peutEcrire && (
              <button type="button" className="korvel-bouton korvel-bouton-primaire korvel-ajouter" aria-label={`Ajouter ${definition.objetCentral}`} onClick={nouvelle}>
                +
              </button>
            )}
          </div>
          {selection.length > 0 && (
            <div className="korvel-barre-selection">
              {peutSupprimer && (
                <button type="button" className="korvel-bouton korvel-bouton-destructif" onClick={() => demanderSuppression(selection, `${selection.length} élément(s) sélectionné(s)`)}>
                  Supprimer ({selection.length})
                </button>
              )}
              <button type="button" className="korvel-bouton" disabled={docs.occupe} aria-busy={docs.occupe} onClick={() => void docs.exporterSelection(selection)}>
                Exporter PDF sélection
              </button>
            </div>
          )}
          {listes.length > 0 && docs.barreAlignement}
          {!lecture ? (
            <p className="korvel-vide">Chargement des données locales...</p>
          ) : lecture.enregistrements.length === 0 ? (
            <div className="korvel-vide">
              <p>Aucun élément enregistré dans {definition.nom}.</p>
              {peutEcrire && (
                <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={nouvelle}>
                  Créer le premier élément
                </button>
              )}
            </div>
          ) : listes.length === 0 ? (
            <div className="korvel-vide">
              <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
              <button type="button" className="korvel-bouton" onClick={effacerFiltres}>
                Effacer les filtres
              </button>
            </div>
          ) : telephone && !docs.modeAlignement ? (
            <TableTelephone definition={definition} listes={listes} selection={choisis} tri={tri} devise={devise} peutEcrire={peutEcrire} actions={actions} />
          ) : (
            <TableLarge
              definition={definition}
              listes={listes}
              selection={choisis}
              tri={tri}
              devise={devise}
              peutEcrire={peutEcrire}
              actions={actions}
              alignement={alignementTable}
            />
          )}
        </>
      )}

      {vue === 'fiche' && courant && (
        <VueFiche
          definition={definition}
          enregistrement={courant}
          devise={devise}
          etroit={etroit}
          permissions={permissions}
          onRetour={quitter}
          onModifier={() => modifier(courant)}
          onSupprimer={() => demanderSuppression([courant.id], `cette fiche (${definition.objetCentral})`)}
          actionsDocuments={docs.actionsFiche(courant, telephone)}
        />
      )}

      {vue === 'formulaire' && (
        <form
          className="korvel-formulaire"
          noValidate
          onSubmit={(e: FormEvent) => {
            e.preventDefault();
            void enregistrerFormulaire();
          }}
        >
          <div className="korvel-module-tete korvel-tete-ligne">
            <h2 className="korvel-module-titre">{`${edite ? 'Modifier' : 'Enregistrer'} — ${definition.objetCentral}`}</h2>
            {!edite && !p.formation && p.onEntrerFormation && (
              <button type="button" className="korvel-bouton" onClick={() => p.onEntrerFormation?.(definition.id)}>
                S'entraîner sur ce formulaire
              </button>
            )}
            {!etroit && (
              <button type="button" className="korvel-bouton korvel-retour-liste" onClick={quitter}>
                Retour à la liste
              </button>
            )}
          </div>
          <CorpsFormulaire champs={definition.champs} valeurs={valeurs} erreurs={erreurs} devise={devise} onChange={changer} />
          <div className="korvel-actions-formulaire">
            <button type="button" className="korvel-bouton" onClick={quitter}>
              Annuler
            </button>
            <button type="submit" className="korvel-bouton korvel-bouton-primaire" disabled={occupe}>
              {edite ? 'Mettre à jour' : 'Enregistrer'}
            </button>
          </div>
        </form>
      )}

      {nonEnregistre && (
        <Dialogue titre="Modifications non enregistrées" nom="Modifications non enregistrées" onFermer={() => setNonEnregistre(false)}>
          <p>Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos modifications ?</p>
          <div className="korvel-dialogue-actions">
            <button type="button" className="korvel-bouton" data-focus-initial onClick={() => setNonEnregistre(false)}>
              Continuer la saisie
            </button>
            <button type="button" className="korvel-bouton korvel-bouton-destructif" onClick={versListe}>
              Abandonner
            </button>
            <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={() => void enregistrerFormulaire()}>
              Enregistrer
            </button>
          </div>
        </Dialogue>
      )}

      {suppression && (
        <Dialogue titre="Confirmer la suppression" nom="Confirmer la suppression" onFermer={() => setSuppression(null)}>
          <p>
            Voulez-vous supprimer définitivement <strong>{suppression.libelle}</strong> ? Cette opération est enregistrée dans le journal d'audit SHA-256.
          </p>
          <div className="korvel-dialogue-actions">
            <button type="button" className="korvel-bouton" data-focus-initial onClick={() => setSuppression(null)}>
              Annuler
            </button>
            <button type="button" className="korvel-bouton korvel-bouton-destructif" disabled={occupe} onClick={() => void confirmerSuppression()}>
              Confirmer la suppression
            </button>
          </div>
        </Dialogue>
      )}

      {feuilleFiche && (
        <Dialogue titre={referenceAffichee(feuilleFiche)} onFermer={() => setFeuille(null)} fermerDehors className="korvel-feuille">
          <div className="korvel-feuille-haut">
            <button type="button" className="korvel-bouton" onClick={() => setFeuille(null)}>
              Retour
            </button>
            <button type="button" className="korvel-bouton" onClick={() => setFeuille(null)}>
              Fermer
            </button>
          </div>
          <div className="korvel-feuille-entrees">
            <button type="button" className="korvel-bouton" onClick={() => ouvrirFiche(feuilleFiche)}>
              Ouvrir la fiche détaillée
            </button>
            {peutEcrire && (
              <button type="button" className="korvel-bouton" onClick={() => modifier(feuilleFiche)}>
                Modifier l'enregistrement
              </button>
            )}
            <button type="button" className="korvel-bouton" onClick={() => (setFeuille(null), docs.ouvrirApercuFiche(feuilleFiche))}>
              Consulter / PDF A4 interne
            </button>
            <button type="button" className="korvel-bouton" onClick={() => (setFeuille(null), docs.imprimerFiche(feuilleFiche))}>
              Imprimer A4
            </button>
            {peutSupprimer && (
              <button type="button" className="korvel-bouton korvel-bouton-destructif" onClick={() => demanderSuppression([feuilleFiche.id], referenceAffichee(feuilleFiche))}>
                Supprimer
              </button>
            )}
          </div>
        </Dialogue>
      )}
      {docs.fenetreApercu}
    </section>
  );
}

function VueFiche(p: {
  definition: DefinitionModule;
  enregistrement: Enregistrement;
  devise: string;
  etroit: boolean;
  permissions: { peutEcrire: boolean; peutSupprimer: boolean };
  onRetour: () => void;
  onModifier: () => void;
  onSupprimer: () => void;
  /** Orientation, preview, print and PDF export of this record. */
  actionsDocuments?: ReactNode;
}) {
  const { definition, enregistrement: e, devise } = p;
  const statut = definition.champs.find((c) => c.type === 'statut');
  return (
    <article className="korvel-fiche">
      <div className="korvel-module-tete korvel-tete-ligne">
        <div>
          <h2 className="korvel-module-titre">{`Fiche ${definition.objetCentral} — ${referenceFiche(definition, e)}`}</h2>
          <p className="korvel-module-compte">Version {String(e.version_enregistrement ?? 1)}</p>
        </div>
        {statut && e[statut.cle] !== undefined && e[statut.cle] !== '' && <Badge statut={e[statut.cle]} />}
        {!p.etroit && (
          <button type="button" className="korvel-bouton korvel-retour-liste" onClick={p.onRetour}>
            Retour à la liste
          </button>
        )}
      </div>
      <dl className="korvel-fiche-elements">
        {definition.champs.map((c) => {
          const texte = texteDetail(c, e[c.cle], devise);
          const large = c.type === 'textarea' || texte.length > 26;
          return (
            <div key={c.cle} className={`korvel-fiche-element${large ? ' korvel-fiche-large' : ''}`}>
              <dt>{presenterChamp(c, devise).libelleCourt}</dt>
              <dd>{c.type === 'statut' && texte !== '—' ? <Badge statut={e[c.cle]} /> : texte}</dd>
            </div>
          );
        })}
      </dl>
      <div className="korvel-actions-formulaire">
        {p.permissions.peutSupprimer && (
          <button type="button" className="korvel-bouton korvel-bouton-destructif" onClick={p.onSupprimer}>
            Supprimer
          </button>
        )}
        {p.permissions.peutEcrire && (
          <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={p.onModifier}>
            Modifier
          </button>
        )}
        {p.actionsDocuments}
      </div>
    </article>
  );
}

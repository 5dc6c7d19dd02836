// The working screen of one module: list with search, status filter, sort and indicators, the
// record form, the detail view and the dialogs around them. Everything module-specific comes from
// the definition. What the screen shows changes only through the reducer of etat-ecran.ts; this
// component reads storage, scrolls, saves and deletes around it, and composes the parts.
import { useCallback, useEffect, useLayoutEffect, useMemo, useReducer, useRef } from 'react';
import type { DefinitionModule, Enregistrement } from '../../core/definition';
import { referenceAffichee } from '../../core/modele';
import { structureParDefaut, type Structure } from '../../core/parametres';
import { stockageLocal } from '../../core/stockage-web';
import { calculerVue } from '../../core/vue';
import { useDocumentsModule } from '../../documents/DocumentsModule';
import { OutilsCsv } from '../../exchange/OutilsCsv';
import { modeTelephone } from '../ecran-telephone';
import { ContexteReferences } from '../formulaire/ChampFormulaire';
import { BarreContexte, LigneMessage } from './BarresModule';
import { DialogueNonEnregistre, DialogueSuppression } from './DialoguesModule';
import { brouillonAEcrire, etatInitial, premierAFermer, reduireEcran, type VueEcran } from './etat-ecran';
import { FeuilleActions } from './FeuilleActions';
import { cleBrouillon, ecrireBrouillon, effacerBrouillon, lireBrouillon, validerFiche, valeursEdition, valeursNouvelle } from './fiche';
import { FormulaireModule } from './FormulaireModule';
import { ListeModule, TeteListe } from './ListeModule';
import { lireMemoireVue, ecrireMemoireVue } from './memoire-vue';
import { MESSAGES, enregistrerFiche, supprimerFiches, type Contexte, type SoumettreMutation } from './operations';
import type { ActionsTable } from './Tables';
import { useLectureModule } from './useLectureModule';
import { useReferencesModule } from './useReferencesModule';
import { useLiensCoquille } from './useLiensCoquille';
import { useLargeurFenetre } from './virtualisation';
import { VueFiche } from './VueFiche';
import '../formulaire/formulaire.css';
import './module.css';
import './fiche.css';

export type { VueEcran } from './etat-ecran';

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
  /** "Créer le bail" on a record of this module (a rental file), for those who manage rents. */
  onCreerBail?: ((fiche: Enregistrement) => void) | undefined;
}

/** A module or a training switch starts the screen afresh. */
export function EcranModule(p: ProprietesEcranModule) {
  return <Ecran key={`${p.definition.id}|${p.formation}`} {...p} />;
}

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
  const [etat, envoyer] = useReducer(reduireEcran, memoire, etatInitial);
  const { vue, recherche, statut, tri, selection } = etat;
  const { lecture, erreur: erreurLecture, charger } = useLectureModule(definition, p.formation, p.secondaire);
  const references = useReferencesModule(definition, p.formation, p.secondaire, lecture);
  const { largeur, hauteur } = useLargeurFenetre();
  const telephone = modeTelephone({ largeur, hauteur, pointeurGrossier: pointeurGrossier() });
  const etroit = largeur < 640;
  const cle = cleBrouillon(definition.id, p.formation);
  const contexte: Contexte = { definition, utilisateur: p.identifiant, formation: p.formation, soumettre: p.secondaire?.soumettre ?? null };

  const liste = useMemo(() => (lecture ? calculerVue(lecture, { recherche, statut, tri }) : null), [lecture, recherche, statut, tri]);
  const listes = liste?.enregistrements ?? [];
  const choisis = useMemo(() => new Set(selection), [selection]);

  // Documents: orientations, table layout and alignment mode, exports, printing, A4 preview.
  const structure = useMemo(() => p.structure ?? { ...structureParDefaut(), devise }, [p.structure, devise]);
  const direMessage = useCallback((message: string) => envoyer({ type: 'message', message }), []);
  const docs = useDocumentsModule({ definition, structure, listes, references: references?.fiches, statutOperation: etat.message, setMessage: direMessage });

  // The scroll position the list returns to when the form or the detail view closes.
  const positionRetour = useRef(memoire.defilement);
  useEffect(() => {
    ecrireMemoireVue(definition.id, { recherche, statut, tri, defilement: positionRetour.current });
  }, [definition.id, recherche, statut, tri]);
  const retenirDefilement = () => {
    positionRetour.current = window.scrollY;
    ecrireMemoireVue(definition.id, { recherche, statut, tri, defilement: positionRetour.current });
  };
  // The form and the detail view open at the top; the list comes back where it was left.
  const vuePrecedente = useRef(vue);
  useLayoutEffect(() => {
    if (vue === vuePrecedente.current) return;
    vuePrecedente.current = vue;
    window.scrollTo(0, vue === 'liste' ? positionRetour.current : 0);
  }, [vue]);

  // A new record's draft is kept at every change, so that leaving the form loses nothing typed.
  const brouillon = brouillonAEcrire(etat);
  useEffect(() => {
    if (brouillon) ecrireBrouillon(stockageLocal(), cle, brouillon);
  }, [brouillon, cle]);

  const refuser = (message: string) => envoyer({ type: 'message', message });

  const ouvrirFiche = (e: Enregistrement) => {
    retenirDefilement();
    envoyer({ type: 'ouvrirFiche', enregistrement: e });
  };

  const nouvelle = () => {
    if (!peutEcrire) return refuser(MESSAGES.refusCreation);
    retenirDefilement();
    envoyer({ type: 'ouvrirFormulaire', edite: null, valeurs: valeursNouvelle(definition, lireBrouillon(stockageLocal(), cle)) });
  };

  const modifier = (e: Enregistrement) => {
    if (!peutEcrire) return refuser(MESSAGES.refusModification);
    if (vue === 'liste') retenirDefilement();
    envoyer({ type: 'ouvrirFormulaire', edite: e, valeurs: valeursEdition(definition, e) });
  };

  const changer = useCallback((cle: string, valeur: unknown) => envoyer({ type: 'changer', definition, cle, valeur }), [definition]);

  const enregistrerFormulaire = async () => {
    if (!peutEcrire) return refuser(MESSAGES.refusEnregistrement);
    if (etat.occupe) return;
    const { valeurs, edite } = etat;
    const erreurs = validerFiche(definition, valeurs);
    if (Object.keys(erreurs).length > 0) return envoyer({ type: 'erreursFormulaire', erreurs });
    envoyer({ type: 'debutOperation' });
    const r = await enregistrerFiche(contexte, valeurs, edite, etat.versionBase);
    if (!r.ok) return envoyer({ type: 'enregistrementTermine', message: r.message, enregistrement: null, conflit: r.conflit ?? false });
    if (!edite) effacerBrouillon(stockageLocal(), cle);
    // The form stays busy while the list reloads; the message then comes with the list it describes.
    envoyer({ type: 'fermer', quoi: 'nonEnregistre' });
    await charger();
    envoyer({ type: 'enregistrementTermine', message: r.message, enregistrement: r.enregistrement });
    p.onDonneesModifiees?.();
  };

  const quitter = () => envoyer({ type: 'quitter' });

  const demanderSuppression = (ids: string[], libelle: string) => {
    if (!peutSupprimer) return refuser(MESSAGES.refusSuppression);
    envoyer({ type: 'demanderSuppression', suppression: { ids, libelle } });
  };

  const confirmerSuppression = async () => {
    const { suppression } = etat;
    if (!suppression || etat.occupe) return;
    envoyer({ type: 'debutOperation' });
    const r = await supprimerFiches(contexte, suppression.ids);
    envoyer({ type: 'suppressionTerminee', supprimes: r.supprimes });
    if (r.supprimes.length > 0) {
      await charger();
      p.onDonneesModifiees?.();
    }
    envoyer({ type: 'message', message: r.message });
  };

  // The shell's back request closes the first thing open, the A4 preview included.
  useLiensCoquille(p, vue, etat.sale, () => {
    const quoi = premierAFermer(etat, docs.apercuOuvert);
    if (quoi === null) return false;
    if (quoi === 'apercu') docs.fermerApercu();
    else envoyer({ type: 'fermer', quoi });
    return true;
  });

  // Row actions keep their identity so that unchanged rows are not drawn again.
  const dernier = useRef({ ouvrirFiche, modifier, listes });
  dernier.current = { ouvrirFiche, modifier, listes };
  const actions: ActionsTable = useMemo(
    () => ({
      onTrier: (colonne) => envoyer({ type: 'trier', colonne }),
      onBasculer: (id) => envoyer({ type: 'basculerSelection', id }),
      onToutSelectionner: () => envoyer({ type: 'toutSelectionner', listes: dernier.current.listes }),
      onOuvrir: (e) => dernier.current.ouvrirFiche(e),
      onModifier: (e) => dernier.current.modifier(e),
      onActions: (e) => envoyer({ type: 'ouvrirFeuille', id: e.id }),
    }),
    [],
  );

  const { courant, edite, feuille } = etat;
  const feuilleFiche = feuille ? listes.find((e) => e.id === feuille) ?? lecture?.enregistrements.find((e) => e.id === feuille) ?? null : null;
  const fermerFeuille = () => envoyer({ type: 'fermer', quoi: 'feuille' });

  const ecran = (
    <section className={`korvel-module${telephone ? ' korvel-module-telephone' : ''}`} data-testid={`module-${definition.id}`} data-vue={vue}>
      {etroit && vue !== 'liste' && (
        <BarreContexte vue={vue} modification={edite !== null} objetCentral={definition.objetCentral} onQuitter={quitter} />
      )}
      {vue === 'liste' && (
        <TeteListe
          definition={definition}
          vue={liste}
          peutEcrire={peutEcrire}
          etroit={etroit}
          outilsOuverts={etat.outilsOuverts}
          onBasculerOutils={() => envoyer({ type: 'basculerOutils' })}
          onFermerOutils={() => envoyer({ type: 'fermer', quoi: 'outils' })}
          outils={
            <>
              {docs.outilsListe}
              <OutilsCsv
                definition={definition}
                listes={listes}
                existants={lecture?.enregistrements ?? []}
                peutEcrire={peutEcrire}
                utilisateur={p.identifiant}
                formation={p.formation}
                enregistrerUn={contexte.soumettre && !p.formation ? async (v) => (await enregistrerFiche(contexte, v, null, 0)).ok : null}
                onMessage={direMessage}
                apresImport={async () => (await charger(), p.onDonneesModifiees?.())}
              />
            </>
          }
        />
      )}
      {etat.message !== '' && <LigneMessage message={etat.message} onFermer={() => envoyer({ type: 'message', message: '' })} />}
      {vue === 'liste' && (
        <ListeModule
          definition={definition}
          devise={devise}
          permissions={permissions}
          lecture={lecture}
          erreurLecture={erreurLecture}
          onRelire={() => void charger()}
          vue={liste}
          recherche={recherche}
          statut={statut}
          tri={tri}
          selection={selection}
          choisis={choisis}
          telephone={telephone}
          actions={actions}
          docs={docs}
          onRechercher={(texte) => envoyer({ type: 'rechercher', recherche: texte })}
          onFiltrer={(choix) => envoyer({ type: 'filtrer', statut: choix })}
          onEffacerFiltres={() => envoyer({ type: 'effacerFiltres' })}
          onNouvelle={nouvelle}
          onSupprimerSelection={() => demanderSuppression(selection, `${selection.length} élément(s) sélectionné(s)`)}
        />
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
          actionsDocuments={
            <>
              {p.onCreerBail && (
                <button type="button" className="korvel-bouton" onClick={() => p.onCreerBail?.(courant)}>
                  Créer le bail
                </button>
              )}
              {docs.actionsFiche(courant, telephone)}
            </>
          }
        />
      )}
      {vue === 'formulaire' && (
        <FormulaireModule
          definition={definition}
          modification={edite !== null}
          valeurs={etat.valeurs}
          erreurs={etat.erreurs}
          devise={devise}
          etroit={etroit}
          occupe={etat.occupe}
          onEntrerFormation={!p.formation && p.onEntrerFormation ? () => p.onEntrerFormation?.(definition.id) : undefined}
          onChange={changer}
          onEnregistrer={() => void enregistrerFormulaire()}
          onQuitter={quitter}
        />
      )}
      {etat.nonEnregistre && (
        <DialogueNonEnregistre
          onContinuer={() => envoyer({ type: 'fermer', quoi: 'nonEnregistre' })}
          onAbandonner={() => envoyer({ type: 'abandonner' })}
          onEnregistrer={() => void enregistrerFormulaire()}
        />
      )}
      {etat.suppression && (
        <DialogueSuppression
          formation={p.formation}
          suppression={etat.suppression}
          occupe={etat.occupe}
          onAnnuler={() => envoyer({ type: 'fermer', quoi: 'suppression' })}
          onConfirmer={() => void confirmerSuppression()}
        />
      )}
      {feuilleFiche && (
        <FeuilleActions
          enregistrement={feuilleFiche}
          permissions={permissions}
          onFermer={fermerFeuille}
          onOuvrir={() => ouvrirFiche(feuilleFiche)}
          onModifier={() => modifier(feuilleFiche)}
          onApercu={() => (fermerFeuille(), docs.ouvrirApercuFiche(feuilleFiche))}
          onImprimer={() => (fermerFeuille(), docs.imprimerFiche(feuilleFiche))}
          onSupprimer={() => demanderSuppression([feuilleFiche.id], referenceAffichee(feuilleFiche))}
        />
      )}
      {docs.fenetreApercu}
    </section>
  );
  return <ContexteReferences.Provider value={references}>{ecran}</ContexteReferences.Provider>;
}

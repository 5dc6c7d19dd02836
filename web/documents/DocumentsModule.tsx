// The documents side of a module screen: remembered orientations, the table layout with its
// alignment mode, PDF exports, the blank entry form, printing and the A4 preview. The screen
// keeps its own list and selection; this hook turns them into documents.
import { useRef, useState, type ReactNode } from 'react';
import type { DefinitionModule, Enregistrement } from '../core/definition';
import { estDansHote } from '../core/natif';
import type { Structure } from '../core/parametres';
import type { FichesReferencees } from '../core/references';
import { Apercu } from './Apercu';
import { BarreAlignement, type CibleAlignement, type Portee } from './BarreAlignement';
import { ecrireOrientation, lireOrientations, libelleOrientation, type Orientation } from './geometrie';
import { imprimerDocument } from './impression';
import {
  chargerMiseEnPage, enregistrerMiseEnPage, LIGNE_ENTETE, modifierCellule, modifierColonne, modifierDensite, nombrePersonnalisations, reinitialiserMiseEnPage,
  type AlignementPartiel, type MiseEnPage,
} from './mise-en-page';
import { exporterFicheVierge, exporterPdf, genererPdfBase64 } from './pdf';
import { construireRequeteDocument, messageErreurExport, messageExport, messageFicheVierge, nomFichierDocument, type RequeteDocument } from './requete';
import { laisserPeindre } from './peinture';
import { SelecteurOrientation } from './SelecteurOrientation';
import { MESSAGE_RECAPITULATIF_ENVOYE, ouvrirWhatsApp, recapitulatifWhatsApp } from './whatsapp';
import './outils-module.css';

type Sorte = 'fiche' | 'liste';

interface ApercuOuvert {
  sorte: Sorte;
  cibles: readonly Enregistrement[];
  titre: string;
}

// Alignment mode lives for the page: it stays on when another module is opened.
let modeAlignementPage = false;

export interface EntreesDocuments {
  definition: DefinitionModule;
  structure: Structure;
  /** The records listed now, in list order. */
  listes: readonly Enregistrement[];
  /** The records the reference fields point to, for their labels. */
  references?: FichesReferencees | undefined;
  statutOperation: string;
  setMessage: (message: string) => void;
}

function texteErreur(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

export function useDocumentsModule(p: EntreesDocuments) {
  const { definition, structure } = p;
  const [orientations, setOrientations] = useState(() => lireOrientations());
  const listeChangee = useRef(false);
  const [miseEnPage, setMiseEnPage] = useState<MiseEnPage>(() => chargerMiseEnPage(definition.id));
  const [modeAlignement, setModeAlignementEtat] = useState(modeAlignementPage);
  const [cible, setCible] = useState<CibleAlignement | null>(null);
  const [portee, setPortee] = useState<Portee>('cellule');
  const [apercu, setApercu] = useState<ApercuOuvert | null>(null);
  const [occupe, setOccupe] = useState(false);

  const orientationDe = (sorte: Sorte): Orientation => orientations[sorte];
  const changerOrientation = (sorte: Sorte, o: Orientation) => {
    setOrientations(ecrireOrientation(sorte, o));
    if (sorte === 'liste') listeChangee.current = true;
  };

  const requete = (sorte: Sorte, cibles: readonly Enregistrement[], titre: string): RequeteDocument =>
    construireRequeteDocument({ definition, structure, cibles, titre, orientation: orientationDe(sorte), typeDocument: sorte, miseEnPage, ...(p.references ? { references: p.references } : {}) });

  const exporter = async (sorte: Sorte, cibles: readonly Enregistrement[], titre: string, ouvrirApres = false) => {
    if (occupe) return;
    const o = orientationDe(sorte);
    setOccupe(true);
    p.setMessage(`Génération du PDF ${libelleOrientation(o)} en cours…`);
    try {
      await laisserPeindre();
      const r = await exporterPdf(requete(sorte, cibles, titre), nomFichierDocument(definition.id, o), ouvrirApres);
      p.setMessage(messageExport(r, o));
    } catch (e) {
      p.setMessage(messageErreurExport(e));
    } finally {
      setOccupe(false);
    }
  };

  const ficheVierge = async () => {
    if (occupe) return;
    // The list orientation chosen on this screen wins over the remembered one of blank forms.
    const o = listeChangee.current ? orientations.liste : lireOrientations().vierge;
    setOccupe(true);
    p.setMessage(`Génération du PDF ${libelleOrientation(o)} en cours…`);
    try {
      await laisserPeindre();
      p.setMessage(messageFicheVierge(await exporterFicheVierge(definition, structure, o), o));
    } catch (e) {
      p.setMessage(messageErreurExport(e));
    } finally {
      setOccupe(false);
    }
  };

  const imprimer = async (sorte: Sorte, cibles: readonly Enregistrement[], titre: string) => {
    const o = orientationDe(sorte);
    // The first print fetches the document fonts: the message says it is under way meanwhile.
    p.setMessage(`Préparation de l'impression ${libelleOrientation(o)}…`);
    try {
      p.setMessage(`${(await imprimerDocument(requete(sorte, cibles, titre))).message} (${libelleOrientation(o)})`);
    } catch (e) {
      p.setMessage(`Erreur impression : ${texteErreur(e)}`);
    }
  };

  // Alignment: every edit is stored at once and redrawn.
  const modifier = (m: MiseEnPage) => setMiseEnPage(enregistrerMiseEnPage(definition.id, m));
  const setModeAlignement = (actif: boolean) => {
    modeAlignementPage = actif;
    setModeAlignementEtat(actif);
  };
  const basculerAlignement = () => {
    const actif = !modeAlignement;
    setModeAlignement(actif);
    const premiere = p.listes[0];
    const colonne = definition.colonnes[0];
    if (actif && !cible && premiere && colonne) {
      setCible({ ligne: premiere.id, colonne, rang: 1 });
      setPortee('cellule');
    }
  };
  const choisirCellule = (e: Enregistrement, rang: number, colonne: string) => {
    setCible({ ligne: e.id, colonne, rang });
    setPortee('cellule');
  };
  const choisirEntete = (colonne: string) => {
    setCible({ ligne: LIGNE_ENTETE, colonne, rang: 0 });
    setPortee('colonne');
  };
  const appliquer = (patch: AlignementPartiel) => {
    if (!cible) {
      if (patch.pad) modifier(modifierDensite(miseEnPage, patch.pad));
      return;
    }
    modifier(portee === 'colonne' ? modifierColonne(miseEnPage, cible.colonne, patch) : modifierCellule(miseEnPage, cible.ligne, cible.colonne, patch));
  };

  const titreListe = `État — ${definition.nom}`;
  const personnalisations = nombrePersonnalisations(miseEnPage);

  const outilsListe: ReactNode = (
    <>
      <SelecteurOrientation compact orientation={orientations.liste} typeDocument="liste" onChanger={(o) => changerOrientation('liste', o)} />
      <button type="button" className="korvel-bouton" disabled={p.listes.length === 0} onClick={() => setApercu({ sorte: 'liste', cibles: p.listes, titre: titreListe })}>
        Aperçu
      </button>
      <button type="button" className="korvel-bouton" disabled={occupe} aria-busy={occupe} onClick={() => void ficheVierge()}>
        Fiche vierge
      </button>
      <button
        type="button"
        className={`korvel-bouton${modeAlignement ? ' korvel-bouton-primaire' : ''}`}
        aria-pressed={modeAlignement}
        title="Ajuster l'alignement horizontal, vertical et les marges de chaque cellule du tableau"
        onClick={basculerAlignement}
      >
        {personnalisations > 0 ? `Alignement (${personnalisations})` : 'Alignement'}
      </button>
    </>
  );

  const barreAlignement: ReactNode =
    modeAlignement && p.listes.length > 0 ? (
      <BarreAlignement
        definition={definition}
        miseEnPage={miseEnPage}
        cible={cible}
        portee={portee}
        onPortee={setPortee}
        onAppliquer={appliquer}
        onReinitialiser={() => setMiseEnPage(reinitialiserMiseEnPage(definition.id))}
      />
    ) : null;

  const exporterSelection = (ids: readonly string[]) => {
    const choisis = new Set(ids);
    return exporter('liste', p.listes.filter((e) => choisis.has(e.id)), `${definition.nom} — Sélection`);
  };

  // A record summary names no recipient: the user picks the contact in WhatsApp.
  const partagerFiche = async (e: Enregistrement) => {
    await ouvrirWhatsApp(recapitulatifWhatsApp(definition, e, structure, p.references));
    p.setMessage(MESSAGE_RECAPITULATIF_ENVOYE);
  };

  const ouvrirApercuFiche = (e: Enregistrement) => setApercu({ sorte: 'fiche', cibles: [e], titre: definition.objetCentral });

  const actionsFiche = (e: Enregistrement, telephone: boolean): ReactNode => (
    <>
      <button type="button" className="korvel-bouton" onClick={() => void partagerFiche(e)}>
        WhatsApp
      </button>
      <SelecteurOrientation compact orientation={orientations.fiche} typeDocument="fiche" onChanger={(o) => changerOrientation('fiche', o)} />
      <button type="button" className="korvel-bouton" onClick={() => ouvrirApercuFiche(e)}>
        Aperçu
      </button>
      <button type="button" className="korvel-bouton" onClick={() => imprimer('fiche', [e], definition.objetCentral)}>
        Imprimer
      </button>
      {telephone ? (
        <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={() => ouvrirApercuFiche(e)}>
          PDF interne
        </button>
      ) : (
        <button type="button" className="korvel-bouton korvel-bouton-primaire" disabled={occupe} aria-busy={occupe} onClick={() => void exporter('fiche', [e], definition.objetCentral)}>
          Exporter PDF
        </button>
      )}
    </>
  );

  let fenetreApercu: ReactNode = null;
  if (apercu) {
    const { sorte, cibles, titre } = apercu;
    const o = orientationDe(sorte);
    fenetreApercu = (
      <Apercu
        requete={requete(sorte, cibles, titre)}
        typeDocument={sorte}
        genererPdfBase64={genererPdfBase64}
        nomFichierPdf={`${definition.id}-${o}.pdf`}
        statutOperation={p.statutOperation}
        onChangerOrientation={(n) => changerOrientation(sorte, n)}
        onImprimer={() => imprimer(sorte, cibles, titre)}
        onTelechargerPdf={() => exporter(sorte, cibles, titre)}
        // Outside the desktop host a file cannot be handed to another application.
        {...(estDansHote() ? { onOuvrirExterne: () => exporter(sorte, cibles, titre, true) } : {})}
        {...(sorte === 'fiche' && cibles.length === 1 ? { onPartager: () => partagerFiche(cibles[0]!) } : {})}
        onFermer={() => setApercu(null)}
      />
    );
  }

  return {
    miseEnPage,
    modeAlignement,
    cible,
    occupe,
    apercuOuvert: apercu !== null,
    fermerApercu: () => setApercu(null),
    outilsListe,
    barreAlignement,
    fenetreApercu,
    actionsFiche,
    exporterSelection,
    ouvrirApercuFiche,
    imprimerFiche: (e: Enregistrement) => imprimer('fiche', [e], definition.objetCentral),
    choisirCellule,
    choisirEntete,
    /** A double click selects the cell or header and switches alignment mode on. */
    doubleClicCellule: (e: Enregistrement, rang: number, colonne: string) => (choisirCellule(e, rang, colonne), setModeAlignement(true)),
    doubleClicEntete: (colonne: string) => (choisirEntete(colonne), setModeAlignement(true)),
  };
}

export type DocumentsModule = ReturnType<typeof useDocumentsModule>;

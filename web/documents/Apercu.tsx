// The A4 preview: the document request drawn as true-proportion sheets, page by page, with
// orientation, zoom, full screen and the print, save and share actions. It draws HTML, never
// the PDF, and only the rows of the current page.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useModal } from '../ui/Dialogue';
import { enregistrerFichier } from '../core/enregistrement-fichier';
import { bornerZoom, nombrePages, tailleFeuille, zoomAjuste, zoomPas, type ModeZoom } from './apercu';
import { FeuilleA4 } from './FeuilleA4';
import { nomOrientation, type Orientation } from './geometrie';
import type { RequeteDocument } from './requete';
import { laisserPeindre } from './peinture';
import { installerPolices } from './polices';
import './apercu.css';

export interface ProprietesApercu {
  requete: RequeteDocument;
  typeDocument: 'fiche' | 'liste';
  genererPdfBase64?: (r: RequeteDocument) => Promise<{ ok: boolean; base64: string }>;
  nomFichierPdf: string;
  onChangerOrientation: (o: Orientation) => void;
  onImprimer: () => void | Promise<void>;
  onTelechargerPdf: () => void | Promise<void>;
  onOuvrirExterne?: () => void | Promise<void>;
  onPartager?: () => void | Promise<void>;
  onFermer: () => void;
  statutOperation?: string;
}

export function Apercu(p: ProprietesApercu) {
  const r = p.requete;
  const orientation: Orientation = r.orientation === 'landscape' ? 'landscape' : 'portrait';
  const pages = nombrePages(r.lignes.length, orientation);
  const [zoom, setZoom] = useState(1);
  const [mode, setMode] = useState<ModeZoom>('width');
  const [pleinEcran, setPleinEcran] = useState(false);
  const [page, setPage] = useState(0);
  const [statut, setStatut] = useState('');
  const [occupe, setOccupe] = useState(false);
  const [hauteurContenu, setHauteurContenu] = useState(0);
  const scene = useRef<HTMLDivElement>(null);
  const feuille = useRef<HTMLDivElement>(null);
  const boite = useRef<HTMLDivElement>(null);
  const taille = tailleFeuille(orientation);
  const hauteurAjustee = Math.max(taille.hauteur, hauteurContenu);
  const pageAffichee = Math.min(page, pages - 1);

  // The document faces arrive once per page; the sheet is then measured again with them.
  const [, setPolicesPretes] = useState(false);
  useEffect(() => {
    let monte = true;
    void installerPolices(document).then(() => monte && setPolicesPretes(true));
    return () => {
      monte = false;
    };
  }, []);

  // A new orientation or title starts again on page 1 at the fitted width.
  useEffect(() => {
    setPage(0);
    setMode('width');
  }, [orientation, r.titre]);

  // The sheet's content height depends on everything drawn, so it is read after every render;
  // setting the same height again does not render again.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => {
    const contenu = feuille.current?.firstElementChild as HTMLElement | null;
    if (contenu) setHauteurContenu(contenu.scrollHeight);
  });

  const ajuster = useCallback(() => {
    const el = scene.current;
    if (!el) return;
    const style = getComputedStyle(el);
    const largeur = el.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const hauteur = el.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
    setZoom((z) => zoomAjuste(mode, z, { largeurScene: largeur, hauteurScene: hauteur, largeurFeuille: taille.largeur, hauteurAjustee }));
  }, [mode, taille.largeur, hauteurAjustee]);

  useLayoutEffect(() => {
    ajuster();
  }, [ajuster, zoom, orientation, pageAffichee, pleinEcran, r.lignes.length]);

  useEffect(() => {
    const el = scene.current;
    const observateur = typeof ResizeObserver === 'function' && el ? new ResizeObserver(() => ajuster()) : null;
    if (el) observateur?.observe(el);
    window.addEventListener('resize', ajuster);
    return () => {
      observateur?.disconnect();
      window.removeEventListener('resize', ajuster);
    };
  }, [ajuster]);

  useModal(boite, p.onFermer);

  const pendant = async (message: string, action: () => void | Promise<void>) => {
    if (occupe) return;
    setOccupe(true);
    setStatut(message);
    try {
      await action();
    } finally {
      setStatut('');
      setOccupe(false);
    }
  };

  const partager = async () => {
    if (p.onPartager) {
      await p.onPartager();
      return;
    }
    if (!p.genererPdfBase64 || occupe) return;
    setOccupe(true);
    setStatut('Préparation du partage PDF…');
    try {
      await laisserPeindre();
      const { base64 } = await p.genererPdfBase64(r);
      const resultat = await enregistrerFichier(p.nomFichierPdf, 'application/pdf', base64, false);
      setStatut(resultat.ok ? `Fichier prêt à partager : ${resultat.chemin || p.nomFichierPdf}` : resultat.message);
    } catch {
      setStatut('Partage PDF impossible.');
    } finally {
      setOccupe(false);
    }
  };

  const format = nomOrientation(orientation);
  const ligne = statut || p.statutOperation || '';
  return (
    <div className="korvel-a4-voile korvel-no-print">
      <div
        ref={boite}
        className={`korvel-a4-boite${pleinEcran ? ' korvel-a4-plein-ecran' : ''}`}
        role="dialog"
        aria-modal="true"
        aria-label={`Visualiseur PDF A4 : ${r.titre}`}
      >
        <div className="korvel-a4-haut">
          <button type="button" className="korvel-bouton" aria-label="Retour à l'écran précédent" onClick={p.onFermer}>
            Retour
          </button>
          <span className="korvel-a4-haut-titre" title={r.titre}>
            {r.titre}
          </span>
          <button type="button" className="korvel-bouton" aria-label="Fermer le visualiseur documentaire" onClick={p.onFermer}>
            Fermer
          </button>
        </div>
        <div className="korvel-a4-outils">
          <div className="korvel-a4-groupe" role="radiogroup" aria-label="Orientation A4">
            {(['portrait', 'landscape'] as const).map((o) => (
              <button
                key={o}
                type="button"
                role="radio"
                aria-checked={orientation === o}
                className={`korvel-bouton korvel-bouton-mini${orientation === o ? ' korvel-actif' : ''}`}
                onClick={() => o !== orientation && p.onChangerOrientation(o)}
              >
                {nomOrientation(o)}
              </button>
            ))}
          </div>
          <div className="korvel-a4-groupe">
            <button type="button" className="korvel-bouton korvel-bouton-mini" aria-label="Zoom arrière" onClick={() => (setMode('manual'), setZoom((z) => zoomPas(z, -1)))}>
              −
            </button>
            <span className="korvel-a4-zoom" data-testid="apercu-zoom">{`${Math.round(zoom * 100)} %`}</span>
            <button type="button" className="korvel-bouton korvel-bouton-mini" aria-label="Zoom avant" onClick={() => (setMode('manual'), setZoom((z) => zoomPas(z, 1)))}>
              +
            </button>
            <button type="button" className={`korvel-bouton korvel-bouton-mini${mode === 'width' ? ' korvel-actif' : ''}`} title="Ajuster à la largeur" onClick={() => setMode('width')}>
              Largeur
            </button>
            <button type="button" className={`korvel-bouton korvel-bouton-mini${mode === 'page' ? ' korvel-actif' : ''}`} title="Ajuster à la page entière" onClick={() => setMode('page')}>
              Page
            </button>
            <button type="button" className="korvel-bouton korvel-bouton-mini" onClick={() => setPleinEcran((v) => !v)}>
              {pleinEcran ? 'Réduire' : 'Plein écran'}
            </button>
          </div>
          <div className="korvel-a4-groupe">
            <button type="button" className="korvel-bouton korvel-bouton-mini" disabled={pageAffichee <= 0} onClick={() => setPage(pageAffichee - 1)}>
              Préc.
            </button>
            <span className="korvel-a4-page" data-testid="apercu-page">{`Page ${pageAffichee + 1} / ${pages}`}</span>
            <button type="button" className="korvel-bouton korvel-bouton-mini" disabled={pageAffichee >= pages - 1} onClick={() => setPage(pageAffichee + 1)}>
              Suiv.
            </button>
          </div>
        </div>
        <div ref={scene} className="korvel-a4-scene">
          <div className="korvel-a4-cadre" style={{ width: Math.ceil(taille.largeur * zoom), height: Math.ceil(hauteurAjustee * zoom) }}>
            <div ref={feuille} style={{ transform: `scale(${bornerZoom(zoom)})`, transformOrigin: '0 0', width: taille.largeur }}>
              <FeuilleA4 r={r} page={pageAffichee} pages={pages} orientation={orientation} typeDocument={p.typeDocument} />
            </div>
          </div>
        </div>
        <div className="korvel-a4-bas">
          <span className="korvel-a4-statut" role="status" aria-live="polite">
            {ligne}
          </span>
          <div className="korvel-a4-actions">
            <button type="button" className="korvel-bouton" disabled={occupe} onClick={() => void pendant(`Ouverture de la boîte d'impression A4 ${format}…`, p.onImprimer)}>
              Imprimer
            </button>
            <button
              type="button"
              className="korvel-bouton korvel-bouton-primaire"
              disabled={occupe}
              aria-busy={occupe}
              onClick={() => void pendant(`Enregistrement du PDF A4 ${format}…`, p.onTelechargerPdf)}
            >
              Enregistrer PDF
            </button>
            {(p.onPartager || p.genererPdfBase64) && (
              <button type="button" className="korvel-bouton" disabled={occupe} onClick={() => void partager()}>
                Partager
              </button>
            )}
            {p.onOuvrirExterne && (
              <button type="button" className="korvel-bouton" disabled={occupe} title="Ouvrir dans une application PDF externe (facultatif)" onClick={() => void pendant('', p.onOuvrirExterne!)}>
                Externe
              </button>
            )}
          </div>
        </div>
      </div>
    </div>
  );
}

// Printing: the request as one self-contained HTML page with print rules, sent to the system
// print dialog through a hidden frame. Printing never goes through the PDF.
import { aujourdhui } from '../core/dates';
import { estDansHote, invoquer } from '../core/natif';
import { formatA4, geometrie, MESURES_DENSITE, type AlignementH, type Orientation } from './geometrie';
import type { Alignement } from './mise-en-page';
import { fonctionSignataire, imagesAppliquees, nomSignataire, villeOuBlanc } from './pdf';
import { chargerReglesPolices, FACES_DOCUMENTS, FAMILLE_DOCUMENTS } from './polices';
import type { RequeteDocument } from './requete';

export const DELAI_IMPRESSION_MS = 180;
export const DUREE_CADRE_MS = 3000;
/** Printing never waits longer than this for the frame's fonts. */
export const ATTENTE_POLICES_MS = 3000;
export const MESSAGE_IMPRESSION_CADRE = "Aperçu d'impression A4 envoyé vers l'imprimante.";
export const MESSAGE_IMPRESSION_FENETRE = "Fenêtre d'impression ouverte.";

export function echapperHtml(texte: unknown): string {
  return String(texte ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

/** An image address from the settings, only ever an inline image, quoted safely. */
export function sourceImage(dataUrl: string): string | null {
  return /^data:image\//i.test(dataUrl) ? echapperHtml(dataUrl) : null;
}

function image(dataUrl: string | undefined, style: string, alt: string): string {
  const src = dataUrl ? sourceImage(dataUrl) : null;
  return src ? `<img src="${src}" alt="${alt}" style="${style}">` : '';
}

function styleCellule(h: AlignementH, v: string, padding: string, gras = false): string {
  return `text-align:${h};vertical-align:${v};padding:${padding}${gras ? ';font-weight:700' : ''}`;
}

function cellule(balise: 'th' | 'td', texte: string, a: Alignement | undefined, repli: AlignementH | undefined, r: RequeteDocument): string {
  const pad = MESURES_DENSITE[a?.pad ?? r.densiteTableau ?? 'normal'].paddingCss;
  return `<${balise} style="${styleCellule(a?.h ?? repli ?? 'left', a?.v ?? 'middle', pad)}">${echapperHtml(texte)}</${balise}>`;
}

const POLICE = `"${FAMILLE_DOCUMENTS}",Arial,sans-serif`;

function styles(orientation: Orientation): string {
  const g = geometrie(orientation);
  // The footer below is written once, after the content: the page numbers go into the page's
  // bottom margin, where the print engine knows them (engines without margin boxes show none).
  return `@page{size:A4 ${orientation};margin:${g.margeCssMm}mm;@bottom-right{content:"Page " counter(page) " / " counter(pages);font-size:9px;font-family:${POLICE};color:#5A6070}}
body{font-family:${POLICE};color:#111318;background:#fff;margin:0;padding:0;-webkit-print-color-adjust:exact;print-color-adjust:exact}
.bande{display:flex;height:5px;margin-bottom:10px}.bande i{display:block;flex:0 0 74%;background:#1D3F91}.bande b{display:block;flex:1 1 auto;background:#E8A808}
.hdr{display:grid;grid-template-columns:1fr auto 1fr;gap:14px;align-items:center;padding-bottom:12px;border-bottom:2px solid #1D3F91;margin-bottom:16px}
.org{font-weight:800;color:#1D3F91;font-size:15px}
.logo{text-align:center}
.meta{text-align:right;font-size:11.5px;color:#334155;white-space:pre-line}
h1{text-align:center;font-size:16px;text-transform:uppercase;margin:0 0 14px}
table{width:100%;border-collapse:collapse;border:1pt solid #64748B;font-size:${orientation === 'landscape' ? 11 : 12}px;table-layout:auto}
thead{display:table-header-group}
tr{break-inside:avoid;page-break-inside:avoid}
thead th{background:#1D3F91;color:#fff;padding:6px 7px;border:0.75pt solid #93A8D8;overflow-wrap:break-word}
tbody td{padding:6px 7px;border:0.75pt solid #94A3B8;overflow-wrap:break-word}
tbody tr:nth-child(even) td{background:#F8FAFC}
tr.tot td{background:#E4E7EC}
.sign{margin-top:24px;margin-left:auto;width:270px;text-align:center;font-size:12px;break-inside:avoid;page-break-inside:avoid}
.ftr{margin-top:20px;padding-top:8px;border-top:1px solid #CBD5E1;display:flex;justify-content:space-between;font-size:10.5px;color:#5A6070}`;
}

function blocSignature(r: RequeteDocument): string {
  const s = r.structure;
  const images = imagesAppliquees(s);
  let milieu: string;
  if (images.signature || images.cachet) {
    milieu =
      `<div style="display:flex;justify-content:center;align-items:center;gap:12px;margin:8px 0">` +
      image(images.signature, 'max-height:66px;max-width:130px;object-fit:contain', 'Signature') +
      image(images.cachet, 'max-height:76px;max-width:76px;object-fit:contain', 'Cachet') +
      `</div><div style="font-size:10px;color:#64748B;font-style:italic">Signature importée</div>`;
  } else {
    milieu = '<div style="color:#64748B;font-size:11px;margin:26px 0 34px">Signature et cachet</div>';
  }
  const nom = nomSignataire(s);
  return (
    `<div class="sign"><div>Fait à ${echapperHtml(villeOuBlanc(s.villeSignature))}, le ${echapperHtml(r.dateDocument)}</div>` +
    `<div style="font-weight:700;margin-top:4px">${echapperHtml(fonctionSignataire(s.signataireFonction))}</div>${milieu}` +
    (nom !== '' ? `<div style="font-weight:800;color:#1D3F91;margin-top:6px">${echapperHtml(nom)}</div>` : '') +
    '</div>'
  );
}

/**
 * The whole printable page; every text from the request or the settings is escaped. `polices`
 * are the @font-face rules of the document family (without them, the machine's fonts draw it).
 */
export function construireHtmlImpression(r: RequeteDocument, polices = ''): string {
  const orientation: Orientation = r.orientation === 'landscape' ? 'landscape' : 'portrait';
  const s = r.structure;
  const images = imagesAppliquees(s);
  const meta = [s.mentionsDroite, r.reference ? `Réf. : ${r.reference}` : '', `Date : ${r.dateDocument || aujourdhui()}`]
    .filter((l) => l && l !== '')
    .map(echapperHtml)
    .join('\n');
  let table = '';
  if (r.entetes.length > 0) {
    const tete = r.entetes.map((t, i) => cellule('th', t, r.alignementsEntetes?.[i], r.alignements?.[i], r)).join('');
    const corps = r.lignes
      .map((ligne, k) => `<tr>${r.entetes.map((_, i) => cellule('td', ligne[i] ?? '', r.alignementsCellules?.[k]?.[i], r.alignements?.[i], r)).join('')}</tr>`)
      .join('');
    const pad = MESURES_DENSITE[r.densiteTableau ?? 'normal'].paddingCss;
    // The totals sit in a body of their own so that the striping of the rows never covers them.
    const totaux =
      r.ligneTotaux && r.ligneTotaux.length > 0
        ? `<tbody><tr class="tot">${r.entetes
            .map((_, i) => `<td style="${styleCellule(r.alignements?.[i] ?? 'left', 'middle', pad, true)}">${echapperHtml(r.ligneTotaux?.[i] ?? '')}</td>`)
            .join('')}</tr></tbody>`
        : '';
    table = `<table><thead><tr>${tete}</tr></thead><tbody>${corps}</tbody>${totaux}</table>`;
  }
  return (
    `<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8"><title>${echapperHtml(r.titre)}</title><style>${polices}${styles(orientation)}</style></head><body>` +
    '<div class="bande"><i></i><b></b></div>' +
    `<div class="hdr"><div class="org">${echapperHtml(s.nomOrganisme)}</div>` +
    `<div class="logo">${image(images.logo, 'max-height:54px;max-width:110px;object-fit:contain', 'Logo')}</div>` +
    `<div class="meta">${meta}</div></div>` +
    `<h1>${echapperHtml(r.titre)}</h1>${table}${r.signable ? blocSignature(r) : ''}` +
    `<div class="ftr"><span></span><span>${formatA4(orientation)}</span></div></body></html>`
  );
}

/** What printing needs from the page; tests give their own. */
export interface EnvironnementImpression {
  document: Document;
  fenetre: { print(): void };
  differer: (action: () => void, delaiMs: number) => void;
  /**
   * Tells the desktop host the orientation before printing: its web view does not apply the
   * page's @page size to the system print dialog. Absent in a plain browser, which does.
   */
  annoncerOrientation?: (orientation: Orientation) => Promise<unknown>;
  /** The @font-face rules of the document family; absent, the machine's fonts draw the page. */
  polices?: () => Promise<string>;
}

function environnementPage(): EnvironnementImpression {
  return {
    document,
    fenetre: window,
    differer: (action, delai) => void setTimeout(action, delai),
    annoncerOrientation: estDansHote() ? (orientation) => invoquer('preparer_impression', { orientation }) : undefined,
    polices: chargerReglesPolices,
  };
}

/**
 * Runs `action` once the frame's document faces are ready, or after a bounded wait: a face
 * that fails to load still leaves a page to print.
 */
function apresPolices(doc: Document, avecPolices: boolean, env: EnvironnementImpression, action: () => void): void {
  const polices = doc.fonts;
  if (!avecPolices || !polices || typeof polices.load !== 'function') return action();
  let fait = false;
  const une = () => {
    if (fait) return;
    fait = true;
    action();
  };
  env.differer(une, ATTENTE_POLICES_MS);
  const chargements = FACES_DOCUMENTS.map((f) => polices.load(`${f.style} ${f.poids} 12px "${FAMILLE_DOCUMENTS}"`));
  void Promise.allSettled(chargements).then(une);
}

/**
 * Prints the request through an invisible frame; every failure falls back to printing the main
 * window, so the user always gets a print dialog. The document faces are fetched first (once).
 */
export async function imprimerDocument(r: RequeteDocument, environnement?: EnvironnementImpression): Promise<{ ok: true; message: string }> {
  const env = environnement ?? environnementPage();
  const orientation = r.orientation ?? 'portrait';
  // Without its faces the page still prints, with the machine's fonts.
  const polices = env.polices ? await env.polices().catch(() => '') : '';
  // Printing waits for the host to know the orientation; a failed announcement still prints.
  const apresAnnonce = (action: () => void) => {
    if (!env.annoncerOrientation) return action();
    void env.annoncerOrientation(orientation).catch(() => undefined).then(action);
  };
  const imprimerFenetreMaintenant = () => {
    try {
      env.fenetre.print();
    } catch {
      // Nothing more can be offered than the print dialog that just failed.
    }
  };
  const imprimerFenetre = () => apresAnnonce(imprimerFenetreMaintenant);
  try {
    const html = construireHtmlImpression({ ...r, orientation }, polices);
    const cadre = env.document.createElement('iframe');
    cadre.setAttribute('aria-hidden', 'true');
    cadre.tabIndex = -1;
    cadre.style.cssText = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0;visibility:hidden';
    env.document.body.appendChild(cadre);
    const doc = cadre.contentWindow?.document ?? cadre.contentDocument;
    if (!doc) {
      cadre.remove();
      imprimerFenetre();
      return { ok: true, message: MESSAGE_IMPRESSION_FENETRE };
    }
    doc.open();
    doc.write(html);
    doc.close();
    apresAnnonce(() =>
      apresPolices(doc, polices !== '', env, () => env.differer(() => {
        try {
          cadre.contentWindow?.focus();
          if (!cadre.contentWindow) throw new Error('cadre détaché');
          cadre.contentWindow.print();
        } catch {
          imprimerFenetreMaintenant();
        }
        env.differer(() => cadre.remove(), DUREE_CADRE_MS);
      }, DELAI_IMPRESSION_MS)),
    );
    return { ok: true, message: MESSAGE_IMPRESSION_CADRE };
  } catch {
    imprimerFenetre();
    return { ok: true, message: MESSAGE_IMPRESSION_FENETRE };
  }
}

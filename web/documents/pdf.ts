// The PDF of a document request: its description for pdfmake (pure), and its rendering with the
// generator and the Roboto fonts, both loaded on the first document only.
import { enregistrerFichier } from '../core/enregistrement-fichier';
import type { ResultatFichier } from '../core/fichiers';
import type { DefinitionModule } from '../core/definition';
import { noeudBarres } from './barres';
import { ARDOISE, BLANC, BLEU, BORD_FORT, ENCRE, FILET, FOND_CLAIR, FOND_TOTAUX, GRIS, GRIS_BLEU, OR } from './couleurs';
import { formatA4, geometrie, MESURES_DENSITE, orientationDe, paddingHorizontalPt, type Densite, type Orientation } from './geometrie';
import type { Alignement } from './mise-en-page';
import { imageUtilisable, versPngImprimable } from './images';
import { chargerPolices, fichierFace } from './polices';
import { svgQr, symboleQr } from './qr';
import { nomFichierVierge, requeteFicheVierge, type BlocDocument, type RequeteDocument, type StructureDocument } from './requete';


type Noeud = Record<string, unknown>;

/** Names of the images a document really draws: the flag set and an image present. */
export function imagesAppliquees(s: StructureDocument): { logo?: string; signature?: string; cachet?: string } {
  const r: { logo?: string; signature?: string; cachet?: string } = {};
  if (s.afficherLogo && s.logoDataUrl) r.logo = s.logoDataUrl;
  if (s.apposerSignature && s.signatureDataUrl) r.signature = s.signatureDataUrl;
  if (s.apposerCachet && s.cachetDataUrl) r.cachet = s.cachetDataUrl;
  return r;
}

export function taillePoliceTableau(orientation: Orientation, nombreEntetes: number): number {
  const n = Math.max(1, nombreEntetes);
  if (orientation === 'landscape') return n >= 8 ? 8 : 8.5;
  return n >= 6 ? 8.2 : 9;
}

/** Cells of the generator have no vertical alignment: the triple becomes extra margins. */
export function margesVerticales(a: Alignement | undefined): [number, number] | null {
  if (!a) return null;
  const u = a.pad ? MESURES_DENSITE[a.pad].unite : 2.5;
  if (a.v === 'top') return [0, 2 * u];
  if (a.v === 'bottom') return [2 * u, 0];
  return a.pad === 'confort' ? [u, u] : null;
}

/** Left is the generator's default: only other alignments are written into the cell. */
function aligner(cellule: Noeud, h: string | undefined): Noeud {
  if (h && h !== 'left') cellule['alignment'] = h;
  return cellule;
}

function avecMarges(cellule: Noeud, a: Alignement | undefined): Noeud {
  const m = margesVerticales(a);
  return m ? { ...cellule, margin: [0, m[0], 0, m[1]] } : cellule;
}

export function villeOuBlanc(ville: string | undefined): string {
  return ville && ville.trim() !== '' ? ville : '________';
}

export function fonctionSignataire(fonction: string | undefined): string {
  return fonction && fonction.trim() !== '' ? fonction : 'Le Responsable';
}

export function nomSignataire(s: StructureDocument): string {
  return [s.signataireTitre, s.signataireNom].filter((p) => p && p.trim() !== '').join(' ');
}

/** The signature on the right; `gauche` (the verification corner) beside it on the left, on the same lines. */
function blocSignature(r: RequeteDocument, gauche?: Noeud): Noeud {
  const s = r.structure;
  const images = imagesAppliquees(s);
  const pile: Noeud[] = [
    { text: `Fait à ${villeOuBlanc(s.villeSignature)}, le ${r.dateDocument}`, fontSize: 8.5, color: GRIS_BLEU, margin: [0, 0, 0, 5] },
    { text: fonctionSignataire(s.signataireFonction), fontSize: 10, bold: true, margin: [0, 0, 0, 8] },
  ];
  if (images.signature || images.cachet) {
    const rangee: Noeud[] = [{ width: '*', text: '' }];
    if (images.signature) rangee.push({ width: 'auto', image: images.signature, fit: [105, 64], alignment: 'center' });
    if (images.cachet) rangee.push({ width: 'auto', image: images.cachet, fit: [72, 72], alignment: 'center' });
    rangee.push({ width: '*', text: '' });
    pile.push({ columns: rangee, columnGap: 8, margin: [0, 2, 0, 6] });
    pile.push({ text: 'Signature importée', fontSize: 7, italics: true, color: BORD_FORT, margin: [0, 0, 0, 4] });
  } else {
    pile.push({ text: 'Signature et cachet', fontSize: 8, color: GRIS, margin: [0, 18, 0, 32] });
  }
  const nom = nomSignataire(s);
  if (nom !== '') pile.push({ text: nom, fontSize: 10, bold: true, color: BLEU });
  return {
    unbreakable: true,
    stack: [{ columns: [gauche ? { width: '*', stack: [gauche], margin: [0, 22, 0, 0] } : { width: '*', text: '' }, { width: 240, alignment: 'center', margin: [0, 22, 0, 0], stack: pile }] }],
  };
}

function tableau(r: RequeteDocument, orientation: Orientation): Noeud {
  const n = r.entetes.length;
  const F = taillePoliceTableau(orientation, n);
  const densite: Densite = r.densiteTableau ?? 'normal';
  const padH = paddingHorizontalPt(densite, orientation);
  const padV = MESURES_DENSITE[densite].paddingVPt;
  // Equal shares as '*': the generator then counts the cell padding inside the page width.
  const largeurs = r.largeursColonnes && r.largeursColonnes.length === n ? r.largeursColonnes : r.entetes.map(() => '*');
  const entete = r.entetes.map((t, i) => {
    const a = r.alignementsEntetes?.[i];
    return avecMarges(
      aligner({ text: t, bold: true, color: BLANC, fillColor: BLEU }, a?.h ?? r.alignements?.[i]),
      a,
    );
  });
  const corps = r.lignes.map((ligne, k) =>
    r.entetes.map((_, i) => {
      const a = r.alignementsCellules?.[k]?.[i];
      const cellule = aligner({ text: ligne[i] ?? '' }, a?.h ?? r.alignements?.[i]);
      if (k % 2 === 1) cellule['fillColor'] = FOND_CLAIR;
      return avecMarges(cellule, a);
    }),
  );
  const lignes: Noeud[][] = [entete, ...corps];
  if (r.ligneTotaux && r.ligneTotaux.length > 0) {
    lignes.push(
      r.entetes.map((_, i) => aligner({ text: r.ligneTotaux?.[i] ?? '', bold: true, fillColor: FOND_TOTAUX }, r.alignements?.[i])),
    );
  }
  type NoeudTable = { table: { body: unknown[]; widths: unknown[] } };
  return {
    // The size is set once on the table: a thousand rows of cells each restating it cost the
    // generator a style lookup per cell.
    fontSize: F,
    table: { headerRows: 1, dontBreakRows: true, widths: largeurs, body: lignes },
    layout: {
      hLineWidth: (i: number, noeud: NoeudTable) => (i === 0 || i === 1 || i === noeud.table.body.length ? 0.9 : 0.65),
      vLineWidth: (i: number, noeud: NoeudTable) => (i === 0 || i === noeud.table.widths.length ? 0.9 : 0.65),
      hLineColor: (i: number, noeud: NoeudTable) => (i === 0 || i === noeud.table.body.length ? BORD_FORT : FILET),
      vLineColor: (i: number, noeud: NoeudTable) => (i === 0 || i === noeud.table.widths.length ? BORD_FORT : FILET),
      paddingLeft: () => padH,
      paddingRight: () => padH,
      paddingTop: () => padV,
      paddingBottom: () => padV,
    },
  };
}

/** Side of the printed QR code in points (about 25 mm: read by any phone at arm's length). */
export const COTE_QR_PT = 72;

/**
 * A QR code as one vector path (the SVG of `qr.ts`): the generator draws it like any rule, so it
 * needs no image decoding and stays sharp when printed. One path costs the generator far less
 * than a rectangle per run of modules.
 */
export function noeudQr(texte: string, cote = COTE_QR_PT): Noeud {
  return { svg: svgQr(symboleQr(texte), cote), width: cote, height: cote };
}

function bloc(b: BlocDocument, largeur: number): Noeud {
  switch (b.genre) {
    case 'paragraphe': {
      const texte: Noeud = { text: b.texte, alignment: b.alignement ?? 'left', lineHeight: 1.25 };
      if (b.gras) texte['bold'] = true;
      if (b.italique) texte['italics'] = true;
      if (b.petit) Object.assign(texte, { fontSize: 8.5, color: GRIS_BLEU });
      if (!b.encadre) return { ...texte, margin: [0, 0, 0, 8] };
      return {
        table: { widths: ['*'], body: [[{ ...texte, bold: true, fillColor: FOND_TOTAUX, margin: [6, 4, 6, 4] }]] },
        layout: { hLineWidth: () => 0.9, vLineWidth: () => 0.9, hLineColor: () => BORD_FORT, vLineColor: () => BORD_FORT },
        margin: [0, 2, 0, 10],
      };
    }
    case 'sous-titre':
      return { text: b.texte, bold: true, color: BLEU, fontSize: 10.5, margin: [0, 4, 0, 6] };
    case 'rubriques': {
      const fond = (fort: boolean | undefined) => (fort ? { fillColor: FOND_TOTAUX } : {});
      const corps = b.lignes.map((l) => [
        { text: l.libelle, color: l.fort ? ENCRE : GRIS_BLEU, bold: l.fort === true, ...fond(l.fort) },
        { text: l.valeur, bold: l.fort === true, alignment: b.valeursADroite ? 'right' : 'left', ...fond(l.fort) },
      ]);
      const etroit = b.largeur !== undefined && b.largeur < largeur;
      const table = {
        table: { widths: [etroit ? Math.round(b.largeur! * 0.55) : 110, '*'], body: corps },
        layout: {
          hLineWidth: (i: number, n: { table: { body: unknown[] } }) => (b.valeursADroite && i > 0 && i < n.table.body.length ? 0.5 : 0),
          vLineWidth: () => 0,
          hLineColor: () => FILET,
          paddingLeft: () => 2,
          paddingRight: () => 4,
          paddingTop: () => 2.5,
          paddingBottom: () => 2.5,
        },
      };
      // A narrower block (the amounts) sits on the right, where the eye looks for totals.
      if (!etroit) return { ...table, margin: [0, 0, 0, 10] };
      return { columns: [{ width: '*', text: '' }, { width: b.largeur, ...table }], margin: [0, 0, 0, 10] };
    }
    case 'verification':
      return {
        unbreakable: true,
        margin: [0, 16, 0, 0],
        stack: [noeudQr(b.texteQr), { margin: [0, 4, 0, 0], fontSize: 7.5, color: ARDOISE, lineHeight: 1.25, text: b.lignes.join('\n') }],
      };
    case 'barres':
      return noeudBarres(b, largeur);
  }
}

/** The pdfmake description of a request: band, header, double rule, title, table, signature. */
export function construireDefinitionPdf(r: RequeteDocument): Noeud {
  const orientation: Orientation = r.orientation === 'landscape' ? 'landscape' : 'portrait';
  const g = geometrie(orientation);
  const W = g.largeurUtilePt;
  const s = r.structure;
  const images = imagesAppliquees(s);
  const bleu = Math.round(0.74 * W);
  const gauche = [s.nomOrganisme, ...(s.niveaux ?? [])].filter((l) => l && l.trim() !== '');
  const droite = [s.mentionsDroite, r.reference ? `Réf. : ${r.reference}` : '', `Date : ${r.dateDocument}`].filter((l) => l && l.trim() !== '');
  const contenu: unknown[] = [
    {
      canvas: [
        { type: 'rect', x: 0, y: 0, w: bleu, h: 5, color: BLEU },
        { type: 'rect', x: bleu, y: 0, w: W - bleu, h: 5, color: OR },
      ],
      margin: [0, 0, 0, 10],
    },
    {
      columnGap: 10,
      margin: [0, 0, 0, 10],
      columns: [
        { width: '*', alignment: 'left', fontSize: 9.5, bold: true, color: BLEU, text: gauche.join('\n') },
        images.logo ? { width: 108, alignment: 'center', image: images.logo, fit: [96, 54] } : { width: 108, text: '' },
        { width: '*', alignment: 'right', fontSize: 8.5, color: ARDOISE, text: droite.join('\n') },
      ],
    },
    {
      canvas: [
        { type: 'line', x1: 0, y1: 0, x2: W, y2: 0, lineWidth: 1.5, lineColor: BLEU },
        { type: 'line', x1: 0, y1: 3, x2: W, y2: 3, lineWidth: 0.8, lineColor: OR },
      ],
      margin: [0, 0, 0, 14],
    },
    { text: r.titre.toLocaleUpperCase('fr-FR'), style: 'titre', alignment: 'center', margin: [0, 0, 0, r.sousTitre ? 3 : 12] },
  ];
  if (r.sousTitre) contenu.push({ text: r.sousTitre, alignment: 'center', fontSize: 10, color: GRIS_BLEU, margin: [0, 0, 0, 12] });
  for (const b of r.blocsAvant ?? []) contenu.push(bloc(b, W));
  // The generator cannot draw a table without columns; such a document keeps everything else.
  if (r.entetes.length > 0) contenu.push(r.blocsApres?.length ? { ...tableau(r, orientation), margin: [0, 0, 0, 12] } : tableau(r, orientation));
  for (const b of r.blocsApres ?? []) contenu.push(bloc(b, W));
  // The verification corner shares the signature's lines: a one-page letter stays on one page.
  const fin = r.blocsFin ?? [];
  const verification = r.signable ? fin.find((b) => b.genre === 'verification') : undefined;
  if (r.signable) contenu.push(blocSignature(r, verification ? { ...bloc(verification, W), margin: [0, 0, 0, 0] } : undefined));
  for (const b of fin) if (b !== verification) contenu.push(bloc(b, W));
  return {
    pageSize: 'A4',
    pageOrientation: orientation,
    pageMargins: [28, 28, 28, 42],
    info: { title: r.titre },
    defaultStyle: { font: 'Roboto', fontSize: g.taillePolicePt, color: ENCRE },
    styles: { titre: { fontSize: 13.5, bold: true, color: ENCRE } },
    footer: (page: number, pages: number) => ({
      margin: [28, 8, 28, 16],
      columns: [
        { text: '', fontSize: 7.5, color: GRIS },
        { text: `${formatA4(orientation)} · Page ${page} sur ${pages}`, alignment: 'right', fontSize: 7.5, color: GRIS },
      ],
    }),
    content: contenu,
  };
}

interface Generateur {
  createPdf(definition: object): { getBase64(): Promise<string> };
}

let generateur: Promise<Generateur> | null = null;

/** The generator with its fonts, loaded the first time a document is made, then kept. */
export function chargerGenerateurPdf(): Promise<Generateur> {
  generateur ??= (async () => {
    const [module, vfs] = await Promise.all([import('pdfmake/build/pdfmake.js'), chargerPolices()]);
    const pdfMake = module.default;
    pdfMake.addVirtualFileSystem({ ...vfs });
    // Bold, italics and bold italics fall back to the regular face when the font set lacks them.
    const face = (nom: string) => fichierFace(vfs, nom);
    pdfMake.setFonts({
      Roboto: {
        normal: 'Roboto-Regular.ttf',
        bold: face('Roboto-Medium.ttf'),
        italics: face('Roboto-Italic.ttf'),
        bolditalics: face('Roboto-MediumItalic.ttf'),
      },
    });
    // Documents never fetch anything: images come as data URLs, fonts from the font set.
    pdfMake.setUrlAccessPolicy(() => false);
    pdfMake.localAccessPolicy = (chemin: string) => chemin in vfs;
    return pdfMake;
  })();
  // A failed load is tried again with the next document.
  generateur.catch(() => (generateur = null));
  return generateur;
}

/** A flagged image the generator cannot read is left out rather than failing the document. */
async function imagesLisibles(s: StructureDocument): Promise<StructureDocument> {
  const resultat = { ...s };
  for (const cle of ['logoDataUrl', 'signatureDataUrl', 'cachetDataUrl'] as const) {
    const image = s[cle];
    if (!image || imageUtilisable(image)) continue;
    const png = await versPngImprimable(image);
    if (png) resultat[cle] = png;
    else delete resultat[cle];
  }
  return resultat;
}

export async function genererPdfBase64(r: RequeteDocument): Promise<{ ok: true; base64: string }> {
  const requete = { ...r, structure: await imagesLisibles(r.structure) };
  const pdfMake = await chargerGenerateurPdf();
  const base64 = await pdfMake.createPdf(construireDefinitionPdf(requete)).getBase64();
  return { ok: true, base64 };
}

export function avecExtensionPdf(nom: string): string {
  return /\.pdf$/i.test(nom) ? nom : `${nom}.pdf`;
}

/** Renders and saves; a rendering failure rejects before anything is saved. */
export async function exporterPdf(r: RequeteDocument, nomFichier: string, ouvrirApres = false): Promise<ResultatFichier> {
  const { base64 } = await genererPdfBase64(r);
  return enregistrerFichier(avecExtensionPdf(nomFichier), 'application/pdf', base64, ouvrirApres);
}

export function exporterFicheVierge(definition: DefinitionModule, structure: StructureDocument, orientation?: Orientation): Promise<ResultatFichier> {
  const o = orientation ?? orientationDe('vierge');
  return exporterPdf(requeteFicheVierge(definition, structure, o), nomFichierVierge(definition.id, o), false);
}

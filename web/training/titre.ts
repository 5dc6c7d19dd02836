// The certificate of a passed module and the diploma of the whole course, as A4 PDFs issued in
// the publisher's name: the description for the generator (pure), then rendering and saving.
import { CATALOGUE } from '../core/catalogue';
import { EDITEUR, texteEditeur } from '../core/editeur';
import { enregistrerFichier } from '../core/enregistrement-fichier';
import type { ResultatFichier } from '../core/fichiers';
import { NOM_APPLICATION, VERSION_APPLICATION } from '../core/identite';
import { ARDOISE, BLEU, ENCRE, FILET, FOND_CLAIR, GRIS, GRIS_BLEU, OR } from '../documents/couleurs';
import { chargerGenerateurPdf } from '../documents/pdf';
import { IMAGES_EDITEUR, type ImagesEditeur } from './images-editeur';
import { SEUIL_REUSSITE } from './questions';

export type TypeTitre = 'certificat' | 'diplome';

/** What a title says; the module name and the note belong to certificates only. */
export interface RequeteTitre {
  typeTitre: TypeTitre;
  apprenant: string;
  moduleNom?: string;
  note?: number;
  dateReussite: string;
  dateDelivrance: string;
  reference: string;
}

/** The diploma covers every module of the catalogue. */
const NOMBRE_MODULES = CATALOGUE.length;
/** A4 portrait width less the side margins. */
const LARGEUR = 523;

type Noeud = Record<string, unknown>;

export function titreEnTete(t: TypeTitre): string {
  return t === 'diplome' ? 'DIPLÔME OFFICIEL KORVEL DE FIN DE FORMATION' : 'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE';
}

/** The statement of the PDF. */
export function declarationPdf(r: RequeteTitre): string {
  if (r.typeTitre === 'diplome') {
    return `${EDITEUR.nom} certifie que ${r.apprenant} a complété et réussi avec succès l'ensemble des ${NOMBRE_MODULES} modules de la formation officielle à l'utilisation de l'application métier ${NOM_APPLICATION} (v${VERSION_APPLICATION}).`;
  }
  return `${EDITEUR.nom} certifie que ${r.apprenant} a réussi avec succès le module « ${r.moduleNom ?? ''} » de la formation officielle à l'utilisation de ${NOM_APPLICATION}, avec la note vérifiée de ${r.note ?? 0}/20 (seuil requis : ${SEUIL_REUSSITE}/20).`;
}

/** The shorter statement of the on-screen preview. */
export function declarationApercu(r: RequeteTitre): string {
  if (r.typeTitre === 'diplome') {
    return `${EDITEUR.nom} certifie que ${r.apprenant} a réussi l'intégralité des ${NOMBRE_MODULES} modules de formation à l'utilisation de ${NOM_APPLICATION}.`;
  }
  return `${EDITEUR.nom} certifie que ${r.apprenant} a réussi le module « ${r.moduleNom ?? ''} » de ${NOM_APPLICATION} avec la note vérifiée de ${r.note ?? 0}/20.`;
}

export function nomFichierTitre(r: Pick<RequeteTitre, 'typeTitre' | 'reference'>): string {
  return `${r.typeTitre === 'diplome' ? 'Diplome' : 'Certificat'}-KORVEL-${r.reference}.pdf`;
}

function tableau(r: RequeteTitre): Noeud {
  const diplome = r.typeTitre === 'diplome';
  const lignes: [string, string][] = [
    ['Application métier', `${NOM_APPLICATION} (v${VERSION_APPLICATION})`],
    diplome ? ['Parcours validé', `Intégralité des ${NOMBRE_MODULES} modules métier`] : ['Module validé', `${r.moduleNom ?? ''} — Note ${r.note ?? 0}/20`],
    ['Date de réussite / Date de délivrance', `${r.dateReussite} / ${r.dateDelivrance}`],
  ];
  return {
    margin: [24, 0, 24, 28],
    table: {
      widths: ['*', '*'],
      body: lignes.map(([g, d]) => [
        { text: g, bold: true, fillColor: FOND_CLAIR },
        { text: d },
      ]),
    },
    layout: {
      hLineWidth: () => 0.75,
      vLineWidth: () => 0.75,
      hLineColor: () => FILET,
      vLineColor: () => FILET,
      paddingLeft: () => 8,
      paddingRight: () => 8,
      paddingTop: () => 6,
      paddingBottom: () => 6,
    },
  };
}

function signature(r: RequeteTitre, images: ImagesEditeur): Noeud {
  return {
    unbreakable: true,
    columns: [
      { width: '*', text: '' },
      {
        width: 270,
        alignment: 'center',
        stack: [
          { text: `Fait à ${EDITEUR.villeDelivrance}, le ${r.dateDelivrance}`, fontSize: 9, color: GRIS_BLEU, margin: [0, 0, 0, 4] },
          { text: `POUR ${EDITEUR.nom}`, bold: true, fontSize: 8.5, color: BLEU },
          { text: EDITEUR.signataireTitre, bold: true, fontSize: 12, color: ENCRE, margin: [0, 2, 0, 8] },
          {
            columnGap: 10,
            margin: [0, 0, 0, 8],
            columns: [
              { width: '*', text: '' },
              { width: 'auto', image: images.signature, fit: [118, 76] },
              { width: 'auto', image: images.cachet, fit: [94, 94] },
              { width: '*', text: '' },
            ],
          },
          { canvas: [{ type: 'line', x1: 20, y1: 0, x2: 250, y2: 0, lineWidth: 1.2, lineColor: OR }], margin: [0, 0, 0, 6] },
          { text: EDITEUR.signataireNom, bold: true, fontSize: 11.5, color: BLEU },
        ],
      },
    ],
  };
}

/** The generator's description of a title, one A4 portrait page. */
export function construireDefinitionTitre(r: RequeteTitre, images: ImagesEditeur = IMAGES_EDITEUR): Noeud {
  const assistance = texteEditeur(EDITEUR.telephoneAssistance);
  return {
    pageSize: 'A4',
    pageOrientation: 'portrait',
    pageMargins: [36, 32, 36, 40],
    info: { title: titreEnTete(r.typeTitre), author: EDITEUR.nom },
    defaultStyle: { font: 'Roboto', fontSize: 10, color: ENCRE },
    footer: (page: number, pages: number) => ({
      margin: [36, 8, 36, 14],
      columns: [
        { text: `${EDITEUR.nom} — ${EDITEUR.slogan} · ${assistance}`, fontSize: 7.5, color: GRIS },
        { text: `Réf. ${r.reference} · Page ${page} / ${pages}`, alignment: 'right', fontSize: 7.5, color: GRIS },
      ],
    }),
    content: [
      {
        canvas: [
          { type: 'rect', x: 0, y: 0, w: 390, h: 8, color: BLEU },
          { type: 'rect', x: 390, y: 0, w: 133, h: 8, color: OR },
        ],
        margin: [0, 0, 0, 16],
      },
      {
        margin: [0, 0, 0, 14],
        columns: [
          {
            width: '*',
            stack: [
              { text: EDITEUR.nom, bold: true, fontSize: 16, color: BLEU },
              { text: EDITEUR.slogan, italics: true, fontSize: 8.5, color: GRIS_BLEU },
              { text: `WhatsApp officiel : ${assistance}`, fontSize: 8.5, color: ARDOISE, margin: [0, 3, 0, 0] },
            ],
          },
          { width: 130, stack: [{ image: images.logo, fit: [120, 60], alignment: 'center' }] },
          {
            width: '*',
            alignment: 'right',
            stack: [
              { text: `Réf. : ${r.reference}`, bold: true, fontSize: 9 },
              { text: `Réussite : ${r.dateReussite}`, fontSize: 8.5, color: ARDOISE },
              { text: `Délivré le : ${r.dateDelivrance}`, fontSize: 8.5, color: ARDOISE },
            ],
          },
        ],
      },
      {
        canvas: [
          { type: 'line', x1: 0, y1: 0, x2: LARGEUR, y2: 0, lineWidth: 1.8, lineColor: BLEU },
          { type: 'line', x1: 0, y1: 3, x2: LARGEUR, y2: 3, lineWidth: 0.9, lineColor: OR },
        ],
        margin: [0, 0, 0, 26],
      },
      { text: titreEnTete(r.typeTitre), alignment: 'center', bold: true, fontSize: 17, color: BLEU, margin: [0, 0, 0, 14] },
      { text: 'Décerné à', alignment: 'center', fontSize: 11, color: GRIS, margin: [0, 0, 0, 6] },
      { text: r.apprenant, alignment: 'center', bold: true, fontSize: 20, color: ENCRE, margin: [0, 0, 0, 18] },
      { text: declarationPdf(r), alignment: 'center', fontSize: 11.5, lineHeight: 1.5, margin: [24, 0, 24, 24] },
      tableau(r),
      signature(r, images),
    ],
  };
}

/** Renders a title to base64; a failure of the generator rejects. */
export async function genererTitreBase64(r: RequeteTitre): Promise<string> {
  const generateur = await chargerGenerateurPdf();
  return generateur.createPdf(construireDefinitionTitre(r)).getBase64();
}

/**
 * Builds the title and saves it among the user's documents (a download in a plain browser),
 * without opening it. A failure of the generator rejects; a failed save is told in the result.
 */
export async function genererTitrePdf(r: RequeteTitre): Promise<ResultatFichier> {
  const base64 = await genererTitreBase64(r);
  return enregistrerFichier(nomFichierTitre(r), 'application/pdf', base64, false);
}

// A rent document's A4 sheet through the document builder: the organisation's header, logo and
// signature block, the number, and in the corner the verification code with a QR code of the
// text a person types into "Vérifier un document". Everything printed comes from the frozen
// content; only the organisation's images are the settings' current ones, so printing the same
// content again gives the same text.
import { formaterMontant } from '../../core/montants';
import { genererPdfBase64 } from '../../documents/pdf';
import type { BlocDocument, RequeteDocument, StructureDocument } from '../../documents/requete';
import { TRANCHES } from '../bail-encaissement';
import type { EtatImpayes } from './contenu';
import { requeteGerance } from './pdf-gerance';
import { SORTES_DOCUMENT, type ContenuDocument } from './document-emis';

/** The organisation's images as the settings hold them now (the texts come from the content). */
export type ImagesDocument = Pick<
  StructureDocument,
  'afficherLogo' | 'logoDataUrl' | 'apposerSignature' | 'signatureDataUrl' | 'apposerCachet' | 'cachetDataUrl'
>;

export const SANS_IMAGES: ImagesDocument = { afficherLogo: false, apposerSignature: false, apposerCachet: false };

export const TITRE_RECU_PROVISOIRE = 'Reçu provisoire';
export const TITRE_ETAT_IMPAYES = 'État des impayés';

/** What the QR code holds and what a person types into "Vérifier un document": "KORVEL <numéro> <code>". */
export function texteVerification(numero: string, code: string): string {
  return `KORVEL ${numero} ${code}`;
}

/** The title of a content: its kind's, or "Reçu provisoire". */
export function titreDocumentLoyer(contenu: Pick<ContenuDocument, 'sorte' | 'provisoire'>): string {
  if (contenu.provisoire) return TITRE_RECU_PROVISOIRE;
  return SORTES_DOCUMENT.find((s) => s.sorte === contenu.sorte)?.libelle ?? '';
}

function sousTitre(c: ContenuDocument): string | undefined {
  if (c.niveau === 1) return 'Premier rappel';
  if (c.niveau === 2) return 'Deuxième rappel';
  if (c.provisoire) return 'En attente de validation par l’agence';
  return undefined;
}

function structureDe(c: ContenuDocument, images: ImagesDocument): StructureDocument {
  const o = c.organisme;
  return {
    ...images,
    nomOrganisme: o.nom,
    niveaux: o.niveaux,
    mentionsDroite: o.mentions,
    villeSignature: o.ville,
    signataireTitre: o.signataire_titre,
    signataireNom: o.signataire_nom,
    signataireFonction: o.signataire_fonction,
    devise: o.devise,
  };
}

function parties(c: ContenuDocument): BlocDocument {
  const lignes = [{ libelle: 'Locataire', valeur: c.locataire.nom }];
  if (c.locataire.telephone) lignes.push({ libelle: 'Téléphone', valeur: c.locataire.telephone });
  lignes.push({ libelle: 'Bien loué', valeur: c.bien.libelle }, { libelle: 'Bailleur', valeur: c.proprietaire.nom }, { libelle: 'Bail', valeur: c.type_bail });
  if (c.periode.debut) lignes.push({ libelle: 'Période', valeur: `du ${c.periode.debut} au ${c.periode.fin}` });
  if (c.sorte === 'avis') lignes.push({ libelle: "Date d'échéance", valeur: c.periode.date_echeance });
  return { genre: 'rubriques', lignes };
}

/** The amounts block on the right: what each kind adds up. */
function montants(c: ContenuDocument): BlocDocument | null {
  const m = (n: number) => formaterMontant(n, c.organisme.devise);
  const lignes: { libelle: string; valeur: string; fort?: boolean }[] = [];
  if (c.provisoire) lignes.push({ libelle: 'Montant reçu', valeur: m(c.montant), fort: true });
  else if (c.sorte === 'avis') {
    lignes.push({ libelle: 'Loyer', valeur: m(c.loyer) }, { libelle: 'Charges', valeur: m(c.charges) }, { libelle: 'Solde antérieur', valeur: m(c.solde_anterieur) });
    if (c.total !== c.solde_anterieur + c.loyer + c.charges) lignes.push({ libelle: 'Déjà réglé', valeur: m(c.solde_anterieur + c.loyer + c.charges - c.total) });
    lignes.push({ libelle: 'Total à payer', valeur: m(c.total), fort: true });
  } else if (c.sorte === 'quittance') {
    lignes.push({ libelle: 'Loyer', valeur: m(c.loyer) }, { libelle: 'Charges', valeur: m(c.charges) }, { libelle: 'Total réglé', valeur: m(c.total), fort: true });
  } else if (c.sorte === 'recu') {
    lignes.push(
      { libelle: 'Montant reçu', valeur: m(c.montant), fort: true },
      { libelle: 'Dû pour la période (loyer et charges)', valeur: m(c.total) },
      { libelle: 'Reste à payer', valeur: m(c.reste), fort: c.reste > 0 },
    );
  } else {
    // A reminder's total is the last row of its table of dues.
    return null;
  }
  return { genre: 'rubriques', lignes, valeursADroite: true, largeur: 270 };
}

function tableauDe(c: ContenuDocument): Pick<RequeteDocument, 'entetes' | 'lignes' | 'alignements' | 'largeursColonnes' | 'ligneTotaux'> {
  const m = (n: number) => formaterMontant(n, c.organisme.devise);
  if (c.echeances && c.echeances.length > 0) {
    return {
      entetes: ['Période', 'Échéance', 'Montant dû', 'Réglé', 'Reste', 'Retard'],
      lignes: c.echeances.map((e) => [`${e.debut} – ${e.fin}`, e.date_echeance, m(e.montant), m(e.paye), m(e.reste), `${e.retard} j`]),
      ligneTotaux: ['Total', '', '', '', m(c.total), ''],
      alignements: ['left', 'center', 'right', 'right', 'right', 'right'],
      largeursColonnes: ['30%', '13%', '16%', '14%', '16%', '11%'],
    };
  }
  if (c.paiements.length > 0) {
    return {
      entetes: ['Date du paiement', 'Mode', 'Référence', 'Montant'],
      lignes: c.paiements.map((p) => [p.date, p.mode, p.reference, m(p.montant)]),
      alignements: ['left', 'left', 'left', 'right'],
      largeursColonnes: ['20%', '30%', '28%', '22%'],
    };
  }
  return { entetes: [], lignes: [] };
}

/** The verification corner of a numbered document: number, code, and the QR code of both. */
function blocsVerification(c: ContenuDocument, code: string | undefined): BlocDocument[] {
  if (c.provisoire || !c.numero || !code) return [];
  return [
    {
      genre: 'verification',
      texteQr: texteVerification(c.numero, code),
      lignes: [`Document n° ${c.numero}`, `Code de vérification : ${code}`, 'À contrôler auprès de l’agence : « Vérifier un document »'],
    },
  ];
}

/**
 * The document request of a content. `code` is the register's verification code; a provisional
 * receipt has neither number nor code, hence no verification corner.
 */
export function requeteDocumentLoyer(c: ContenuDocument, images: ImagesDocument = SANS_IMAGES, code?: string): RequeteDocument {
  const gerance = requeteGerance(c, structureDe(c, images), titreDocumentLoyer(c), blocsVerification(c, code));
  if (gerance) return gerance;
  // Who and what first, then what is declared and its figures, then the detail table, then the mentions.
  const avant: BlocDocument[] = [parties(c)];
  if (c.objet) avant.push({ genre: 'paragraphe', texte: c.objet, gras: true });
  // Ragged right and no italics: justifying and a third font face would cost the generator a
  // good part of the document's time, for no better reading.
  for (const p of c.paragraphes ?? []) avant.push({ genre: 'paragraphe', texte: p });
  const bloc = montants(c);
  if (bloc) avant.push(bloc);
  if (c.montant_lettres && !c.echeances) avant.push({ genre: 'paragraphe', texte: `Arrêté à la somme de ${c.montant_lettres}.`, gras: true });
  if (c.avertissement) avant.push({ genre: 'paragraphe', texte: c.avertissement, encadre: true, alignement: 'center' });
  const tableau = tableauDe(c);
  if (tableau.entetes.length > 0) avant.push({ genre: 'sous-titre', texte: c.echeances?.length ? 'Échéances concernées' : 'Paiements' });
  const apres: BlocDocument[] = c.mentions.map((m) => ({ genre: 'paragraphe', texte: m, petit: true }));
  if (c.formule_politesse) apres.push({ genre: 'paragraphe', texte: c.formule_politesse });
  const fin = blocsVerification(c, code);
  const requete: RequeteDocument = {
    titre: titreDocumentLoyer(c),
    dateDocument: c.date_emission,
    structure: structureDe(c, images),
    ...tableau,
    blocsAvant: avant,
    blocsApres: apres,
    blocsFin: fin,
    signable: true,
    orientation: 'portrait',
  };
  const st = sousTitre(c);
  if (st) requete.sousTitre = st;
  if (c.numero) requete.reference = c.numero;
  return requete;
}

/** The A4 PDF of a content, as base64. */
export async function genererPdfDocumentLoyer(c: ContenuDocument, images: ImagesDocument = SANS_IMAGES, code?: string): Promise<string> {
  return (await genererPdfBase64(requeteDocumentLoyer(c, images, code))).base64;
}

/** "quittance-Q-AGE-2026-0007.pdf"; a provisional receipt is named by its day. */
export function nomFichierDocumentLoyer(c: Pick<ContenuDocument, 'sorte' | 'numero' | 'provisoire' | 'date_emission'>): string {
  const suffixe = c.numero || c.date_emission.split('/').reverse().join('-');
  return `${c.provisoire ? 'recu-provisoire' : c.sorte.replace(/_/g, '-')}-${suffixe}.pdf`;
}

/** The arrears statement as a document request: per owner, one line per lease, the buckets and totals. */
export function requeteEtatImpayes(etat: EtatImpayes, structure: StructureDocument): RequeteDocument {
  const devise = structure.devise || 'FCFA';
  const m = (n: number) => formaterMontant(n, devise);
  const lignes: string[][] = [];
  for (const groupe of etat.parProprietaire) {
    for (const l of etat.lignes.filter((x) => x.id_proprietaire === groupe.id_proprietaire)) {
      lignes.push([l.proprietaire, [l.locataire, l.telephone].filter(Boolean).join('\n'), l.bien, ...TRANCHES.map((t) => m(l.impayes.tranches[t.cle])), m(l.impayes.total)]);
    }
    if (etat.proprietaire === undefined) lignes.push([`Sous-total ${groupe.proprietaire}`, '', '', ...TRANCHES.map((t) => m(groupe.impayes.tranches[t.cle])), m(groupe.impayes.total)]);
  }
  const requete: RequeteDocument = {
    titre: TITRE_ETAT_IMPAYES,
    sousTitre: `${etat.proprietaire ? `Bailleur : ${etat.proprietaire} — ` : ''}arrêté au ${etat.date}`,
    dateDocument: etat.date,
    structure,
    entetes: ['Bailleur', 'Locataire', 'Bien', ...TRANCHES.map((t) => t.libelle), 'Total'],
    lignes,
    ligneTotaux: [`TOTAL (${etat.lignes.length} ${etat.lignes.length > 1 ? 'baux' : 'bail'})`, '', '', ...TRANCHES.map((t) => m(etat.total.tranches[t.cle])), m(etat.total.total)],
    alignements: ['left', 'left', 'left', 'right', 'right', 'right', 'right', 'right'],
    largeursColonnes: ['15%', '16%', '19%', '10%', '10%', '10%', '10%', '10%'],
    densiteTableau: 'compact',
    signable: true,
    // Eight columns of amounts: the landscape page keeps each amount on one line.
    orientation: 'landscape',
  };
  if (etat.lignes.length === 0) requete.blocsApres = [{ genre: 'paragraphe', texte: `Aucun impayé au ${etat.date}.`, alignement: 'center' }];
  return requete;
}

export async function genererPdfEtatImpayes(etat: EtatImpayes, structure: StructureDocument): Promise<string> {
  return (await genererPdfBase64(requeteEtatImpayes(etat, structure))).base64;
}

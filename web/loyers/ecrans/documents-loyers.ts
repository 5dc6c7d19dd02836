// The rent documents as the screens use them: who may issue (the owner's computer only, never in
// training mode), issuing through the register with French refusals, the document already issued
// for a due or a payment (printed again rather than numbered twice), the register's filters, and
// the PDF and WhatsApp actions shared by the register tab and the lease's page.
import { aujourdhui } from '../../core/dates';
import { enregistrerFichier } from '../../core/enregistrement-fichier';
import type { Structure } from '../../core/parametres';
import { ouvrirWhatsApp } from '../../documents/whatsapp';
import type { Bail, Encaissement } from '../bail-encaissement';
import { contenuRecu, etatDesImpayes, type ResultatContenu, type SourceDocumentLoyer } from '../documents/contenu';
import type { ContenuDocument, DemandeEmission, DocumentEmis, EtatDocument, SorteDocument } from '../documents/document-emis';
import { genererPdfDocumentLoyer, genererPdfEtatImpayes, nomFichierDocumentLoyer, type ImagesDocument } from '../documents/pdf-loyers';
import { chercherDocuments, emettreDocument, libelleSorte, noterEnvoiWhatsApp, RefusRegistre, type IndexRegistre } from '../documents/registre';
import { texteWhatsAppDocument } from '../documents/whatsapp-loyers';
import type { DonneesLoyers } from './donnees';
import type { ProprietesLoyers } from './proprietes-loyers';

export const MESSAGES_DOCUMENTS = Object.freeze({
  formation: "Mode formation : aucun document numéroté n'est émis, les numéros sont réservés aux opérations réelles.",
  secondaire: "Les documents numérotés s'émettent sur l'ordinateur du propriétaire : ce téléphone les consulte sans les émettre.",
  annule: 'Document annulé.',
  pdfEnCours: 'Génération du PDF en cours…',
  echecPdf: 'Échec de la génération du PDF.',
});

/** Why this device may not issue numbered documents, or null when it may. */
export function refusEmission(p: Pick<ProprietesLoyers, 'formation' | 'secondaire'>): string | null {
  if (p.formation) return MESSAGES_DOCUMENTS.formation;
  if (p.secondaire) return MESSAGES_DOCUMENTS.secondaire;
  return null;
}

export type ResultatEmission = { ok: true; document: DocumentEmis; message: string } | { ok: false; message: string };

/** An error as the French sentence shown to the user. */
export function messageDe(e: unknown): string {
  if (e instanceof RefusRegistre) return e.message;
  return `Émission impossible : ${e instanceof Error ? e.message : String(e)}`;
}

/** Issues a document through the register, or says in French why it was not. */
export async function emettre(p: Pick<ProprietesLoyers, 'formation' | 'secondaire' | 'utilisateur'>, demande: DemandeEmission): Promise<ResultatEmission> {
  const refus = refusEmission(p);
  if (refus) return { ok: false, message: refus };
  try {
    const document = await emettreDocument(demande, p.utilisateur);
    return { ok: true, document, message: `${libelleSorte(document.sorte)} n° ${document.numero} émis.` };
  } catch (e) {
    return { ok: false, message: messageDe(e) };
  }
}

/** What every document of a lease is built from, on the day. */
export function sourceDuBail(d: DonneesLoyers, bail: Bail, structure: Structure, aLaDate: string = aujourdhui()): SourceDocumentLoyer {
  return { bail, encaissements: d.encaissements.filter((e) => e.bail === bail.id), clients: d.clients, biens: d.biens, structure, aLaDate };
}

/** The receipt of a payment as it will be once validated, for the validation that numbers it. */
export function recuALaValidation(d: DonneesLoyers, structure: Structure): (valide: Encaissement) => ResultatContenu {
  return (valide) => {
    const bail = d.baux.find((b) => b.id === valide.bail);
    if (!bail) return { ok: false, message: 'Reçu impossible : ce paiement ne figure sur aucun bail.' };
    const source = sourceDuBail(d, bail, structure);
    return contenuRecu({ ...source, encaissements: source.encaissements.map((x) => (x.id === valide.id ? valide : x)) }, valide.id);
  };
}

/** The document of this kind already issued (not cancelled) for a lease's period or a payment, the newest. */
export function documentExistant(
  documents: readonly DocumentEmis[],
  cible: { sorte: SorteDocument; bail: string; periode?: string; encaissement?: string },
): DocumentEmis | undefined {
  let trouve: DocumentEmis | undefined;
  for (const d of documents) {
    if (d.sorte !== cible.sorte || d.bail !== cible.bail || d.etat === 'Annulé') continue;
    if (cible.encaissement !== undefined ? !d.encaissements.includes(cible.encaissement) : d.periode !== cible.periode) continue;
    if (!trouve || d.emis_le > trouve.emis_le) trouve = d;
  }
  return trouve;
}

/** The register's filters; an empty text is no filter. */
export interface FiltresRegistre {
  sorte: SorteDocument | '';
  /** "MM/YYYY": the month of the period's first day. */
  mois: string;
  bail: string;
  proprietaire: string;
  etat: EtatDocument | '';
  recherche: string;
}

export const FILTRES_VIDES: FiltresRegistre = Object.freeze({ sorte: '', mois: '', bail: '', proprietaire: '', etat: '', recherche: '' });

/** The register newest first, made once per read of the store. */
export function documentsRecentsDabord(documents: readonly DocumentEmis[]): DocumentEmis[] {
  return [...documents].sort((a, b) => (a.emis_le < b.emis_le ? 1 : a.emis_le > b.emis_le ? -1 : b.rang - a.rang));
}

/**
 * The documents the filters keep, newest first: the search (a number's start or a tenant's name)
 * through the register's index, then one pass for the other filters.
 */
export function filtrerDocuments(recents: readonly DocumentEmis[], index: IndexRegistre, f: FiltresRegistre): DocumentEmis[] {
  let base: readonly DocumentEmis[] = recents;
  if (f.recherche.trim() !== '') {
    const trouves = new Set(chercherDocuments(index, f.recherche, Number.POSITIVE_INFINITY));
    base = recents.filter((d) => trouves.has(d));
  }
  const suffixeMois = f.mois ? `/${f.mois}` : '';
  return base.filter(
    (d) =>
      (f.sorte === '' || d.sorte === f.sorte) &&
      (f.etat === '' || d.etat === f.etat) &&
      (f.bail === '' || d.bail === f.bail) &&
      (f.proprietaire === '' || d.proprietaire === f.proprietaire) &&
      (suffixeMois === '' || d.periode.endsWith(suffixeMois)),
  );
}

/** The months the register's periods cover, "MM/YYYY", newest first. */
export function moisDesDocuments(documents: readonly DocumentEmis[]): string[] {
  const mois = new Set<string>();
  for (const d of documents) if (d.periode.length === 10) mois.add(d.periode.slice(3));
  const cle = (m: string) => `${m.slice(3)}${m.slice(0, 2)}`;
  return [...mois].sort((a, b) => (cle(a) < cle(b) ? 1 : -1));
}

/** "Envoyé par WhatsApp le 15/12/2026", from the instant noted. */
export function texteEnvoiWhatsApp(instant: string | undefined): string | null {
  if (!instant) return null;
  const d = new Date(instant);
  return Number.isNaN(d.getTime()) ? null : `Envoyé par WhatsApp le ${aujourdhui(d)}`;
}

/** The organisation's images as the settings hold them now. */
export function imagesDe(s: Structure): ImagesDocument {
  const images: ImagesDocument = { afficherLogo: s.afficherLogo, apposerSignature: s.apposerSignature, apposerCachet: s.apposerCachet };
  if (s.logoDataUrl) images.logoDataUrl = s.logoDataUrl;
  if (s.signatureDataUrl) images.signatureDataUrl = s.signatureDataUrl;
  if (s.cachetDataUrl) images.cachetDataUrl = s.cachetDataUrl;
  return images;
}

/** Makes a PDF and saves it, opened after; the sentence to show. */
async function enregistrerPdf(nom: string, generer: () => Promise<string>): Promise<string> {
  try {
    const r = await enregistrerFichier(nom, 'application/pdf', await generer(), true);
    return r.message || (r.ok ? `PDF enregistré : ${nom}.` : MESSAGES_DOCUMENTS.echecPdf);
  } catch (e) {
    return `${MESSAGES_DOCUMENTS.echecPdf} ${e instanceof Error ? e.message : String(e)}`;
  }
}

/** A document's PDF from its frozen content, with the organisation's images of now. */
export function ouvrirPdfDocument(contenu: ContenuDocument, structure: Structure, code?: string): Promise<string> {
  return enregistrerPdf(nomFichierDocumentLoyer(contenu), () => genererPdfDocumentLoyer(contenu, imagesDe(structure), code));
}

/** "État des impayés" of the agency, or of one owner, on the day. */
export function ouvrirPdfEtatImpayes(d: DonneesLoyers, structure: Structure, proprietaire?: string): Promise<string> {
  const aLaDate = aujourdhui();
  const etat = etatDesImpayes({ baux: d.baux, encaissements: d.encaissements, clients: d.clients, biens: d.biens, aLaDate, ...(proprietaire ? { proprietaire } : {}) });
  return enregistrerPdf(`etat-impayes-${aLaDate.split('/').reverse().join('-')}.pdf`, () => genererPdfEtatImpayes(etat, structure));
}

/**
 * Opens WhatsApp with the document's message to the tenant's number, then notes the sending in
 * the register (on the owner's computer; a phone's register is read-only).
 */
export async function envoyerParWhatsApp(document: Pick<DocumentEmis, 'id' | 'contenu' | 'code'>, p: Pick<ProprietesLoyers, 'utilisateur' | 'secondaire' | 'formation'>): Promise<string> {
  const r = await ouvrirWhatsApp(texteWhatsAppDocument(document.contenu, document.code), document.contenu.locataire.telephone);
  if (document.id && !p.secondaire && !p.formation) {
    try {
      await noterEnvoiWhatsApp(document.id, p.utilisateur);
    } catch (e) {
      return `${r.message} ${messageDe(e)}`;
    }
  }
  return r.message;
}

/** The number and code typed, the QR code's whole text ("KORVEL <numéro> <code>") pasted in the number field understood too. */
export function lireSaisieVerification(numero: string, code: string): { numero: string; code: string } {
  const qr = /^\s*KORVEL\s+(\S+)\s+(\S+)\s*$/i.exec(numero);
  return qr ? { numero: qr[1]!, code: qr[2]! } : { numero, code };
}

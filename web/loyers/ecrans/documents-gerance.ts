// The owner's documents from the rent screen: issue one in the register (number, digest, code),
// save its PDF, and send its WhatsApp text to the owner or the tenant. Only the owner's computer
// issues: the register lives in its database.
import { enregistrerFichier } from '../../core/enregistrement-fichier';
import { messageErreur } from '../../core/natif';
import type { Structure } from '../../core/parametres';
import { ouvrirWhatsApp } from '../../documents/whatsapp';
import type { DemandeEmission, DocumentEmis } from '../documents/document-emis';
import { genererPdfDocumentLoyer, nomFichierDocumentLoyer, type ImagesDocument } from '../documents/pdf-loyers';
import { emettreDocument, noterEnvoiWhatsApp } from '../documents/registre';
import { destinataireWhatsApp, texteWhatsAppDocument } from '../documents/whatsapp-loyers';

export function imagesDe(s: Partial<Structure>): ImagesDocument {
  return {
    afficherLogo: s.afficherLogo === true,
    apposerSignature: s.apposerSignature === true,
    apposerCachet: s.apposerCachet === true,
    ...(s.logoDataUrl ? { logoDataUrl: s.logoDataUrl } : {}),
    ...(s.signatureDataUrl ? { signatureDataUrl: s.signatureDataUrl } : {}),
    ...(s.cachetDataUrl ? { cachetDataUrl: s.cachetDataUrl } : {}),
  };
}

export interface DocumentSorti {
  document: DocumentEmis;
  message: string;
}

/** Issues the document, then renders and saves its PDF; the sentence says the number and where the file went. */
export async function emettreEtEnregistrer(demande: DemandeEmission, utilisateur: string, images: ImagesDocument): Promise<DocumentSorti> {
  const document = await emettreDocument(demande, utilisateur);
  try {
    const base64 = await genererPdfDocumentLoyer(document.contenu, images, document.code);
    const r = await enregistrerFichier(nomFichierDocumentLoyer(document.contenu), 'application/pdf', base64, false);
    return { document, message: `${document.numero} émis (code ${document.code}). ${r.message}` };
  } catch (e) {
    // The number stays given: the PDF of the frozen content can be made again at any time.
    return { document, message: `${document.numero} émis (code ${document.code}), mais le PDF n'a pas pu être enregistré : ${messageErreur(e)}` };
  }
}

/** Opens WhatsApp with the document's text to its addressee, and notes the sending in the register. */
export async function envoyerParWhatsApp(document: DocumentEmis, utilisateur: string): Promise<string> {
  const r = await ouvrirWhatsApp(texteWhatsAppDocument(document.contenu, document.code), destinataireWhatsApp(document.contenu));
  await noterEnvoiWhatsApp(document.id, utilisateur);
  return r.message;
}

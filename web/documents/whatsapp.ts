// Sharing through WhatsApp's public click-to-chat links: the link itself, opening it through the
// host (or a new browser window on a phone), and the record summary the module screen sends.
import type { DefinitionModule } from '../core/definition';
import { formaterMontant } from '../core/montants';
import { texteReference, type FichesReferencees } from '../core/references';
import { estChampMontant } from '../core/modele';
import { estDansHote, invoquer } from '../core/natif';
import type { Structure } from '../core/parametres';

/** The click-to-chat address; the host opens nothing else. */
export const ADRESSE_WHATSAPP = 'https://wa.me/';
export const MESSAGE_WHATSAPP_OUVERT = "WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp.";
export const MESSAGE_RECAPITULATIF_ENVOYE = 'WhatsApp ouvert avec le récapitulatif de la fiche.';

export interface ResultatWhatsApp {
  ok: true;
  url: string;
  message: string;
}

const NON_ECHAPPES = /^[A-Za-z0-9\-_.!~*'()]$/;

/**
 * UTF-8 percent-encoding where only ASCII letters, digits and - _ . ! ~ * ' ( ) stay bare. A lone
 * surrogate (a cut emoji) becomes U+FFFD instead of throwing as encodeURIComponent would.
 */
export function encoderMessage(message: string): string {
  let sortie = '';
  for (const octet of new TextEncoder().encode(message)) {
    const caractere = String.fromCharCode(octet);
    sortie += octet < 0x80 && NON_ECHAPPES.test(caractere) ? caractere : `%${octet.toString(16).toUpperCase().padStart(2, '0')}`;
  }
  return sortie;
}

/**
 * The click-to-chat link. A number is kept as its digits only; without any digit the link names
 * no recipient, so that the user picks the contact in WhatsApp: a record summary holds client
 * data and must never go to a fixed number by default.
 */
export function lienWhatsApp(message: string, numero?: string | null): string {
  const chiffres = String(numero ?? '').replace(/\D/g, '');
  return `${ADRESSE_WHATSAPP}${chiffres}?text=${encoderMessage(message)}`;
}

type Ouvreur = (url: string) => unknown;
const ouvrirFenetre: Ouvreur = (url) => globalThis.open?.(url, '_blank', 'noopener,noreferrer');

/**
 * Opens a WhatsApp conversation prefilled with the message: through the host when there is one,
 * else (a phone's browser, or a host that refused) in a new browser window. It never reports a
 * failure; nothing is awaited from WhatsApp itself.
 */
export async function ouvrirWhatsApp(message: string, numero?: string | null, fenetre: Ouvreur = ouvrirFenetre): Promise<ResultatWhatsApp> {
  const url = lienWhatsApp(message, numero);
  let ouvert = false;
  if (estDansHote()) {
    try {
      await invoquer('ouvrir_url_externe', { url });
      ouvert = true;
    } catch {
      // The browser window below takes over.
    }
  }
  if (!ouvert) {
    try {
      fenetre(url);
    } catch {
      // A platform that blocks the window leaves nothing more to do.
    }
  }
  return { ok: true, url, message: MESSAGE_WHATSAPP_OUVERT };
}

/**
 * The summary of a record: the organisation and the module's central object in bold, then one
 * line per field with a value, in definition order; amounts in the organisation's currency.
 */
export function recapitulatifWhatsApp(
  definition: DefinitionModule,
  enregistrement: Readonly<Record<string, unknown>>,
  structure: Pick<Structure, 'nomOrganisme' | 'devise'>,
  references?: FichesReferencees,
): string {
  const lignes = [`*${structure.nomOrganisme} — ${definition.objetCentral}*`];
  for (const champ of definition.champs) {
    const valeur = enregistrement[champ.cle];
    if (valeur === undefined || valeur === null || String(valeur).trim() === '') continue;
    const texte = estChampMontant(champ) ? formaterMontant(valeur, structure.devise) : champ.type === 'reference' ? texteReference(champ, valeur, references) : String(valeur);
    lignes.push(`- ${champ.libelle} : ${texte}`);
  }
  return lignes.join('\n');
}

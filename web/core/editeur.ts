// The publisher of the application, named once: the training certificates, the help and about
// screens print these. No support number or web address has been given out yet, so both are
// empty and every text that would show them reads "non communiqué". The publisher's images
// (logo, signature, stamp) are drawn in web/medias/editeur/ and reach the screens that need them
// through web/training/images-editeur.ts, so that the start-up script does not carry them.

export const NON_COMMUNIQUE = 'non communiqué';

export const EDITEUR = Object.freeze({
  nom: 'KORVEL',
  /** WhatsApp support number in international form; empty until one is given out. */
  telephoneAssistance: '',
  /** The publisher's web address; empty until one is given out. */
  siteWeb: '',
  slogan: "Logiciels de gestion hors ligne pour les entreprises d'Afrique francophone",
  /** The capacity in which the titles are signed. */
  signataireTitre: 'La Direction',
  /** A service, not a person: no person signs on the publisher's behalf. */
  signataireNom: 'Direction de la formation KORVEL',
  /** The town printed in "Fait à …" on the titles the publisher issues. */
  villeDelivrance: 'Brazzaville',
});

/** A publisher value as printed: the value, else "non communiqué". */
export function texteEditeur(valeur: string): string {
  return valeur.trim() === '' ? NON_COMMUNIQUE : valeur;
}

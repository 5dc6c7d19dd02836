// The application's identity, named once: window title, screens, documents and the folder of saved files.
export const NOM_APPLICATION = 'KORVEL Agence Immobilière Pro';

/** The public version, as the package and the host build carry it. */
export const VERSION_APPLICATION = '1.0.1';

/** The short code of this application among the publisher's products; certificate references carry it. */
export const CODE_APPLICATION = 'IMM';

/** What the application is for, as the about screen says it. */
export const OBJET_APPLICATION =
  'Pilotez hors ligne votre agence immobilière et gestion locative (locations, ventes, mandats propriétaires, portefeuille biens et acquéreurs) : dossiers, barèmes commissions, biens, clients et caisse.';

// The application's identity, named once: window title, screens, documents and the folder of saved files.
export const NOM_APPLICATION = 'KORVEL Agence Immobilière Pro';
export const VERSION_APPLICATION = '1.0.1';

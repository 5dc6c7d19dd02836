export const NOM_APPLICATION = 'KORVEL Agence Immobilière Pro';

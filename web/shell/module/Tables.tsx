// The two list tables of a module screen. Both draw only the rows near the screen; the spacer rows
// above and below keep the page as tall as the whole list.
export { Badge, type ActionsTable, type AlignementTable, type ProprietesTable } from './tables-communes';
export { HAUTEUR_LIGNE_CONFORT, HAUTEUR_LIGNE_LARGE, TableLarge } from './TableLarge';
export { HAUTEUR_LIGNE_TELEPHONE, TableTelephone } from './TableTelephone';

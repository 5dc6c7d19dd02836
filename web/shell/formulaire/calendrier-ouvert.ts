// Whether a calendar popover is open, so that the shell's back handling can close it first (it
// raises `korvel-back-cal` while one is open). The count is shared with every popover of a form
// (the reference picker's list too): see `../../ui/surcouche-ouverte.ts`.
export {
  surcoucheOuverte as calendrierOuvert,
  surcoucheFermee as calendrierFerme,
  estSurcoucheOuverte as estCalendrierOuvert,
  suivreSurcouches as suivreCalendrier,
} from '../../ui/surcouche-ouverte';

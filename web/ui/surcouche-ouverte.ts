// Whether a popover of a form is open (a calendar, a reference picker's list), so that the shell's
// back handling closes it first: while one is open, a back request raises `EVENEMENT_RETOUR_SURCOUCHE`
// instead of leaving the screen. The module screen passes changes on to the shell.
let ouvertes = 0;
const abonnes = new Set<(ouverte: boolean) => void>();

/** Raised on `window` by the shell's back handling while a popover is open; each open popover closes. */
export const EVENEMENT_RETOUR_SURCOUCHE = 'korvel-back-cal';

function annoncer(): void {
  for (const f of abonnes) f(ouvertes > 0);
}

export function surcoucheOuverte(): void {
  ouvertes++;
  if (ouvertes === 1) annoncer();
}

export function surcoucheFermee(): void {
  if (ouvertes === 0) return;
  ouvertes--;
  if (ouvertes === 0) annoncer();
}

export function estSurcoucheOuverte(): boolean {
  return ouvertes > 0;
}

/** Calls `f` whenever the first popover opens or the last one closes; returns the unsubscription. */
export function suivreSurcouches(f: (ouverte: boolean) => void): () => void {
  abonnes.add(f);
  return () => abonnes.delete(f);
}

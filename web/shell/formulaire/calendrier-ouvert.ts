// Whether a calendar popover is open, so that the shell's back handling can close it first (it
// raises `korvel-back-cal` while one is open). The module screen passes changes on to the shell.
let ouverts = 0;
const abonnes = new Set<(ouvert: boolean) => void>();

function annoncer(): void {
  for (const f of abonnes) f(ouverts > 0);
}

export function calendrierOuvert(): void {
  ouverts++;
  if (ouverts === 1) annoncer();
}

export function calendrierFerme(): void {
  if (ouverts === 0) return;
  ouverts--;
  if (ouverts === 0) annoncer();
}

export function estCalendrierOuvert(): boolean {
  return ouverts > 0;
}

/** Calls `f` whenever the first popover opens or the last one closes; returns the unsubscription. */
export function suivreCalendrier(f: (ouvert: boolean) => void): () => void {
  abonnes.add(f);
  return () => abonnes.delete(f);
}

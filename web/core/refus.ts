// Records refused before anything is written: a package, a restore or a pull that brings values
// the rules of their store forbid changes nothing, and says which records and why.

/** Faults named one by one beyond which the message only counts the rest. */
const FAUTES_NOMMEES = 3;

export class DonneesRefusees extends Error {
  readonly fautes: readonly string[];

  /** `entete` says what was refused and that nothing was written; `fautes` one French sentence per fault. */
  constructor(entete: string, fautes: readonly string[]) {
    const nommees = fautes.slice(0, FAUTES_NOMMEES).join(' ');
    const reste = fautes.length > FAUTES_NOMMEES ? ` (et ${fautes.length - FAUTES_NOMMEES} autre(s) erreur(s))` : '';
    super(`${entete} ${nommees}${reste}`);
    this.name = 'DonneesRefusees';
    this.fautes = fautes;
  }
}

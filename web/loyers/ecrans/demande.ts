// A view of the rent screen asked for by another screen ("Créer le bail" on a rental file): kept
// here until the rent screen opens and takes it, once.
import type { VueLoyers } from './proprietes-loyers';

let demandee: VueLoyers | undefined;

export function demanderVue(vue: VueLoyers): void {
  demandee = vue;
}

export function prendreVueDemandee(): VueLoyers | undefined {
  const vue = demandee;
  demandee = undefined;
  return vue;
}

// The named rules that module definitions use for defaults, computed fields and indicators.
import { aujourdhui } from './dates';
import type { RegleAuto, RegleCalcul, RegleIndicateur } from './definition';
import { lireNombre } from './montants';

/** The status that every amount indicator leaves out, although no module offers it. */
export const STATUT_ANNULE = 'Annulée';

export function valeurAuto(regle: RegleAuto, maintenant: Date = new Date()): string {
  switch (regle.regle) {
    case 'code': {
      const ms = String(maintenant.getTime());
      return `${regle.prefixe}-${maintenant.getFullYear()}-${ms.slice(-4).padStart(4, '0')}`;
    }
    case 'aujourdhui':
      return aujourdhui(maintenant);
  }
}

/** Never throws: missing, empty or non-numeric inputs count as 0. */
export function valeurCalculee(regle: RegleCalcul, valeurs: Readonly<Record<string, unknown>>): number {
  const n = (cle: string) => lireNombre(valeurs[cle]);
  switch (regle.regle) {
    case 'produit':
      return Math.max(0, n(regle.facteurs[0]) * n(regle.facteurs[1]));
    case 'resteApresVersement':
      return Math.max(0, Math.max(0, n(regle.facteurs[0]) * n(regle.facteurs[1])) - n(regle.verse));
    case 'difference':
      return n(regle.de) - n(regle.moins);
  }
}

/**
 * What one record adds to an indicator: an indicator is the sum of its records' contributions, so
 * that a list screen can keep them per record and add up only the listed ones at each keystroke.
 */
export function contributionIndicateur(regle: RegleIndicateur, e: Readonly<Record<string, unknown>>): number {
  switch (regle.regle) {
    case 'somme':
      return e['statut'] !== STATUT_ANNULE ? lireNombre(e[regle.champ]) : 0;
    case 'nombre':
      return 1;
    case 'nombreAvecStatut':
      return e['statut'] === regle.statut ? 1 : 0;
    case 'alerteStock':
      return e['statut'] === regle.statut || lireNombre(e[regle.quantite]) <= lireNombre(e[regle.seuil]) ? 1 : 0;
  }
}

export function valeurIndicateur(regle: RegleIndicateur, enregistrements: readonly Readonly<Record<string, unknown>>[]): number {
  let total = 0;
  for (const e of enregistrements) total += contributionIndicateur(regle, e);
  return total;
}

// Settings of the property-based tests: a fixed seed and a run count that keep each property well
// under a minute, so the ordinary test run is repeatable. KORVEL_PROPRIETES_GRAINE replays a seed
// (as printed by a failing run) and KORVEL_PROPRIETES_FACTEUR multiplies the runs for a long
// campaign, e.g. KORVEL_PROPRIETES_FACTEUR=50 npx vitest run proprietes.
import type { Parameters } from 'fast-check';

const GRAINE_FIXE = 20261214;

function entierEnv(nom: string): number | null {
  const texte = (globalThis as { process?: { env?: Record<string, string | undefined> } }).process?.env?.[nom];
  if (texte === undefined || texte.trim() === '') return null;
  const n = Number(texte);
  return Number.isSafeInteger(n) ? n : null;
}

/** The factor of a long campaign (1 in the ordinary run). */
export const FACTEUR_PROPRIETES = Math.max(1, entierEnv('KORVEL_PROPRIETES_FACTEUR') ?? 1);

/** Room for one property test, grown with the campaign's factor. */
export const DELAI_PROPRIETE = 120_000 * FACTEUR_PROPRIETES;

/** fast-check parameters for one property, printed so that any run can be replayed. */
export function parametresPropriete<T>(nom: string, essais: number): Parameters<T> {
  const graine = entierEnv('KORVEL_PROPRIETES_GRAINE') ?? GRAINE_FIXE;
  const numRuns = essais * FACTEUR_PROPRIETES;
  console.info(`propriété « ${nom} » : graine ${graine}, ${numRuns} essais`);
  return { seed: graine, numRuns, endOnFailure: false };
}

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

/** fast-check parameters for one property, printed so that any run can be replayed. */
export function parametresPropriete<T>(nom: string, essais: number): Parameters<T> {
  const graine = entierEnv('KORVEL_PROPRIETES_GRAINE') ?? GRAINE_FIXE;
  const facteur = Math.max(1, entierEnv('KORVEL_PROPRIETES_FACTEUR') ?? 1);
  const numRuns = essais * facteur;
  console.info(`propriété « ${nom} » : graine ${graine}, ${numRuns} essais`);
  return { seed: graine, numRuns, endOnFailure: false };
}

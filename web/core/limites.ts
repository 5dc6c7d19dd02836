// The bounds of one record, whatever way it comes in: a collaborator's change pulled from the LAN
// server, a synchronisation package, a backup, a CSV line. The LAN server reads the same file when
// it is built, so a record that one way accepts is never refused by another (a record stored
// through the LAN and then refused by every package import broke the exchange of packages).
import limites from './limites-enregistrement.json';

/** Levels of nesting of a record, the record object itself counting as level 1. */
export const PROFONDEUR_MAX_FICHE: number = limites.profondeur_max;
/** Bytes of the record's compact JSON text, encoded as UTF-8. */
export const TAILLE_MAX_FICHE: number = limites.taille_max_octets;

/** The bounds as the messages state them. */
export const TEXTE_LIMITES_FICHE = `${PROFONDEUR_MAX_FICHE} niveaux d'imbrication et ${Math.floor(TAILLE_MAX_FICHE / 1024)} Kio au plus`;

/** A record of a module store, as messages name it. */
export interface FicheNommee {
  table: string;
  id: string;
}

const FICHES_NOMMEES_MAX = 5;

/** « id » (store) for the first records, then how many others; a forged id may be very long and is cut. */
export function nommerFiches(fiches: readonly FicheNommee[]): string {
  const noms = fiches.slice(0, FICHES_NOMMEES_MAX).map((f) => `« ${f.id.length > 64 ? `${f.id.slice(0, 64)}…` : f.id} » (${f.table})`);
  if (fiches.length > FICHES_NOMMEES_MAX) noms.push(`et ${fiches.length - FICHES_NOMMEES_MAX} autre(s)`);
  return noms.join(', ');
}

/** Bytes a JSON text gives to one UTF-16 unit at most: an escape such as \u001f. */
const OCTETS_PAR_UNITE = 6;
/** Bytes of a number's JSON text at most (-1.2345678901234567e-308). */
const OCTETS_NOMBRE = 25;

/**
 * A bound above the bytes of a value's compact JSON text, or -1 when the value holds more than
 * `niveaux` levels: an object or a list is one level more than its deepest member (an empty one
 * is one level), anything else none. The walk stops one level past the bound, so a value nested a
 * hundred thousand levels costs no more than one just past it. Infinity when the bound cannot be
 * told by walking (an object with its own JSON form).
 */
function majorant(valeur: unknown, niveaux: number): number {
  switch (typeof valeur) {
    case 'string':
      return valeur.length * OCTETS_PAR_UNITE + 2;
    case 'number':
    case 'bigint':
      return OCTETS_NOMBRE;
    case 'boolean':
      return 5;
    case 'object':
      break;
    default:
      return 4;
  }
  if (valeur === null) return 4;
  if (niveaux === 0) return -1;
  if (typeof (valeur as { toJSON?: unknown }).toJSON === 'function') return Infinity;
  let total = 2;
  if (Array.isArray(valeur)) {
    // Each element costs a byte at least: a longer list is beyond any bound, and a sparse one
    // (its holes written as null) is not walked to its end.
    if (valeur.length > TAILLE_MAX_FICHE) return Infinity;
    for (let i = 0; i < valeur.length; i++) {
      const m = majorant(valeur[i], niveaux - 1);
      if (m < 0) return -1;
      total += m + 1;
    }
    return total;
  }
  for (const cle in valeur) {
    const m = majorant((valeur as Record<string, unknown>)[cle], niveaux - 1);
    if (m < 0) return -1;
    total += cle.length * OCTETS_PAR_UNITE + 4 + m;
  }
  return total;
}

/** Whether a value holds at most `niveaux` levels (see `majorant`). */
export function auPlusNiveaux(valeur: unknown, niveaux: number): boolean {
  return majorant(valeur, niveaux) >= 0;
}

/**
 * Whether a record is within the bounds; `octetsEnPlus` are those of members the record will get
 * when it is stored (a CSV line's metadata), counted without copying it. One walk gives its
 * nesting and a bound of its size; only a record whose bound exceeds the maximum is serialised to
 * be measured exactly.
 */
export function ficheDansLesLimites(fiche: unknown, octetsEnPlus = 0): boolean {
  const maximum = TAILLE_MAX_FICHE - octetsEnPlus;
  const borne = majorant(fiche, PROFONDEUR_MAX_FICHE);
  if (borne < 0) return false;
  if (borne <= maximum) return true;
  let texte: string | undefined;
  try {
    texte = JSON.stringify(fiche);
  } catch {
    return false;
  }
  if (texte === undefined) return true;
  if (texte.length > maximum) return false;
  return new TextEncoder().encode(texte).length <= maximum;
}

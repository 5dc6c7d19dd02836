// How a field is presented on the form and the detail view: a label short enough for a narrow
// box, a hint, a tooltip with the full label, a placeholder, and an estimate of the label's width
// that decides whether two fields may share a phone row.
import type { DefinitionChamp } from '../../core/definition';
import { aLibelleDevise } from '../../core/modele';

export interface PresentationChamp {
  libelleCourt: string;
  libelleComplet: string;
  indice: string;
  infobulle: string;
  placeholder: string;
  /** Width of the shown label (" *" included when required), in em. */
  largeurEstimee: number;
  demiLargeurCompatible: boolean;
}

const DEVISES = '(?:fcfa|xaf|xof|cdf|usd|eur|f\\s*cfa)';
const DEVISE_ENTRE_PARENTHESES = new RegExp(`\\s*\\(\\s*${DEVISES}\\s*\\)`, 'gi');
const PARENTHESES_AVEC_DEVISE = new RegExp(`\\s*\\([^)]*(?<![\\p{L}])${DEVISES}(?![\\p{L}])[^)]*\\)`, 'giu');
const PARENTHESES = /\s*\([^)]*\)/g;

/** A word of the label, matched whole even next to accented letters. */
function mot(source: string): string {
  return `(?<![\\p{L}])(?:${source})(?![\\p{L}])`;
}

// Rewrites that shorten long labels; e is accepted for é as people type both.
const REECRITURES: readonly [RegExp, string][] = [
  [/num[ée]ro d'/giu, 'N° '],
  [/num[ée]ro de la /giu, 'N° '],
  [/num[ée]ro du /giu, 'N° '],
  [/num[ée]ro de /giu, 'N° '],
  [/num[ée]ro /giu, 'N° '],
  [/date d'expiration(?: de l'| de la| du)?\s*/giu, 'Fin '],
  [/date de mise en /giu, 'Date '],
  [/date pr[ée]vue de /giu, 'Date '],
  [/montant total\s*/giu, 'Total '],
  [/montant restant [àa] /giu, 'Reste à '],
  [/montant (?:du|de la|des) /giu, ''],
  [/quantit[ée] totale /giu, 'Qté '],
  [/nombre total de /giu, 'Nb '],
  [/nombre de /giu, 'Nb '],
  [/r[ée]f[ée]rence(?: du| de la| d')?\s*/giu, 'Réf. '],
  [new RegExp(mot("r[ée]capitulative|r[ée]elle du|calcul[ée]e?|actuellement|concern[ée]e?s?|officielle?|constat[ée]e?s?|enregistr[ée]e?s?"), 'giu'), ''],
  [/d[ée]ductibles admises/giu, 'déductibles'],
];

const MOTS_FINAUX = new Set(['de', 'du', 'des', 'la', 'le', 'les', "d'", "l'", 'et', 'ou', 'en', 'à', 'pour']);

function capitaliser(texte: string): string {
  return texte.charAt(0).toUpperCase() + texte.slice(1);
}

/** The text between the first pair of brackets of the label, trimmed. */
export function sourceIndice(libelle: string): string {
  const m = /\(([^)]*)\)/.exec(libelle);
  return m ? m[1]!.trim() : '';
}

/** The label above the input and on the detail view, without the required mark. */
export function libelleCourt(champ: DefinitionChamp, devise = 'FCFA'): string {
  const complet = String(champ.libelle ?? '').trim();
  const sansDevise = complet.replace(DEVISE_ENTRE_PARENTHESES, '').replace(/\s+/g, ' ').trim();
  let texte = sansDevise.replace(PARENTHESES_AVEC_DEVISE, '').replace(PARENTHESES, '');
  for (const [motif, remplacement] of REECRITURES) texte = texte.replace(motif, remplacement);
  texte = texte.replace(/\s+/g, ' ');
  if (texte.length > 24) {
    const coupe = texte.search(/[,;:]/);
    if (coupe >= 0) texte = texte.slice(0, coupe);
  }
  texte = capitaliser(texte.trim());
  if (texte.length > 22) {
    let pris = '';
    for (const m of texte.split(' ')) {
      const candidat = pris === '' ? m : `${pris} ${m}`;
      if (candidat.length <= 22 || pris.length < 6) pris = candidat;
      else break;
    }
    if (pris.length >= 5) {
      const mots = pris.split(' ');
      if (mots.length > 1 && MOTS_FINAUX.has(mots[mots.length - 1]!.toLowerCase())) mots.pop();
      pris = mots.join(' ');
    }
    texte = pris;
  }
  let resultat = texte === '' ? sansDevise : texte;
  if (aLibelleDevise(champ)) resultat = `${resultat.replace(DEVISE_ENTRE_PARENTHESES, '').trim()} (${devise})`;
  return resultat;
}

const INDICES_IGNORES = new Set(['fcfa', 'xaf', 'xof', 'cdf', 'auto']);

export function indiceChamp(champ: DefinitionChamp, court: string): string {
  const source = sourceIndice(String(champ.libelle ?? ''));
  if (source !== '' && !INDICES_IGNORES.has(source.toLowerCase())) return capitaliser(source);
  switch (champ.type) {
    case 'montant':
      return 'Chiffres uniquement (espaces auto)';
    case 'calcule':
      return 'Calcul automatique en temps réel';
    case 'select':
    case 'statut':
      return 'Choisir une option';
    case 'textarea':
      return 'Notes facultatives';
    case 'reference':
      return 'Rechercher et choisir une fiche';
    default:
      return `Renseigner : ${court.toLowerCase()}`;
  }
}

/** Telephone, WhatsApp: the keys that get a telephone keypad and a sample number. */
export function estCleTelephone(cle: string): boolean {
  return /telephone|tel|whatsapp/.test(cle);
}

/** A number of the default country (République du Congo) in its international form. */
export const EXEMPLE_TELEPHONE = '+242 06 612 34 56';

export function placeholderChamp(champ: DefinitionChamp, court: string): string {
  if (champ.type === 'montant') return 'Ex. 25 000';
  if (champ.type === 'entier') return 'Ex. 1';
  if (estCleTelephone(champ.cle)) return `Ex. ${EXEMPLE_TELEPHONE}`;
  if (champ.type === 'textarea') return 'Précisions ou notes (facultatif)';
  return `Saisir ${court.toLowerCase()}`;
}

const LARGES = new Set(['M', 'W', '@', '#', '%']);
const CAPITALES_ACCENTUEES = new Set([...'ÀÂÄÇÉÈÊËÎÏÔÖÙÛÜ']);
const ETROITS = new Set(['i', 'l', '1', '!', '.', ',', ';', ':', "'", '’', '|', '(', ')', '[', ']', '{', '}', ' ']);
const MOYENS = new Set(['f', 'r', 't', 'j', '-', '/']);

/** A rough width of a text in em, enough to tell a short label from a long one. */
export function largeurEstimee(texte: string): number {
  let somme = 0;
  for (const c of texte) {
    if (LARGES.has(c)) somme += 0.92;
    else if ((c >= 'A' && c <= 'Z') || CAPITALES_ACCENTUEES.has(c)) somme += 0.68;
    else if (c === 'm' || c === 'w') somme += 0.78;
    else if (ETROITS.has(c)) somme += 0.32;
    else if (MOYENS.has(c)) somme += 0.42;
    else somme += 0.56;
  }
  return Math.round(somme * 100) / 100;
}

/** The label shown above the input: the short label, and " *" when the field is required. */
export function libelleAffiche(champ: DefinitionChamp, court: string): string {
  return champ.obligatoire ? `${court} *` : court;
}

export function estDemiLargeurCompatible(champ: DefinitionChamp, largeur: number): boolean {
  let typeCompatible: boolean;
  switch (champ.type) {
    case 'date':
    case 'montant':
    case 'entier':
    case 'calcule':
    case 'statut':
      typeCompatible = true;
      break;
    case 'select':
      typeCompatible = (champ.options ?? []).every((o) => o.length <= 20);
      break;
    case 'texte':
      typeCompatible = champ.court === true;
      break;
    default:
      typeCompatible = false;
  }
  return typeCompatible && largeur <= 8.6;
}

export function presenterChamp(champ: DefinitionChamp, devise = 'FCFA'): PresentationChamp {
  const court = libelleCourt(champ, devise);
  const indice = indiceChamp(champ, court);
  const largeur = largeurEstimee(libelleAffiche(champ, court));
  return {
    libelleCourt: court,
    libelleComplet: champ.libelle,
    indice,
    infobulle: `${champ.libelle} — ${indice}`,
    placeholder: placeholderChamp(champ, court),
    largeurEstimee: largeur,
    demiLargeurCompatible: estDemiLargeurCompatible(champ, largeur),
  };
}

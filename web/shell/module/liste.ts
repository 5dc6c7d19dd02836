// What the list of a module screen shows, without its drawing: the count line, the columns of the
// wide and phone tables with their labels, alignment and cells, the totals row, the status badge
// colours and the selection.
import type { DefinitionChamp, DefinitionModule, Enregistrement } from '../../core/definition';
import { estChampMontant, estColonneArgent } from '../../core/modele';
import { formaterMontant } from '../../core/montants';
import { texteReference, type FichesReferencees } from '../../core/references';

export const COLONNES_LARGES = 6;
export const COLONNES_TELEPHONE = 3;

export function champDe(definition: DefinitionModule, cle: string): DefinitionChamp | undefined {
  return definition.champs.find((c) => c.cle === cle);
}

/** "<n> élément(s)", with the examples mark and the read-only mark. */
export function ligneCompte(nombre: number, seulementExemples: boolean, peutEcrire: boolean): string {
  return `${nombre} ${nombre <= 1 ? 'élément' : 'éléments'}${seulementExemples ? ' (exemples)' : ''}${peutEcrire ? '' : ' · Lecture seule'}`;
}

/** The columns of the wide table: the first six list columns. */
export function colonnesLarges(definition: DefinitionModule): DefinitionChamp[] {
  return definition.colonnes
    .slice(0, COLONNES_LARGES)
    .map((cle) => champDe(definition, cle) ?? { cle, libelle: cle, type: 'texte' as const });
}

/**
 * The three columns of the phone table: the first column, the first money column after it, the
 * status column, and other columns in order to fill the rest.
 */
export function colonnesTelephone(definition: DefinitionModule): DefinitionChamp[] {
  const tous = definition.colonnes.map((cle) => champDe(definition, cle) ?? { cle, libelle: cle, type: 'texte' as const });
  if (tous.length === 0) return [];
  const statut = tous.find((c) => c.type === 'statut');
  const argent = tous.slice(1).find((c) => estColonneArgent(c));
  const cible = statut ? 2 : 3;
  const choix = [tous[0]!];
  for (const c of tous.slice(1)) {
    if (choix.length >= cible) break;
    if (c !== statut && c !== argent) choix.push(c);
  }
  if (argent) {
    if (choix.length < cible) choix.push(argent);
    else if (!choix.includes(argent)) {
      if (choix.length < 2) choix.push(argent);
      else choix[choix.length - 1] = argent;
    }
  }
  if (statut && !choix.includes(statut)) choix.push(statut);
  return choix.slice(0, COLONNES_TELEPHONE);
}

/** A label short enough for a phone column header. */
export function libelleColonneCourt(libelle: string): string {
  const texte = libelle.replace(/\s*\([^)]*\)/g, '').replace(/\s*\[[^\]]*\]/g, '').trim();
  const bas = texte.toLowerCase();
  const regles: [boolean, string][] = [
    [bas.startsWith('immatriculation'), 'Véhicule'],
    [/^num[ée]ro/.test(bas) || bas.includes('n°'), 'Réf.'],
    [/^cat[ée]gorie/.test(bas), 'Cat.'],
    [bas.startsWith('conducteur'), 'Conducteur'],
    [bas.startsWith('statut'), 'Statut'],
    [bas.startsWith('date'), 'Date'],
    [/^montant r[ée]ellement vers[ée]/.test(bas), 'Versé'],
    [bas.startsWith('montant attendu'), 'Attendu'],
    [/^reste [àa] verser/.test(bas) || /arri[ée]r/.test(bas), 'Arriéré'],
    [bas.startsWith('solde'), 'Solde'],
    [/^co[ûu]t total/.test(bas), 'Coût'],
    [bas.startsWith('montant'), 'Montant'],
    [bas.startsWith('prix'), 'Prix'],
  ];
  for (const [vrai, court] of regles) if (vrai) return court;
  if (texte.length <= 13) return texte;
  const premier = texte.split(/\s+/)[0] ?? '';
  if (premier.length >= 4 && premier.length <= 13) return premier;
  return texte.slice(0, 12);
}

export type Alignement = 'left' | 'center' | 'right';

export function alignementTelephone(champ: DefinitionChamp): Alignement {
  if (estColonneArgent(champ) || champ.type === 'entier') return 'right';
  if (champ.type === 'statut' || champ.type === 'date') return 'center';
  return 'left';
}

export type CouleurBadge = 'green' | 'orange' | 'red' | 'gray' | 'blue';

export function couleurBadge(statut: unknown): CouleurBadge {
  const t = String(statut ?? '').toLowerCase();
  const contient = (mots: string[]) => mots.some((m) => t.includes(m));
  if (contient(['pay', 'valid', 'term', 'actif', 'service', 'confirm'])) return 'green';
  if (contient(['attent', 'cours', 'bas', 'planif', 'garage', 'suivi'])) return 'orange';
  if (contient(['annul', 'rejet', 'retard', 'suspend'])) return 'red';
  if (contient(['archiv'])) return 'gray';
  return 'blue';
}

export function texteValeur(valeur: unknown): string {
  return valeur === undefined || valeur === null ? '' : String(valeur);
}

/** The text of a list cell: amount fields in amount format, a reference by its record's label, anything else as text. */
export function texteCellule(champ: DefinitionChamp, valeur: unknown, devise: string, fiches?: FichesReferencees): string {
  if (estChampMontant(champ)) return formaterMontant(valeur, devise);
  if (champ.type === 'reference') return texteReference(champ, valeur, fiches);
  return texteValeur(valeur);
}

/** The text of a phone cell: money columns in amount format, a reference by its record's label. */
export function texteCelluleTelephone(champ: DefinitionChamp, valeur: unknown, devise: string, fiches?: FichesReferencees): string {
  if (estColonneArgent(champ)) return formaterMontant(valeur, devise);
  if (champ.type === 'reference') return texteReference(champ, valeur, fiches);
  return texteValeur(valeur);
}

/** Sum of a money column over the listed rows, non-numeric values skipped, to the hundredth. */
export function totalColonne(enregistrements: readonly Enregistrement[], cle: string): number {
  let total = 0;
  for (const e of enregistrements) {
    const v = e[cle];
    const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
    if (Number.isFinite(n)) total += n;
  }
  return Math.round(total * 100) / 100;
}

/** The header of the sort column carries the direction. */
export function libelleEnteteLarge(champ: DefinitionChamp, tri: { colonne: string; sens: 'asc' | 'desc' } | null): string {
  if (tri?.colonne !== champ.cle) return champ.libelle;
  return `${champ.libelle} ${tri.sens === 'asc' ? '[A-Z]' : '[Z-A]'}`;
}

export function libelleEnteteTelephone(champ: DefinitionChamp, tri: { colonne: string; sens: 'asc' | 'desc' } | null): string {
  const court = libelleColonneCourt(champ.libelle);
  if (tri?.colonne !== champ.cle) return court;
  return `${court} ${tri.sens === 'asc' ? '▲' : '▼'}`;
}

/** A click on a header: that column ascending, or the other direction when it is already sorted on. */
export function triApresClic(
  tri: { colonne: string; sens: 'asc' | 'desc' } | null,
  colonne: string,
): { colonne: string; sens: 'asc' | 'desc' } {
  if (tri?.colonne === colonne) return { colonne, sens: tri.sens === 'asc' ? 'desc' : 'asc' };
  return { colonne, sens: 'asc' };
}

/** Adds or removes one id. */
export function basculerSelection(selection: readonly string[], id: string): string[] {
  return selection.includes(id) ? selection.filter((s) => s !== id) : [...selection, id];
}

/** Every listed id, or none when as many ids are selected as there are listed records. */
export function toutSelectionner(selection: readonly string[], listes: readonly Enregistrement[]): string[] {
  if (selection.length === listes.length) return [];
  return listes.map((e) => e.id);
}

/** The reference in the detail view's heading: the first list column, else the id's start. */
export function referenceFiche(definition: DefinitionModule, enregistrement: Readonly<Enregistrement>): string {
  const premiere = definition.colonnes[0];
  const valeur = premiere ? texteValeur(enregistrement[premiere]).trim() : '';
  return valeur !== '' ? valeur : texteValeur(enregistrement.id).slice(0, 8);
}

/** The value of a detail item: amount format for amount fields, a reference by its record's label, "—" when missing. */
export function texteDetail(champ: DefinitionChamp, valeur: unknown, devise: string, fiches?: FichesReferencees): string {
  if (estChampMontant(champ)) return formaterMontant(valeur, devise);
  if (valeur === undefined || valeur === null || valeur === '') return '—';
  if (champ.type === 'reference') return texteReference(champ, valeur, fiches) || '—';
  return String(valeur);
}

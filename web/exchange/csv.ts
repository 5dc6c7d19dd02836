// CSV export and import of a module's records: semicolon-separated UTF-8 with a byte-order mark
// and the field labels as header. An import makes one new record per data line, saved like a
// record created in the form.
import { aujourdhui } from '../core/dates';
import { enregistrerFichier } from '../core/enregistrement-fichier';
import type { DefinitionChamp, DefinitionModule } from '../core/definition';
import { generateurValeursAuto, valeurCalculee, type GenerateurValeursAuto } from '../core/regles';

/** What CSV reads of a table: a module's definition, or the columns of another store of records. */
export type TableCsv = Pick<DefinitionModule, 'id' | 'champs'>;

export const MESSAGES_CSV = {
  refus: 'Rôle Lecteur : import CSV refusé.',
  vide: 'Le fichier CSV ne contient aucune donnée à importer.',
  illisible: "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.",
} as const;

const BOM = '\ufeff';
/** Characters that make a spreadsheet read a cell as a formula. */
const DEBUTS_FORMULE = new Set(['=', '+', '-', '@', '\t', '\r']);
const NOMBRE_SIMPLE = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

/** Whether a cell starts with apostrophes followed by a formula character, as the guard leaves it. */
function apostrophesPuisFormule(texte: string): boolean {
  let i = 0;
  while (texte[i] === "'") i++;
  return i > 0 && i < texte.length && DEBUTS_FORMULE.has(texte[i]!);
}

/**
 * The text of a stored value. A text that a spreadsheet would run as a formula gets a leading
 * apostrophe (plain numbers such as "-12" excepted); the import takes it off again. A text that
 * already starts with apostrophes before such a character gets one more, so that the import
 * gives it back whole.
 */
export function texteCellule(valeur: unknown): string {
  if (valeur === undefined || valeur === null) return '';
  const texte = typeof valeur === 'object' ? JSON.stringify(valeur) : String(valeur);
  if (typeof valeur !== 'string' || texte === '') return texte;
  if ((DEBUTS_FORMULE.has(texte[0]!) && !NOMBRE_SIMPLE.test(texte)) || apostrophesPuisFormule(texte)) return `'${texte}`;
  return texte;
}

/** Quoted, inner quotes doubled, when the text holds a semicolon, a quote, a CR or a LF. */
export function citerCellule(texte: string): string {
  return /[;"\r\n]/.test(texte) ? `"${texte.replace(/"/g, '""')}"` : texte;
}

export function texteCsv(definition: TableCsv, enregistrements: readonly Readonly<Record<string, unknown>>[]): string {
  const champs = definition.champs;
  const lignes = new Array<string>(enregistrements.length + 1);
  lignes[0] = champs.map((c) => citerCellule(c.libelle)).join(';');
  for (let i = 0; i < enregistrements.length; i++) {
    const e = enregistrements[i]!;
    let ligne = '';
    for (let j = 0; j < champs.length; j++) {
      if (j > 0) ligne += ';';
      ligne += citerCellule(texteCellule(e[champs[j]!.cle]));
    }
    lignes[i + 1] = ligne;
  }
  return BOM + lignes.join('\r\n');
}

/** "<module id>-DD-MM-YYYY.csv" with today's local date. */
export function nomFichierCsv(definition: TableCsv, maintenant = new Date()): string {
  return `${definition.id}-${aujourdhui(maintenant).replace(/\//g, '-')}.csv`;
}

/**
 * The file's lines: split at every LF (a CR before it goes too), except inside a quoted cell, so
 * a multi-line text exported here comes back whole. Blank lines are dropped.
 */
export function decouperLignes(texte: string): string[] {
  const lignes: string[] = [];
  let debut = 0;
  let guillemets = false;
  for (let i = 0; i < texte.length; i++) {
    const c = texte.charCodeAt(i);
    if (c === 34) guillemets = !guillemets;
    else if (c === 10 && !guillemets) {
      lignes.push(texte.slice(debut, i > debut && texte.charCodeAt(i - 1) === 13 ? i - 1 : i));
      debut = i + 1;
    }
  }
  lignes.push(texte.slice(debut));
  return lignes.filter((l) => l.trim() !== '');
}

/**
 * One line's cells, each trimmed; quotes switch quoting on wherever they stand. Text between
 * quotes and separators is taken in runs: a cell of tens of megabytes built one character at a
 * time took a minute and most of the memory.
 */
export function decouperLigne(ligne: string, separateur: string): string[] {
  const cellules: string[] = [];
  let cellule = '';
  let dedans = false;
  const n = ligne.length;
  let i = 0;
  while (i < n) {
    if (dedans) {
      const guillemet = ligne.indexOf('"', i);
      if (guillemet < 0) {
        cellule += ligne.slice(i);
        break;
      }
      cellule += ligne.slice(i, guillemet);
      if (ligne[guillemet + 1] === '"') {
        cellule += '"';
        i = guillemet + 2;
      } else {
        dedans = false;
        i = guillemet + 1;
      }
    } else {
      let j = i;
      while (j < n && ligne[j] !== '"' && ligne[j] !== separateur) j++;
      cellule += ligne.slice(i, j);
      if (j < n && ligne[j] === '"') dedans = true;
      else if (j < n) {
        cellules.push(cellule.trim());
        cellule = '';
      }
      i = j + 1;
    }
  }
  cellules.push(cellule.trim());
  return cellules;
}

const NUMERIQUES = new Set(['entier', 'decimal', 'montant']);

/** A numeric cell: blanks removed, the first comma read as a point, 0 when not a number. */
export function nombreCellule(cellule: string): number {
  const n = Number(cellule.replace(/\s/g, '').replace(',', '.'));
  return Number.isFinite(n) ? n : 0;
}

export function valeurCellule(champ: DefinitionChamp, cellule: string): unknown {
  if (NUMERIQUES.has(champ.type)) return nombreCellule(cellule);
  // One apostrophe put in front of a formula character by the export comes off.
  if (apostrophesPuisFormule(cellule)) return cellule.slice(1);
  return cellule;
}

export interface LectureCsv {
  /** Field definitions matched by each column (null: column ignored). */
  colonnes: (DefinitionChamp | null)[];
  separateur: string;
  /** The data lines, not yet split. */
  lignes: string[];
}

/** Decodes the file as strict UTF-8 and reads its header; `null` when it holds no data line. */
export function lireFichierCsv(octets: Uint8Array, definition: TableCsv): LectureCsv | null {
  let texte = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(octets);
  if (texte.startsWith(BOM)) texte = texte.slice(1);
  const lignes = decouperLignes(texte);
  if (lignes.length < 2) return null;
  const separateur = lignes[0]!.includes(';') ? ';' : ',';
  const colonnes = decouperLigne(lignes[0]!, separateur).map((titre) => {
    const bas = titre.toLowerCase();
    return definition.champs.find((c) => c.cle.toLowerCase() === bas || c.libelle.toLowerCase() === bas) ?? null;
  });
  return { colonnes, separateur, lignes: lignes.slice(1) };
}

/**
 * The values of one data line as a new record: read cells, then computed and automatic values.
 * The lines of one import share `auto`, so that their automatic codes differ.
 */
export function valeursLigne(definition: DefinitionModule, lecture: LectureCsv, ligne: string, maintenant = new Date(), auto: GenerateurValeursAuto = generateurValeursAuto([])): Record<string, unknown> {
  const cellules = decouperLigne(ligne, lecture.separateur);
  const valeurs: Record<string, unknown> = { est_exemple: false };
  lecture.colonnes.forEach((champ, i) => {
    if (champ && i < cellules.length) valeurs[champ.cle] = valeurCellule(champ, cellules[i]!);
  });
  const resultat = valeurs;
  for (const champ of definition.champs) {
    if (champ.type === 'calcule' && champ.calcule) resultat[champ.cle] = valeurCalculee(champ.calcule, resultat);
    else if (champ.auto && (resultat[champ.cle] === undefined || resultat[champ.cle] === null || resultat[champ.cle] === '')) {
      resultat[champ.cle] = auto.valeur(champ.auto, maintenant);
    } else if (champ.auto?.regle === 'code') auto.noter(resultat[champ.cle]);
  }
  return resultat;
}

/** Saves the listed records as CSV and returns the message line's text; nothing listed, nothing done. */
export async function exporterCsv(
  definition: TableCsv,
  listes: readonly Readonly<Record<string, unknown>>[],
  enregistrer: (nom: string, type: string, octets: Uint8Array, ouvrir: boolean) => Promise<{ ok: boolean; message: string }> = enregistrerFichier,
): Promise<string | null> {
  if (listes.length === 0) return null;
  const r = await enregistrer(nomFichierCsv(definition), 'text/csv;charset=utf-8', new TextEncoder().encode(texteCsv(definition, listes)), false);
  return r.ok ? `${listes.length} ligne(s) CSV exportée(s). ${r.message}` : r.message;
}

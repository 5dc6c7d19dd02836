// The collaborator's offline queue: changes the principal device could not be reached for, oldest
// first, in local storage so that a reload or a closed tab keeps them.
import { ecrire, lire, type StockageWeb } from '../core/stockage-web';
import { lireListe, type OperationEnAttente } from './messages';

export const CLE_FILE_HORS_LIGNE = 'korvel-wifi-offline-queue';

export type { OperationEnAttente };

/** The stored queue; an unreadable or non-list value counts as empty, an entry that is no change is dropped. */
export function lireFile(stockage: StockageWeb | null): OperationEnAttente[] {
  try {
    return lireListe('operation_en_attente', JSON.parse(lire(stockage, CLE_FILE_HORS_LIGNE) ?? '[]'));
  } catch {
    return [];
  }
}

export function ecrireFile(stockage: StockageWeb | null, file: readonly OperationEnAttente[]): void {
  ecrire(stockage, CLE_FILE_HORS_LIGNE, JSON.stringify(file));
}

/** At most one entry per operation id: a new one replaces the old and goes last. */
export function ajouterOperation(file: readonly OperationEnAttente[], operation: OperationEnAttente): OperationEnAttente[] {
  return [...file.filter((o) => o.op_uuid !== operation.op_uuid), operation];
}

/**
 * The queue once the operations answered by a flush are gone. Rewritten from what is stored now,
 * not from what the flush started with, so an operation queued meanwhile stays.
 */
export function retirerTraitees(file: readonly OperationEnAttente[], traitees: ReadonlySet<string>): OperationEnAttente[] {
  return file.filter((o) => !traitees.has(o.op_uuid));
}

/** An operation replayed on a copy of a table: an upsert replaces its record or goes first, a delete removes. */
export function rejouer(liste: Record<string, unknown>[], operation: OperationEnAttente): Record<string, unknown>[] {
  if (operation.type === 'delete') return liste.filter((e) => e['id'] !== operation.id);
  const record = operation.record;
  if (!record) return liste;
  const rang = liste.findIndex((e) => e['id'] === record['id']);
  if (rang < 0) return [record, ...liste];
  const copie = liste.slice();
  copie[rang] = record;
  return copie;
}

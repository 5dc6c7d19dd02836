// Running a CSV import: the file is read, then its lines are saved in batches, each batch one
// transaction, with a pause between batches so that the page stays responsive and shows progress.
import { dansTransaction } from '../core/base';
import { nouvelUuid } from '../core/crypto';
import type { DefinitionModule, Enregistrement } from '../core/definition';
import { ajouterEntreesAuJournal, MAGASIN_JOURNAL, type NouvelleEntree } from '../core/journal';
import { signalerEcriture } from '../core/lecture';
import { ficheDansLesLimites, TEXTE_LIMITES_FICHE } from '../core/limites';
import { valeursAutoHors } from '../core/modele';
import { lireFichierCsv, MESSAGES_CSV, valeursLigne } from './csv';

export const TAILLE_LOT_CSV = 100;

/** Saves a batch of new records; returns how many were saved. */
export type EnregistrerLot = (valeurs: Record<string, unknown>[]) => Promise<number>;

/**
 * New records written exactly as the form's save writes a creation (new id and operation id,
 * version 1, both dates now, a `CREATION` entry each outside training), a batch at a time.
 */
export function enregistrerLotLocal(table: string, utilisateur: string, formation: boolean): EnregistrerLot {
  return async (lot) => {
    if (lot.length === 0) return 0;
    await dansTransaction([table, MAGASIN_JOURNAL], 'readwrite', async (tx) => {
      const magasin = tx.objectStore(table);
      const entrees: NouvelleEntree[] = [];
      for (const valeurs of lot) {
        const maintenant = new Date().toISOString();
        const id = nouvelUuid();
        const e: Enregistrement = { ...valeurs, id, op_uuid: nouvelUuid(), version_enregistrement: 1, cree_le: maintenant, modifie_le: maintenant, est_exemple: false, est_formation: formation };
        // Not awaited one by one: a failed add aborts the batch's transaction.
        magasin.add(e);
        entrees.push({ utilisateur, action: 'CREATION', cible: `${table}:${id}`, details: 'version=1' });
      }
      if (!formation) await ajouterEntreesAuJournal(tx, entrees);
    });
    signalerEcriture([table]);
    return lot.length;
  };
}

export interface OptionsImportCsv {
  peutEcrire: boolean;
  enregistrerLot: EnregistrerLot;
  /** Called before each batch and at the end. */
  progres?: (faites: number, total: number) => void;
  /** The pause between batches (a macrotask by default, so the page can paint). */
  pause?: () => Promise<void>;
  /** The module's records already stored, whose codes the automatic codes of the lines avoid. */
  existants?: readonly Readonly<Record<string, unknown>>[];
}

export function messageProgres(faites: number, total: number): string {
  return `Import CSV : ${faites} / ${total} lignes`;
}

const pauseParDefaut = () => new Promise<void>((r) => setTimeout(r, 0));

/**
 * The bytes a saved line adds to its values (its metadata, and the comma before them), at their
 * largest: the bounds hold for the record as stored.
 */
const OCTETS_METADONNEES =
  JSON.stringify({
    id: '00000000-0000-4000-8000-000000000000',
    op_uuid: '00000000-0000-4000-8000-000000000000',
    version_enregistrement: 1,
    cree_le: '2026-01-01T00:00:00.000Z',
    modifie_le: '2026-01-01T00:00:00.000Z',
    est_exemple: false,
    est_formation: false,
  }).length - 1;

/**
 * Imports a chosen file's bytes. Returns the message for the screen; records saved before a
 * failure stay saved. A line whose record would be beyond the bounds of a record is left out and
 * counted in the message.
 */
export async function importerCsv(octets: Uint8Array, definition: DefinitionModule, o: OptionsImportCsv): Promise<{ message: string; importes: number }> {
  if (!o.peutEcrire) return { message: MESSAGES_CSV.refus, importes: 0 };
  let importes = 0;
  let ecartees = 0;
  try {
    const lecture = lireFichierCsv(octets, definition);
    if (!lecture) return { message: MESSAGES_CSV.vide, importes: 0 };
    const total = lecture.lignes.length;
    const pause = o.pause ?? pauseParDefaut;
    const auto = valeursAutoHors(definition, o.existants ?? []);
    for (let debut = 0; debut < total; debut += TAILLE_LOT_CSV) {
      o.progres?.(debut, total);
      const maintenant = new Date();
      const lot = lecture.lignes.slice(debut, debut + TAILLE_LOT_CSV).map((l) => valeursLigne(definition, lecture, l, maintenant, auto));
      const gardees = lot.filter((valeurs) => ficheDansLesLimites(valeurs, OCTETS_METADONNEES));
      ecartees += lot.length - gardees.length;
      importes += await o.enregistrerLot(gardees);
      await pause();
    }
    o.progres?.(total, total);
  } catch {
    return { message: MESSAGES_CSV.illisible, importes };
  }
  const message = `${importes} ligne(s) importée(s) depuis le fichier CSV.`;
  return { message: ecartees === 0 ? message : `${message} ${ecartees} ligne(s) hors limites (${TEXTE_LIMITES_FICHE}) écartée(s).`, importes };
}

// Replacing data from a decrypted backup: the stores of `magasins.ts` that travel in backups.
// Stores absent from the backup are left as they are; accounts, the journal's earlier entries, deletion markers and training results are never
// touched. Everything happens in one transaction: a restore that fails halfway would leave some
// stores from the backup and others from before, which is worse than either.
import { ajouterAuJournal, MAGASIN_JOURNAL } from './journal';
import { dansTransaction, requete } from './base';
import { CLES_PARAMETRES, MAGASIN_PARAMETRES, MAGASINS_MODULES, MAGASINS_SAUVEGARDE } from './magasins';
import { DonneesRefusees } from './refus';
import { signalerEcriture } from './lecture';
import { ficheDansLesLimites, type FicheNommee } from './limites';

export interface ResultatRestauration {
  tables: number;
  /** How many of the stores restored are menu modules (what the restore's message counts). */
  modules: number;
  lignes: number;
  /** Records beyond the bounds of a record, left out (stored before the bounds were enforced). */
  ecartees: FicheNommee[];
  structure?: Record<string, unknown>;
}

function estObjet(valeur: unknown): valeur is Record<string, unknown> {
  return typeof valeur === 'object' && valeur !== null && !Array.isArray(valeur);
}

function aUnIdentifiant(ligne: unknown): boolean {
  if (!estObjet(ligne)) return false;
  const id = ligne['id'];
  return (typeof id === 'string' && id !== '') || (typeof id === 'number' && Number.isFinite(id));
}

/**
 * Checks the stores a restore brings, inside its transaction, before anything is written: one
 * French message per fault. `clesLocales` reads the keys of a store as it stands (a store the
 * backup replaces is never read through it).
 */
export type ControleRestauration = (
  tables: ReadonlyMap<string, readonly Record<string, unknown>[]>,
  clesLocales: (table: string) => Promise<ReadonlySet<string>>,
) => Promise<string[]>;

export const ENTETE_RESTAURATION_REFUSEE = "Sauvegarde refusée, rien n'a été restauré :";

export async function remplacerDonneesSauvegarde(sauvegarde: unknown, utilisateur: string, controler?: ControleRestauration): Promise<ResultatRestauration> {
  const source = estObjet(sauvegarde) ? sauvegarde : {};
  const aRestaurer = MAGASINS_SAUVEGARDE.filter((table) => Array.isArray(source[table]));
  // Every row is checked before the transaction starts, so a damaged backup reports which store.
  for (const table of aRestaurer) {
    if (!(source[table] as unknown[]).every(aUnIdentifiant)) {
      throw new Error(`Sauvegarde illisible : la table « ${table} » contient une ligne sans identifiant.`);
    }
  }
  // A record beyond the bounds cannot enter whatever its way; a backup made while one was stored
  // is still restored, without it, rather than refused whole.
  const ecartees: FicheNommee[] = [];
  const rangeesDe = new Map<string, Record<string, unknown>[]>();
  for (const table of aRestaurer) {
    rangeesDe.set(
      table,
      (source[table] as Record<string, unknown>[]).filter((rangee) => {
        if (ficheDansLesLimites(rangee)) return true;
        ecartees.push({ table, id: String(rangee['id']) });
        return false;
      }),
    );
  }
  const structure = estObjet(source['structure']) ? source['structure'] : undefined;
  let lignes = 0;
  try {
    await dansTransaction([...MAGASINS_SAUVEGARDE, MAGASIN_PARAMETRES, MAGASIN_JOURNAL], 'readwrite', async (tx) => {
      if (controler) {
        const tables = new Map(aRestaurer.map((table) => [table, rangeesDe.get(table)!]));
        const clesLocales = async (table: string) => new Set((await requete(tx.objectStore(table).getAllKeys())).map(String));
        const fautes = await controler(tables, clesLocales);
        if (fautes.length > 0) throw new DonneesRefusees(ENTETE_RESTAURATION_REFUSEE, fautes);
      }
      for (const table of aRestaurer) {
        const magasin = tx.objectStore(table);
        const rangees = rangeesDe.get(table)!;
        magasin.clear();
        for (const rangee of rangees) magasin.put(rangee);
        lignes += rangees.length;
      }
      if (structure) tx.objectStore(MAGASIN_PARAMETRES).put({ cle: CLES_PARAMETRES.structure, valeur: structure });
      await ajouterAuJournal(tx, utilisateur, 'RESTAURATION_SAUVEGARDE', 'base_locale', `tables=${aRestaurer.length};lignes=${lignes}`);
      if (aRestaurer.length > 0) await requete(tx.objectStore(aRestaurer[0]!).count());
    });
  } finally {
    signalerEcriture(aRestaurer);
  }
  const tables = aRestaurer.length;
  const modules = aRestaurer.filter((table) => MAGASINS_MODULES.includes(table)).length;
  return structure ? { tables, modules, lignes, ecartees, structure } : { tables, modules, lignes, ecartees };
}

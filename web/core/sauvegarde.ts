// Replacing module data from a decrypted backup. Stores absent from the backup are left as they
// are; accounts, the journal, deletion markers and training results are never touched.
import { journaliser } from './journal';
import { dansTransaction, requete } from './base';
import { CATALOGUE } from './catalogue';
import { signalerEcriture } from './lecture';

export interface ResultatRestauration {
  tables: number;
  lignes: number;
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

export async function remplacerDonneesSauvegarde(sauvegarde: unknown, utilisateur: string): Promise<ResultatRestauration> {
  const source = estObjet(sauvegarde) ? sauvegarde : {};
  const aRestaurer = CATALOGUE.filter((d) => Array.isArray(source[d.table]));
  // Every row is checked before any store is cleared: a damaged backup must not empty a store.
  for (const definition of aRestaurer) {
    if (!(source[definition.table] as unknown[]).every(aUnIdentifiant)) {
      throw new Error(`Sauvegarde illisible : la table « ${definition.table} » contient une ligne sans identifiant.`);
    }
  }
  let tables = 0;
  let lignes = 0;
  for (const definition of aRestaurer) {
    const rangees = source[definition.table] as Record<string, unknown>[];
    // One transaction per store: a failure leaves that store as it was and stops the restore.
    try {
      await dansTransaction(definition.table, 'readwrite', async (tx) => {
        const magasin = tx.objectStore(definition.table);
        magasin.clear();
        for (const rangee of rangees) magasin.put(rangee);
        await requete(magasin.count());
      });
    } finally {
      signalerEcriture([definition.table]);
    }
    tables++;
    lignes += rangees.length;
  }
  const structure = estObjet(source['structure']) ? source['structure'] : undefined;
  if (structure) {
    await dansTransaction('parametres', 'readwrite', (tx) => requete(tx.objectStore('parametres').put({ cle: 'structure', valeur: structure })));
  }
  await journaliser(utilisateur, 'RESTAURATION_SAUVEGARDE', 'base_locale', `tables=${tables};lignes=${lignes}`);
  return structure ? { tables, lignes, structure } : { tables, lignes };
}

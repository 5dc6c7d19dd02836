// Example records: three per module, and leases with their payments (exemples-loyers.ts), loaded on demand so a new agency can see the application at
// work, and removed in one go. They carry fixed ids, so loading twice adds nothing. The records and
// the journal entry of a load or a removal are written in one transaction: a crash between the two
// would leave examples that no entry accounts for.
import { ajouterAuJournal, MAGASIN_JOURNAL } from './journal';
import { dansTransaction, ouvrirBase, requete } from './base';
import { CATALOGUE } from './catalogue';
import type { DefinitionModule, Enregistrement } from './definition';
import { exemplesLoyers } from './exemples-loyers';
import { signalerEcriture } from './lecture';
import { MAGASIN_BAUX, MAGASIN_ENCAISSEMENTS, MAGASINS_FICHES } from './magasins';
import { recalculer } from './modele';

export function idExemple(definition: DefinitionModule, numero: number): string {
  return `ex-${definition.id}-${numero}`;
}

/** Loads the examples that are not there yet; an example already loaded, or edited since, is left alone. */
export async function chargerExemples(utilisateur: string): Promise<number> {
  const date = new Date();
  const maintenant = date.toISOString();
  // A database still at an earlier schema has no rent stores: it takes the modules' examples only.
  const base = await ouvrirBase();
  const tables = [...CATALOGUE.map((d) => d.table), MAGASIN_BAUX, MAGASIN_ENCAISSEMENTS].filter((t) => base.objectStoreNames.contains(t));
  // The modules' examples, then the rent cycle's, which refer to them.
  const exemples = [
    ...CATALOGUE.flatMap((definition) => definition.exemples.map((valeurs, i) => ({ table: definition.table, id: idExemple(definition, i + 1), valeurs: recalculer(definition, { ...valeurs }) }))),
    ...exemplesLoyers(date).map((e) => ({ table: e.table, id: String(e.valeurs['id']), valeurs: e.valeurs })),
  ].filter((e) => tables.includes(e.table));
  let crees: number;
  try {
    crees = await dansTransaction([...tables, MAGASIN_JOURNAL], 'readwrite', async (tx) => {
      let nombre = 0;
      for (const { table, id, valeurs } of exemples) {
        const magasin = tx.objectStore(table);
        if ((await requete(magasin.getKey(id))) !== undefined) continue;
        const enregistrement: Enregistrement = {
          ...valeurs,
          id,
          op_uuid: `op-${id}`,
          version_enregistrement: 1,
          cree_le: maintenant,
          modifie_le: maintenant,
          est_exemple: true,
          est_formation: false,
        };
        await requete(magasin.add(enregistrement));
        nombre++;
      }
      await ajouterAuJournal(tx, utilisateur, 'GENERATION_EXEMPLES', 'tous_modules', `nb=${nombre}`);
      return nombre;
    });
  } finally {
    signalerEcriture(tables);
  }
  return crees;
}

/** Deletes the records still marked as examples; no deletion marker, since examples never leave the device. */
export async function effacerExemples(utilisateur: string): Promise<number> {
  const base = await ouvrirBase();
  const tables = MAGASINS_FICHES.filter((t) => base.objectStoreNames.contains(t));
  let effaces: number;
  try {
    effaces = await dansTransaction([...tables, MAGASIN_JOURNAL], 'readwrite', async (tx) => {
      let nombre = 0;
      for (const table of tables) {
        await new Promise<void>((resolve, reject) => {
          const req = tx.objectStore(table).openCursor();
          req.onerror = () => reject(req.error);
          req.onsuccess = () => {
            const curseur = req.result;
            if (!curseur) return resolve();
            if ((curseur.value as Enregistrement).est_exemple === true) {
              curseur.delete();
              nombre++;
            }
            curseur.continue();
          };
        });
      }
      await ajouterAuJournal(tx, utilisateur, 'EFFACEMENT_EXEMPLES', 'tous_modules', `nb=${nombre}`);
      return nombre;
    });
  } finally {
    signalerEcriture(tables);
  }
  return effaces;
}

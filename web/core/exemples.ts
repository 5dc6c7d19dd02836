// Example records: three per module, loaded on demand so a new agency can see the application at
// work, and removed in one go. They carry fixed ids, so loading twice adds nothing. The records and
// the journal entry of a load or a removal are written in one transaction: a crash between the two
// would leave examples that no entry accounts for.
import { ajouterAuJournal, MAGASIN_JOURNAL } from './journal';
import { dansTransaction, requete } from './base';
import { CATALOGUE } from './catalogue';
import type { DefinitionModule, Enregistrement } from './definition';
import { signalerEcriture } from './lecture';
import { recalculer } from './modele';

export function idExemple(definition: DefinitionModule, numero: number): string {
  return `ex-${definition.id}-${numero}`;
}

/** Loads the examples that are not there yet; an example already loaded, or edited since, is left alone. */
export async function chargerExemples(utilisateur: string): Promise<number> {
  const maintenant = new Date().toISOString();
  const tables = CATALOGUE.map((d) => d.table);
  let crees: number;
  try {
    crees = await dansTransaction([...tables, MAGASIN_JOURNAL], 'readwrite', async (tx) => {
      let nombre = 0;
      for (const definition of CATALOGUE) {
        const magasin = tx.objectStore(definition.table);
        for (const [i, valeurs] of definition.exemples.entries()) {
          const id = idExemple(definition, i + 1);
          if ((await requete(magasin.getKey(id))) !== undefined) continue;
          const enregistrement: Enregistrement = {
            ...recalculer(definition, { ...valeurs }),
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
  const tables = CATALOGUE.map((d) => d.table);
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

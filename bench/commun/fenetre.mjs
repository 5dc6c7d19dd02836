// Shared by the real-window benchmarks: the module stores filled with `n` records each, copied
// from the examples with ids of their own and written straight to the window's database; the page
// is then reloaded so that nothing read before stays in memory.

export const TABLES_MODULES = ['transactions_immo', 'mandats_baremes', 'portefeuille_biens', 'clients_immo', 'caisse_immo'];

/** `numeroter`: each copy's `observations` names its number, so that no two records are alike. */
export async function remplirDepuisExemples(pilote, n, { tables = TABLES_MODULES, numeroter = false } = {}) {
  // Writing 50 000 records takes longer than a script's usual 30 s on a slow or busy machine.
  await pilote.requete('POST', pilote.s('/timeouts'), { script: 600_000 });
  await pilote.executerAsync(
    `const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
     await new Promise((ok) => (r.onsuccess = ok));
     const db = r.result;
     for (const t of a[1]) {
       const lecture = db.transaction(t).objectStore(t).getAll();
       await new Promise((ok) => (lecture.onsuccess = ok));
       const modeles = lecture.result;
       const tx = db.transaction(t, 'readwrite');
       for (let i = 0; i < a[0]; i++) {
         const m = modeles[i % modeles.length];
         const copie = { ...m, id: 'banc-' + t + '-' + String(i).padStart(6, '0'), op_uuid: 'op-' + i, est_exemple: false };
         if (a[2]) copie.observations = 'Fiche du banc numéro ' + i;
         tx.objectStore(t).put(copie);
       }
       await new Promise((ok) => (tx.oncomplete = ok));
     }
     db.close();`,
    [n, tables, numeroter],
  );
  await pilote.executer('location.reload()');
  await pilote.attendreTexte('Tableau de bord', 30_000);
}

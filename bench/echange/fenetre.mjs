// The backup export in the real window (WebKitGTK, the host's bridge writing the file): 5 × 10 000
// records, the export from the settings screen's button to its message, beside the floor measured
// in the same page (the key derivation alone plus a bare read of the same stores) and the bridge
// alone handed a base64 text of the same file's size. Medians of 3; prints figures, no bar.
// Usage: xvfb-run -a node bench/echange/fenetre.mjs   (TOURS: rounds, 3 by default)
import { mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { KORVEL } from '../../tests/outils/korvel.mjs';
import { TABLES_MODULES, remplirDepuisExemples } from '../commun/fenetre.mjs';
import { initialiserProprietaire } from '../../tests/outils/partage-lan.mjs';
import { PiloteWebDriver, environnementProfil } from '../../tests/outils/webdriver.mjs';

const N = 10000;
const TOURS = Number(process.env.TOURS ?? 3);
const PHRASE = 'phrase-du-banc';
const mediane = (v) => {
  const t = [...v].sort((a, b) => a - b);
  const m = t.length >> 1;
  return t.length % 2 ? t[m] : (t[m - 1] + t[m]) / 2;
};
const TABLES = TABLES_MODULES;

const profil = mkdtempSync(join(tmpdir(), 'korvel-banc-echange-'));
const documents = join(profil, 'documents');
const pilote = await PiloteWebDriver.demarrer({ ...environnementProfil(profil), XDG_DOCUMENTS_DIR: documents });
try {
  await pilote.ouvrir(KORVEL);
  await initialiserProprietaire(pilote, { exemples: true });
  await remplirDepuisExemples(pilote, N, { numeroter: true });

  const lecture = [];
  const derivation = [];
  const exportUi = [];
  const pont = [];
  let octets = 0;
  for (let t = 0; t < TOURS; t++) {
    lecture.push(
      await pilote.executerAsync(
        `const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
         await new Promise((ok) => (r.onsuccess = ok));
         const db = r.result;
         const debut = performance.now();
         const tx = db.transaction(a[0], 'readonly');
         await Promise.all(a[0].map((t) => new Promise((ok) => (tx.objectStore(t).getAll().onsuccess = ok))));
         const duree = performance.now() - debut;
         db.close();
         return duree;`,
        [TABLES],
      ),
    );
    derivation.push(
      await pilote.executerAsync(
        `const debut = performance.now();
         const base = await crypto.subtle.importKey('raw', new TextEncoder().encode(a[0]), 'PBKDF2', false, ['deriveKey']);
         await crypto.subtle.deriveKey({ name: 'PBKDF2', hash: 'SHA-256', salt: crypto.getRandomValues(new Uint8Array(16)), iterations: 600000 }, base, { name: 'AES-GCM', length: 256 }, false, ['encrypt']);
         return performance.now() - debut;`,
        [PHRASE],
      ),
    );
    await pilote.executer(`window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { ecran: 'parametres' } }));`);
    await pilote.attendreTexte('Exporter sauvegarde AES-256-GCM');
    await pilote.cliquer('Exporter sauvegarde AES-256-GCM');
    await pilote.attendreTexte('Chiffrer et enregistrer');
    await pilote.saisir('Phrase secrète *', PHRASE);
    const debut = Date.now();
    await pilote.cliquer('Chiffrer et enregistrer');
    await pilote.attendre(async () => (await pilote.texte()).includes('Sauvegarde chiffrée AES-256-GCM créée.'), 600_000, 'export non terminé');
    exportUi.push(Date.now() - debut);
    const dossier = join(documents, readdirSync(documents)[0]);
    for (const f of readdirSync(dossier)) {
      octets = statSync(join(dossier, f)).size;
      rmSync(join(dossier, f));
    }
    // The bridge alone, handed a base64 text as long as the file's.
    // Started, then awaited by polling: it may outlast the driver's script timeout.
    await pilote.executer(
      `window.bancPont = null;
       const texte = 'QUJD'.repeat(Math.ceil(arguments[0] / 3));
       const debut = performance.now();
       window.korvelNatif
         .invoke('enregistrer_fichier_local', { dossierApp: 'banc', nomFichier: 'pont.json', contenuBase64: texte, ouvrirApres: false })
         .finally(() => (window.bancPont = performance.now() - debut));`,
      [octets],
    );
    await pilote.attendre(async () => (await pilote.executer('return window.bancPont')) !== null, 600_000, 'pont sans réponse');
    pont.push(await pilote.executer('return window.bancPont'));
    console.log(`  tour ${t + 1} : export ${exportUi[t]} ms, pont seul ${pont[t].toFixed(0)} ms`);
    rmSync(join(documents, 'banc'), { recursive: true, force: true });
  }
  const ms = (v) => `${v.toFixed(0)} ms`;
  const plancher = mediane(derivation) + mediane(lecture);
  console.log(`Fenêtre réelle, 5 × ${N} fiches ; fichier de ${(octets / 1e6).toFixed(1)} Mo (médianes de ${TOURS})`);
  console.log(`  dérivation PBKDF2 seule ${ms(mediane(derivation))}, lecture nue ${ms(mediane(lecture))} : plancher ${ms(plancher)}`);
  console.log(`  export de la sauvegarde (clic → message) ${ms(mediane(exportUi))} ×${(mediane(exportUi) / plancher).toFixed(2)}`);
  console.log(`  pont seul, base64 de la taille du fichier (${(Math.ceil(octets / 3) * 4 / 1e6).toFixed(1)} Mo) ${ms(mediane(pont))}`);
} finally {
  await pilote.arreter();
  rmSync(profil, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
}

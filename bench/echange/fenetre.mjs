// The backup export in the real window (WebKitGTK, the host writing the file): 5 × 10 000 records,
// the export from the settings screen's button to its message, beside the floor measured in the
// same page (the key derivation alone plus a bare read of the same stores). Then the two ways a
// file of the same size reaches the host, each alone: the window's file endpoint (the raw bytes
// posted in pieces, as the export does) and the bridge handed its base64 text (the fallback). For
// each, how long the window's main thread was held: the longest bridge round trip of a probe the
// page runs meanwhile (the bridge is answered on that thread). Medians of 3; prints figures, no bar.
// Usage: xvfb-run -a node bench/echange/fenetre.mjs   (TOURS: rounds, 3 by default; FICHES: records
// per store, 10 000 by default)
import { mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { KORVEL } from '../../tests/outils/korvel.mjs';
import { mediane } from '../commun/banc.mjs';
import { TABLES_MODULES, remplirDepuisExemples } from '../commun/fenetre.mjs';
import { initialiserProprietaire } from '../../tests/outils/partage-lan.mjs';
import { PiloteWebDriver, environnementProfil } from '../../tests/outils/webdriver.mjs';

const N = Number(process.env.FICHES ?? 10000);
const TOURS = Number(process.env.TOURS ?? 3);
const PHRASE = 'phrase-du-banc';
const MESSAGE_EXPORT = 'Sauvegarde chiffrée AES-256-GCM créée.';
const TABLES = TABLES_MODULES;

// In the page: `envoi` (a function returning a promise) runs while a probe sends the cheapest
// bridge command again and again; window.bancEnvoi gets the send's time, its answer and the
// probe's longest round trip. Started, then awaited by polling: it may outlast the driver's
// script timeout.
const AVEC_SONDE = `
  window.bancEnvoi = null;
  let fini = false;
  let pire = 0;
  const sonde = (async () => {
    while (!fini) {
      const t = performance.now();
      await window.korvelNatif.invoke('etat_serveur_wifi', {});
      pire = Math.max(pire, performance.now() - t);
      await new Promise((r) => setTimeout(r, 2));
    }
  })();
  const debut = performance.now();
  envoi().then(
    (reponse) => ({ reponse: String(reponse) }),
    (erreur) => ({ erreur: String(erreur) }),
  ).then(async (issue) => {
    const duree = performance.now() - debut;
    fini = true;
    await sonde;
    window.bancEnvoi = { duree, pire, ...issue };
  });`;

// The content is made before the probe starts: only its sending is measured.
async function envoyerAvecSonde(pilote, { preparer, envoi }, octets) {
  await pilote.executer(`const taille = arguments[0]; window.bancCharge = ${preparer};`, [octets]);
  await pilote.executer(`const taille = arguments[0]; const charge = window.bancCharge; window.bancCharge = null; const envoi = ${envoi}; ${AVEC_SONDE}`, [octets]);
  await pilote.attendre(async () => (await pilote.executer('return window.bancEnvoi')) !== null, 600_000, 'envoi sans réponse');
  return pilote.executer('return window.bancEnvoi');
}

// The endpoint's protocol as the page's own save path speaks it
// (web/core/enregistrement-fichier.ts): the file's bytes in pieces of 8 MiB, the last one ending the save.
const PAR_LE_POINT = {
  preparer: 'new Uint8Array(taille).fill(65)',
  envoi: `async () => {
  const octets = charge;
  const ouverture = await fetch('/_enregistrement?dossier=banc&nom=point.json&ouvrir=0', { method: 'POST' });
  const id = await ouverture.text();
  if (!ouverture.ok || !/^[0-9a-f]{64}$/.test(id)) throw new Error('point d\\'enregistrement absent');
  const piece = 8 * 1024 * 1024;
  let reponse = '';
  for (let p = 0; p === 0 || p < taille; p += piece) {
    const fin = p + piece >= taille;
    const r = await fetch('/_enregistrement/' + id + '?position=' + p + (fin ? '&fin=1' : ''), { method: 'POST', body: octets.subarray(p, Math.min(taille, p + piece)) });
    reponse = await r.text();
    if (!r.ok) throw new Error(reponse);
  }
  return reponse;
}`,
};

const PAR_LE_PONT = {
  preparer: "'QUJD'.repeat(Math.ceil(taille / 3))",
  envoi: `() => window.korvelNatif.invoke('enregistrer_fichier_local', {
  dossierApp: 'banc', nomFichier: 'pont.json', contenuBase64: charge, ouvrirApres: false })`,
};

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
  const etapeEnregistrement = [];
  const point = [];
  const pont = [];
  let octets = 0;
  let sansPoint = '';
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
    await pilote.executer(`performance.clearMeasures('korvel-export-sauvegarde');
      window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { ecran: 'parametres' } }));`);
    await pilote.attendreTexte('Exporter sauvegarde AES-256-GCM');
    await pilote.cliquer('Exporter sauvegarde AES-256-GCM');
    await pilote.attendreTexte('Chiffrer et enregistrer');
    await pilote.saisir('Phrase secrète *', PHRASE);
    const debut = Date.now();
    await pilote.cliquer('Chiffrer et enregistrer');
    // The message of the previous round is still on the screen: the dialog closing tells the end.
    await pilote.attendre(
      async () => {
        const texte = await pilote.texte();
        return texte.includes(MESSAGE_EXPORT) && !texte.includes('Chiffrer et enregistrer');
      },
      600_000,
      'export non terminé',
    ).catch(async (erreur) => {
      throw new Error(`${erreur.message} : ${(await pilote.texte()).slice(-600)}`);
    });
    exportUi.push(Date.now() - debut);
    const etapes = await pilote.executer(`return performance.getEntriesByName('korvel-export-sauvegarde').at(-1).detail`);
    etapeEnregistrement.push(etapes.enregistrement);
    const dossier = join(documents, readdirSync(documents)[0]);
    for (const f of readdirSync(dossier)) {
      octets = statSync(join(dossier, f)).size;
      rmSync(join(dossier, f));
    }

    const parPoint = await envoyerAvecSonde(pilote, PAR_LE_POINT, octets);
    if (parPoint.erreur) sansPoint = parPoint.erreur;
    else point.push(parPoint);
    pont.push(await envoyerAvecSonde(pilote, PAR_LE_PONT, octets));
    const fait = (e) => (e ? `${e.duree.toFixed(0)} ms (fenêtre bloquée ${e.pire.toFixed(0)} ms)` : 'absent');
    console.log(
      `  tour ${t + 1} : export ${exportUi[t]} ms dont enregistrement ${etapeEnregistrement[t].toFixed(0)} ms ; ` +
        `point seul ${fait(point[t])} ; pont seul ${fait(pont[t])} ; étapes : lecture ${etapes.lecture.toFixed(0)} ms, ` +
        `chiffrement ${etapes.chiffrement.toFixed(0)} ms, fichier ${etapes.fichier.toFixed(0)} ms (${etapes.filsFichier} fil(s))`,
    );
    rmSync(join(documents, 'banc'), { recursive: true, force: true });
  }
  const ms = (v) => `${v.toFixed(0)} ms`;
  const plancher = mediane(derivation) + mediane(lecture);
  const seul = (liste) =>
    `${ms(mediane(liste.map((e) => e.duree)))}, fenêtre bloquée jusqu'à ${ms(mediane(liste.map((e) => e.pire)))}`;
  console.log(`Fenêtre réelle, 5 × ${N} fiches ; fichier de ${(octets / 1e6).toFixed(1)} Mo (médianes de ${TOURS})`);
  console.log(`  dérivation PBKDF2 seule ${ms(mediane(derivation))}, lecture nue ${ms(mediane(lecture))} : plancher ${ms(plancher)}`);
  console.log(`  export de la sauvegarde (clic → message) ${ms(mediane(exportUi))} ×${(mediane(exportUi) / plancher).toFixed(2)}`);
  console.log(`    dont l'enregistrement du fichier ${ms(mediane(etapeEnregistrement))}`);
  console.log(
    point.length > 0
      ? `  point d'enregistrement seul, octets bruts en pièces de 8 Mio : ${seul(point)}`
      : `  point d'enregistrement seul : ${sansPoint}`,
  );
  console.log(`  pont seul, base64 de la taille du fichier (${((Math.ceil(octets / 3) * 4) / 1e6).toFixed(1)} Mo) : ${seul(pont)}`);
} finally {
  await pilote.arreter();
  rmSync(profil, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
}

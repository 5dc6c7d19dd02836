// Saving a generated file in the real window: the page posts the file's raw bytes, in pieces, to
// the window's own file endpoint, which writes them from a worker thread and renames the file into
// place once whole; the user reads the same message as before.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { remplirDepuisExemples } from '../../bench/commun/fenetre.mjs';
import { KORVEL } from '../outils/korvel.mjs';
import { initialiserProprietaire } from '../outils/partage-lan.mjs';
import { PiloteWebDriver, environnementProfil } from '../outils/webdriver.mjs';

const DOSSIER_APP = 'KORVEL Agence Immobiliere Pro';
// 5 × 400 records make a backup of about 10 MB: more than one piece of 8 MiB.
const FICHES = 400;

// Installed in the page before an export: keeps a copy of every piece the page posts, and runs a
// probe that sends the cheapest bridge command again and again. The bridge is answered on the
// window's main thread, so a probe answered while a piece is on its way shows that thread free.
const ESPION = `
  const espion = { pieces: [], enVol: 0, sondesPendant: 0, pire: 0, fini: false };
  window.espionEnvoi = espion;
  const fetchPage = window.fetch;
  window.fetch = async (adresse, init) => {
    const piece = String(adresse).startsWith('/_enregistrement/') && init && init.body ? init.body.slice() : null;
    if (piece) {
      espion.pieces.push({ adresse: String(adresse), octets: piece });
      espion.enVol++;
    }
    try {
      return await fetchPage(adresse, init);
    } finally {
      if (piece) espion.enVol--;
    }
  };
  (async () => {
    while (!espion.fini) {
      const pendant = espion.enVol > 0;
      const debut = performance.now();
      await window.korvelNatif.invoke('etat_serveur_wifi', {});
      if (pendant && espion.enVol > 0) {
        espion.sondesPendant++;
        espion.pire = Math.max(espion.pire, performance.now() - debut);
      }
      await new Promise((r) => setTimeout(r, 1));
    }
  })();`;

describe('fenêtre : enregistrement des fichiers générés', () => {
  let profil;
  let documents;
  let pilote;

  before(async () => {
    profil = mkdtempSync(join(tmpdir(), 'korvel-bureau-fichiers-'));
    documents = join(profil, 'documents');
    pilote = await PiloteWebDriver.demarrer({ ...environnementProfil(profil), XDG_DOCUMENTS_DIR: documents });
    await pilote.ouvrir(KORVEL);
    await initialiserProprietaire(pilote, { exemples: true });
    await remplirDepuisExemples(pilote, FICHES);
  });
  after(async () => {
    await pilote?.arreter();
    rmSync(profil, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
  });

  /** Exports a backup from the settings screen; answers the message line's text. */
  async function exporterSauvegarde() {
    await pilote.executer(`window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { ecran: 'parametres' } }));`);
    await pilote.attendreTexte('Exporter sauvegarde AES-256-GCM');
    await pilote.cliquer('Exporter sauvegarde AES-256-GCM');
    await pilote.attendreTexte('Chiffrer et enregistrer');
    await pilote.saisir('Phrase secrète *', 'phrase-du-test');
    await pilote.cliquer('Chiffrer et enregistrer');
    await pilote.attendre(async () => !(await pilote.texte()).includes('Chiffrer et enregistrer'), 120_000, 'export non terminé');
    return pilote.executer(`return document.querySelector('.korvel-message span')?.textContent`);
  }

  it("écrit la sauvegarde octet pour octet telle que la page l'a produite, la fenêtre répondant pendant l'écriture", async () => {
    await pilote.executer(ESPION);
    const message = await exporterSauvegarde();
    const espion = await pilote.executerAsync(
      `const e = window.espionEnvoi;
       e.fini = true;
       const tout = new Uint8Array(e.pieces.reduce((t, p) => t + p.octets.length, 0));
       let p = 0;
       for (const piece of e.pieces) { tout.set(piece.octets, p); p += piece.octets.length; }
       const empreinte = new Uint8Array(await crypto.subtle.digest('SHA-256', tout));
       return { adresses: e.pieces.map((x) => x.adresse), tailles: e.pieces.map((x) => x.octets.length),
                empreinte: [...empreinte].map((o) => o.toString(16).padStart(2, '0')).join(''),
                sondesPendant: e.sondesPendant, pire: e.pire };`,
    );

    const dossier = join(documents, DOSSIER_APP);
    const fichiers = readdirSync(dossier);
    assert.equal(fichiers.length, 1, `${fichiers}`);
    assert.match(fichiers[0], /^imm-sauvegarde-\d+\.korvel\.json$/);
    const chemin = join(dossier, fichiers[0]);
    assert.equal(message, `Sauvegarde chiffrée AES-256-GCM créée. Fichier enregistré dans : ${chemin}`);

    // Several pieces, each starting where the previous one ended, the last one ending the save.
    assert.ok(espion.adresses.length >= 2, `${espion.adresses.length} pièce(s)`);
    let position = 0;
    espion.adresses.forEach((adresse, i) => {
      const fin = i === espion.adresses.length - 1 ? '&fin=1' : '';
      assert.match(adresse, new RegExp(`^/_enregistrement/[0-9a-f]{64}\\?position=${position}${fin}$`));
      position += espion.tailles[i];
    });
    const contenu = readFileSync(chemin);
    assert.equal(contenu.length, position);
    assert.equal(createHash('sha256').update(contenu).digest('hex'), espion.empreinte);
    assert.ok(JSON.parse(contenu.toString('utf8')).donnees.length > 0);

    assert.ok(espion.sondesPendant >= 1, 'le pont ne répondait plus pendant l’écriture');
    console.log(`  ${espion.adresses.length} pièces, ${espion.sondesPendant} réponses du pont pendant l'écriture, la plus longue ${espion.pire.toFixed(0)} ms`);
  });

  it("dit à l'utilisateur pourquoi le dossier est refusé, sans rien écrire ailleurs", async () => {
    const dossier = join(documents, DOSSIER_APP);
    const ailleurs = join(profil, 'ailleurs');
    rmSync(dossier, { recursive: true, force: true });
    mkdirSync(ailleurs);
    symlinkSync(ailleurs, dossier);
    const message = await exporterSauvegarde();
    assert.equal(message, `Échec d'enregistrement : Enregistrement refusé : le dossier « ${DOSSIER_APP} » sort du dossier Documents.`);
    assert.deepEqual(readdirSync(ailleurs), []);
    rmSync(dossier);
  });

  it("refuse sur le point d'enregistrement toute méthode autre que POST et tout enregistrement inconnu", async () => {
    const reponses = await pilote.executerAsync(
      `const lire = async (r) => [r.status, await r.text()];
       return [
         await lire(await fetch('/_enregistrement?dossier=x&nom=y.json', { method: 'GET' })),
         await lire(await fetch('/_enregistrement?dossier=x&nom=y.json', { method: 'PUT', body: new Uint8Array(3) })),
         await lire(await fetch('/_enregistrement/' + '0'.repeat(64) + '?position=0&fin=1', { method: 'POST', body: new Uint8Array(3) })),
       ];`,
    );
    assert.deepEqual(reponses, [
      [405, 'Enregistrement refusé : seule la méthode POST est acceptée.'],
      [405, 'Enregistrement refusé : seule la méthode POST est acceptée.'],
      [404, 'Enregistrement introuvable : il a été abandonné ou est déjà terminé.'],
    ]);
    assert.deepEqual(readdirSync(documents), []);
  });
});

// Backups, synchronisation packages and CSV in headless Chromium, served by `korvel --navigateur`:
// a backup restored into a fresh profile, a package conflict resolved in its dialog, a CSV file
// exported and imported back on a module screen; screenshots of both dialogs.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { describe, it } from 'node:test';
import { bancNavigateur, capture, chargerExemples, creerProprietaire } from '../outils/banc-navigateur.mjs';

const M5 = 'Caisse agence immobilière, honoraires, reversements propriétaires et résultat net';
const TAILLES = [[1280, 800], [390, 844]];

describe('sauvegardes, paquets et CSV', () => {
  const banc = bancNavigateur();

  /** A new owner on a fresh profile, with the examples loaded when asked. */
  async function demarrer({ exemples = true } = {}) {
    const { page, erreurs } = await banc.ouvrirPage({ telechargements: true });
    await creerProprietaire(page);
    if (exemples) await chargerExemples(page);
    return { page, erreurs };
  }

  async function parametres(page) {
    await page.getByRole('button', { name: 'Paramètres', exact: true }).click();
    await page.getByText('Identité de votre entreprise et documents A4').waitFor();
  }

  // The package buttons sit at the bottom of the team screen.
  async function equipe(page) {
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { ecran: 'equipe' } })));
    await page.getByLabel('Paquet de synchronisation').waitFor({ state: 'attached' });
  }

  /** Screenshots of an open dialog in both themes and both sizes; the page ends light and wide. */
  async function capturesDialogue(page, nom) {
    for (const theme of ['clair', 'sombre']) {
      await page.evaluate((t) => document.documentElement.setAttribute('data-theme', t), theme);
      for (const [largeur, hauteur] of TAILLES) {
        await page.setViewportSize({ width: largeur, height: hauteur });
        await capture(page, `${nom}-${largeur}x${hauteur}-${theme}`);
      }
    }
    await page.evaluate(() => document.documentElement.setAttribute('data-theme', 'clair'));
    await page.setViewportSize({ width: 1280, height: 800 });
  }

  /** Waits until the element is shown whole between the sticky header and the window's bottom. */
  async function attendreEnVue(page, selecteur) {
    await page.waitForFunction((s) => {
      const boite = document.querySelector(s)?.getBoundingClientRect();
      const entete = document.querySelector('.korvel-entete').getBoundingClientRect();
      return boite !== undefined && boite.top >= entete.bottom - 1 && boite.bottom <= window.innerHeight + 1;
    }, selecteur, { timeout: 3000 });
  }

  /** The words of the element's text drawn across two lines. */
  function motsCoupes(locator) {
    return locator.evaluate((racine) => {
      const coupes = [];
      const marcheur = document.createTreeWalker(racine, NodeFilter.SHOW_TEXT);
      for (let noeud = marcheur.nextNode(); noeud; noeud = marcheur.nextNode()) {
        for (const m of noeud.data.matchAll(/\S+/g)) {
          const r = document.createRange();
          r.setStart(noeud, m.index);
          r.setEnd(noeud, m.index + m[0].length);
          if (new Set([...r.getClientRects()].filter((b) => b.width > 0).map((b) => Math.round(b.top))).size > 1) coupes.push(m[0]);
        }
      }
      return coupes;
    });
  }

  function compterMagasins(page) {
    return page.evaluate(
      () =>
        new Promise((ok, ko) => {
          const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
          r.onerror = () => ko(r.error);
          r.onsuccess = () => {
            const noms = ['transactions_immo', 'mandats_baremes', 'portefeuille_biens', 'clients_immo', 'caisse_immo'];
            const tx = r.result.transaction(noms);
            const comptes = {};
            for (const n of noms) tx.objectStore(n).count().onsuccess = (e) => (comptes[n] = e.target.result);
            tx.oncomplete = () => (r.result.close(), ok(comptes));
          };
        }),
    );
  }

  it('une sauvegarde exportée se restaure dans un profil neuf', async () => {
    const { page, erreurs } = await demarrer();
    await parametres(page);
    await page.getByRole('button', { name: 'Exporter sauvegarde AES-256-GCM' }).click();
    const dialogue = page.getByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' });
    await dialogue.getByLabel('Phrase secrète *').fill('abcde');
    await dialogue.getByRole('button', { name: 'Chiffrer et enregistrer' }).click();
    await dialogue.getByText('La phrase secrète doit contenir au moins 6 caractères.').waitFor();
    await capturesDialogue(page, 'sauvegarde-export');
    await dialogue.getByLabel('Phrase secrète *').fill('phrase-secrete');
    assert.equal(await dialogue.getByRole('alert').count(), 0, 'typing clears the error');
    const telechargement = page.waitForEvent('download');
    await dialogue.getByRole('button', { name: 'Chiffrer et enregistrer' }).click();
    const fichier = await telechargement;
    assert.match(fichier.suggestedFilename(), /^imm-sauvegarde-\d{13}\.korvel\.json$/);
    await page.getByText(/^Sauvegarde chiffrée AES-256-GCM créée\. Fichier « imm-sauvegarde-/).waitFor();
    await dialogue.waitFor({ state: 'detached' });
    // The message box heads the screen, the buttons are at its bottom: the report comes into view.
    await attendreEnVue(page, '.korvel-parametres > .korvel-message');
    const texte = await readFile(await fichier.path(), 'utf8');

    const neuf = await demarrer({ exemples: false });
    assert.equal(Object.values(await compterMagasins(neuf.page)).reduce((a, b) => a + b, 0), 0);
    await parametres(neuf.page);
    await neuf.page.getByLabel('Fichier de sauvegarde').setInputFiles({ name: fichier.suggestedFilename(), mimeType: 'application/json', buffer: Buffer.from(texte) });
    const restauration = neuf.page.getByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' });
    await restauration.getByRole('heading', { name: 'Restaurer une sauvegarde chiffrée' }).waitFor();
    await capturesDialogue(neuf.page, 'sauvegarde-restauration');
    await restauration.getByLabel('Phrase secrète *').fill('mauvaise-phrase');
    await restauration.getByRole('button', { name: 'Déchiffrer et restaurer' }).click();
    await restauration.getByText('Phrase secrète incorrecte ou fichier de sauvegarde invalide.').waitFor();
    await restauration.getByLabel('Phrase secrète *').fill('phrase-secrete');
    await restauration.getByRole('button', { name: 'Déchiffrer et restaurer' }).click();
    await neuf.page.getByText('Sauvegarde restaurée : 5 module(s), 24 fiche(s).').waitFor();
    await attendreEnVue(neuf.page, '.korvel-parametres > .korvel-message');
    assert.deepEqual(Object.values(await compterMagasins(neuf.page)), [3, 3, 3, 3, 3]);
    assert.deepEqual([...erreurs, ...neuf.erreurs], []);
  });

  it('un paquet qui crée deux conflits, résolus dans la fenêtre', async () => {
    const { page, erreurs } = await demarrer();
    await equipe(page);
    // A package from "another installation": three example records changed at the same version.
    const paquet = await page.evaluate(
      () =>
        new Promise((ok, ko) => {
          const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
          r.onerror = () => ko(r.error);
          r.onsuccess = () => {
            const lire = r.result.transaction('caisse_immo').objectStore('caisse_immo').getAll();
            lire.onsuccess = () => {
              r.result.close();
              const [a, b, c] = lire.result;
              const tables = { caisse_immo: [{ ...a, montant: 999000, statut: 'Clôturée' }, { ...b, observations: 'Reçu refait' }, { ...c, montant: 1 }] };
              ok(JSON.stringify({ version_format: 1, appareil_emetteur: 'poste-essai', genere_le: new Date().toISOString(), tables, tombstones: [] }, null, 2));
            };
          };
        }),
    );
    await page.getByLabel('Paquet de synchronisation').setInputFiles({ name: 'sync-imm-1.json', mimeType: 'application/json', buffer: Buffer.from(paquet) });
    const dialogue = page.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
    await dialogue.getByRole('heading', { name: 'Conflit de synchronisation (3 restants)' }).waitFor();
    await page.getByText('Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 3 conflit(s) à arbitrer.').waitFor();
    assert.equal(await dialogue.locator('.korvel-conflit-different').count(), 2);
    const fond = await dialogue.locator('.korvel-conflit-different').first().evaluate((e) => getComputedStyle(e).backgroundColor);
    assert.equal(fond, 'rgba(217, 119, 6, 0.12)');
    // Wide: the whole width for the two versions, the two choices side by side.
    assert.equal((await dialogue.boundingBox()).width, 680);
    const [distante, locale] = await Promise.all(
      ['Prendre la version distante', 'Garder ma version locale'].map((nom) => dialogue.getByRole('button', { name: nom }).boundingBox()),
    );
    assert.equal(distante.y, locale.y);
    // On a phone, values break between words.
    await page.setViewportSize({ width: 390, height: 844 });
    assert.deepEqual(await motsCoupes(dialogue.locator('.korvel-conflit-table')), []);
    await page.setViewportSize({ width: 1280, height: 800 });
    await capturesDialogue(page, 'conflit-paquet');
    await dialogue.getByRole('button', { name: 'Garder ma version locale' }).click();
    await dialogue.getByRole('heading', { name: 'Conflit de synchronisation (2 restants)' }).waitFor();
    await page.getByText(/^Conflit résolu sur .{10} \(version locale conservée\)\.$/).waitFor();
    await dialogue.getByRole('button', { name: 'Prendre la version distante' }).click();
    await dialogue.getByRole('heading', { name: 'Conflit de synchronisation (1 restant)' }).waitFor();
    await page.getByText(/^Conflit résolu sur .{10} \(version distante appliquée\)\.$/).waitFor();
    // The back action drops the last one; the same package again finds the two resolved records
    // newer here, and recreates only that one, which "Reporter" puts off.
    await page.evaluate(() => window.dispatchEvent(new Event('korvel-back')));
    await dialogue.waitFor({ state: 'detached' });
    await page.getByText("Comptes de l'appareil").waitFor();
    await page.getByLabel('Paquet de synchronisation').setInputFiles({ name: 'sync-imm-1.json', mimeType: 'application/json', buffer: Buffer.from(paquet) });
    await dialogue.getByRole('heading', { name: 'Conflit de synchronisation (1 restant)' }).waitFor();
    await dialogue.getByRole('button', { name: 'Reporter' }).click();
    await dialogue.waitFor({ state: 'detached' });
    await page.getByLabel('Paquet de synchronisation').setInputFiles({ name: 'x.json', mimeType: 'application/json', buffer: Buffer.from('{"tables": [1]}') });
    await page.getByText('Fichier de synchronisation invalide.').waitFor();
    assert.deepEqual(erreurs, []);
  });

  it('un fichier CSV exporté puis importé sur l’écran du module', async () => {
    const { page, erreurs } = await demarrer();
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: M5 }).click();
    await page.getByRole('heading', { name: M5 }).waitFor();
    await page.getByRole('searchbox').fill('Honoraires');
    const telechargement = page.waitForEvent('download');
    await page.getByRole('button', { name: 'CSV', exact: true }).click();
    const fichier = await telechargement;
    assert.match(fichier.suggestedFilename(), /^module5-\d\d-\d\d-\d{4}\.csv$/);
    await page.getByText(/^2 ligne\(s\) CSV exportée\(s\)\. /).waitFor();
    const octets = await readFile(await fichier.path());
    assert.deepEqual([...octets.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
    await page.getByRole('searchbox').fill('');
    await page.getByLabel('Fichier CSV').setInputFiles({ name: fichier.suggestedFilename(), mimeType: 'text/csv', buffer: octets });
    await page.getByText('2 ligne(s) importée(s) depuis le fichier CSV.').waitFor();
    assert.equal(await page.locator('.korvel-module-compte').textContent(), '5 éléments');
    await page.getByRole('searchbox').fill('zzz-rien');
    assert.equal(await page.getByRole('button', { name: 'CSV', exact: true }).isDisabled(), true);
    assert.deepEqual(erreurs, []);
  });
});

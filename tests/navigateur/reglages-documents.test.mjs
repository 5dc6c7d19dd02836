// The rent settings of the documents in the application served by `korvel --navigateur`, in
// headless Chromium: the reminder delays and the installation code, which follows the
// organisation's initials, refuses a malformed code, is saved with the settings, and turns
// read-only with its explanation once the register holds a document. Screenshots at both sizes.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { violationsGraves } from '../outils/axe.mjs';
import { bancNavigateur, capture, creerProprietaire, TAILLES } from '../outils/banc-navigateur.mjs';

const CODE = "Code de l'installation (numéros des documents)";

async function parametres(page) {
  await page.getByRole('button', { name: 'Paramètres', exact: true }).click();
  await page.getByRole('heading', { name: 'Loyers & Gérance' }).waitFor();
}

/** The stored settings, read straight from the page's database. */
function structureStockee(page) {
  return page.evaluate(
    () =>
      new Promise((ok, ko) => {
        const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
        r.onsuccess = () => {
          const g = r.result.transaction('parametres').objectStore('parametres').get('structure');
          g.onsuccess = () => (r.result.close(), ok(g.result.valeur));
          g.onerror = () => ko(g.error);
        };
        r.onerror = () => ko(r.error);
      }),
  );
}

describe('réglages des documents de loyer', () => {
  const banc = bancNavigateur();

  it('délais de relance et code de l’installation, figé après le premier document', async () => {
    const { page, erreurs } = await banc.ouvrirPage();
    await creerProprietaire(page, { nom: 'Agence Soleil' });
    await parametres(page);
    const section = page.locator('#korvel-loyers');
    assert.equal(await section.getByLabel(CODE).inputValue(), 'AS');
    assert.deepEqual(
      await Promise.all(['Première relance (jours de retard)', 'Deuxième relance (jours de retard)', 'Mise en demeure (jours de retard)'].map((l) => section.getByLabel(l).inputValue())),
      ['5', '15', '30'],
    );
    await section.getByLabel(CODE).fill('k');
    await section.getByText('Saisissez de 2 à 8 lettres majuscules (A à Z) ou chiffres.').waitFor();
    assert.equal(await section.getByRole('button', { name: 'Enregistrer les réglages des loyers' }).isDisabled(), true);
    await section.getByLabel(CODE).fill('kv 1');
    await section.getByLabel('Deuxième relance (jours de retard)').fill('20');
    await section.getByRole('button', { name: 'Enregistrer les réglages des loyers' }).click();
    await page.getByText('Réglages des loyers enregistrés.').waitFor();
    const stockee = await structureStockee(page);
    assert.deepEqual([stockee.codeInstallation, stockee.delaiRelance2], ['KV1', 20]);
    for (const [nom, taille] of Object.entries(TAILLES)) {
      await page.setViewportSize(taille);
      await capture(section, `reglages-documents-${nom}`);
    }
    assert.deepEqual(await violationsGraves(page), []);

    // A document in the register: the code stays as it is.
    await page.evaluate(
      () =>
        new Promise((ok, ko) => {
          const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
          r.onsuccess = () => {
            const tx = r.result.transaction('documents_emis', 'readwrite');
            tx.objectStore('documents_emis').put({ id: 'D1', numero: 'AV-KV1-2026-0001', serie: 'AV-KV1-2026', rang: 1, encaissements: [] });
            tx.oncomplete = () => (r.result.close(), ok());
            tx.onerror = () => ko(tx.error);
          };
          r.onerror = () => ko(r.error);
        }),
    );
    await page.setViewportSize(TAILLES.bureau);
    await page.reload();
    await page.getByRole('heading', { name: 'Tableau de bord — Agence Soleil' }).waitFor();
    await parametres(page);
    assert.equal(await section.getByLabel(CODE).getAttribute('readonly'), '');
    await section.getByText('Des documents ont déjà été émis avec ce code : il ne se modifie plus.').waitFor();
    await page.setViewportSize(TAILLES.telephone);
    await capture(section, 'reglages-documents-fige-telephone');
    assert.deepEqual(erreurs, []);
  });
});

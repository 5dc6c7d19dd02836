// The module screen inside the application's shell, served by `korvel --navigateur`: navigation,
// the leave guard, back requests, the dashboard counts, and screenshots of what a user sees.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { bancNavigateur, chargerExemples, creerProprietaire } from '../outils/banc-navigateur.mjs';
import { dossierCaptures } from '../outils/korvel.mjs';

const M1 = 'Transactions immobilières, baux, encaissements loyers, ventes et honoraires';

describe("écran d'un module dans l'application", () => {
  const banc = bancNavigateur();

  /** A new owner on a fresh database, the examples loaded, module1 opened. */
  async function demarrer(taille = { width: 1280, height: 800 }) {
    const { page, erreurs } = await banc.ouvrirPage();
    await creerProprietaire(page);
    await chargerExemples(page);
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: M1 }).click();
    await page.getByRole('heading', { name: M1 }).waitFor();
    await page.setViewportSize(taille);
    return { page, erreurs };
  }

  it('garde de sortie, retours et comptes du tableau de bord', async () => {
    const { page, erreurs } = await demarrer({ width: 390, height: 844 });
    const barreBas = page.getByRole('navigation', { name: 'Navigation mobile' });
    assert.equal(await barreBas.isVisible(), true);
    await page.getByRole('button', { name: 'Ajouter Dossier immo' }).click();
    assert.equal(await barreBas.isVisible(), false);
    await page.locator('#f-nom_client').fill('Awa Mabiala');
    // The shell's back request closes the calendar first, then the screen asks about the unsaved form.
    await page.getByRole('button', { name: 'Ouvrir le calendrier pour Date dossier' }).click();
    await page.evaluate(() => window.dispatchEvent(new Event('korvel-back')));
    await page.getByRole('dialog', { name: 'Calendrier Date dossier' }).waitFor({ state: 'detached' });
    await page.evaluate(() => window.dispatchEvent(new Event('korvel-back')));
    await page.getByRole('dialog', { name: 'Modifications non enregistrées' }).getByRole('button', { name: 'Continuer la saisie' }).click();
    // A navigation of the shell is held while the form is dirty.
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Accueil' }).click();
    const garde = page.getByRole('dialog', { name: 'Quitter le formulaire en cours' });
    await garde.getByRole('button', { name: 'Continuer la saisie' }).click();
    assert.equal(await page.locator('#f-nom_client').inputValue(), 'Awa Mabiala');
    for (const [id, v] of [['f-bien_concerne', 'Villa'], ['f-quantite', '2'], ['f-prix_unitaire', '1000'], ['f-montant_verse', '0']]) await page.locator(`#${id}`).fill(v);
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await page.getByText('Enregistrement créé avec succès.').waitFor();
    assert.equal(await page.locator('.korvel-module-compte').textContent(), '4 éléments');
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Accueil' }).click();
    await page.getByRole('heading', { name: 'Tableau de bord — Agence Soleil' }).waitFor();
    assert.match(await page.locator('main').textContent(), /Total enregistrements\s*16/);
    assert.deepEqual(erreurs, []);
  });

  it('captures dans la coquille : liste, formulaire avec calendrier, fiche, deux tailles, deux thèmes', async () => {
    for (const theme of ['clair', 'sombre']) {
      for (const [largeur, hauteur] of [[390, 844], [1280, 800]]) {
        const { page } = await demarrer();
        if (theme === 'sombre') await page.getByRole('button', { name: 'Changer de thème' }).click();
        await page.setViewportSize({ width: largeur, height: hauteur });
        const nom = (vue) => join(dossierCaptures(), `coquille-module-${vue}-${largeur}x${hauteur}-${theme}.png`);
        await page.screenshot({ path: nom('liste') });
        await page.getByRole('button', { name: 'Ajouter Dossier immo' }).click();
        await page.getByRole('button', { name: 'Ouvrir le calendrier pour Date dossier' }).click();
        await page.screenshot({ path: nom('formulaire') });
        await page.keyboard.press('Escape');
        await page.getByRole('button', { name: largeur < 640 ? 'Retour' : 'Retour à la liste' }).first().click();
        if (largeur < 640) await page.locator('tbody td', { hasText: 'IMM-LOC-001' }).click();
        else await page.getByRole('button', { name: 'Ouvrir' }).first().click();
        await page.screenshot({ path: nom('fiche') });
      }
    }
  });
});

// Reference fields on a module screen in headless Chromium: the list and the record view show the
// record's label or "(supprimé)", the form's picker is searched and chosen with the keyboard, it
// draws at most 50 records, and on a phone it opens across the screen. The bench page shows a small
// definition over the leases store whose fields are references (tests/navigateur/banc-module).
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { violationsGraves } from '../outils/axe.mjs';
import { bancNavigateur, capture, TAILLES } from '../outils/banc-navigateur.mjs';
import { BUILD, RACINE } from '../outils/korvel.mjs';
import { servirPageVite } from '../outils/page-vite.mjs';

describe('champ référence', () => {
  const banc = bancNavigateur({ serveur: () => servirPageVite(join(RACINE, 'tests/navigateur/banc-module'), join(BUILD, 'banc-module')) });

  async function ouvrir(taille, theme = 'clair') {
    const { page, suivi } = await banc.ouvrirPage({ taille, chemin: `?module=essai-references&theme=${theme}` });
    await page.waitForFunction(() => window.banc?.pret);
    await page.locator('.korvel-module').waitFor();
    await page.getByRole('cell', { name: 'Prisca Ngoma 1', exact: true }).first().waitFor();
    return { page, erreurs: suivi.erreurs };
  }

  const picker = (page) => page.locator('#f-locataire');
  const recherche = (page) => page.getByRole('combobox', { name: 'Rechercher : Locataire' });
  const options = (page) => page.getByRole('listbox', { name: 'Locataire' }).getByRole('option');

  for (const theme of ['clair', 'sombre']) {
    it(`bureau 1280×800 (${theme}) : libellés, « (supprimé) », recherche et choix au clavier`, async () => {
      const { page, erreurs } = await ouvrir(TAILLES.bureau, theme);
      // The list: labels for references, "(supprimé)" for the deleted tenant.
      const lignes = await page.locator('.korvel-table tbody tr:not(.korvel-espaceur)').evaluateAll((l) => l.map((r) => [...r.querySelectorAll('td')].slice(1, 3).map((c) => c.textContent)));
      assert.deepEqual(lignes.sort(), [['(supprimé)', 'Villa Bacongo'], ['Prisca Ngoma 1', 'Appartement F3 — Centre-Ville']]);
      await capture(page, `reference-liste-bureau-${theme}`);

      // A new lease: the picker is searched and chosen with the keyboard.
      await page.getByRole('button', { name: 'Ajouter Bail' }).click();
      assert.equal(await picker(page).textContent(), 'Choisir…▾');
      // Required and empty: the picker says so, and its message describes it.
      await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
      const erreur = page.locator('.korvel-choix-erreur');
      assert.equal(await erreur.textContent(), 'Le champ « Locataire » est obligatoire.');
      assert.equal(await picker(page).getAttribute('aria-describedby'), await erreur.getAttribute('id'));
      await picker(page).focus();
      await page.keyboard.press('ArrowDown');
      await recherche(page).waitFor();
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('role')), 'combobox');
      // 120 clients: 50 drawn, the rest asked to be narrowed.
      assert.equal(await options(page).count(), 50);
      assert.equal(await page.locator('.korvel-choix-note').textContent(), 'Affinez la recherche : 70 autres fiches');
      await recherche(page).fill('elodie mouk');
      const trouvees = await options(page).evaluateAll((o) => o.map((e) => e.querySelector('.korvel-choix-option-libelle').textContent));
      assert.ok(trouvees.length > 1 && trouvees.every((t) => /^Élodie Moukoko \d+$/.test(t)), trouvees.join(', '));
      await page.keyboard.press('ArrowDown');
      const active = await recherche(page).getAttribute('aria-activedescendant');
      const choisie = await page.locator(`[id="${active}"] .korvel-choix-option-libelle`).textContent();
      assert.equal(choisie, trouvees[1]);
      assert.deepEqual(await violationsGraves(page), []);
      await capture(page, `reference-choix-bureau-${theme}`);
      await page.keyboard.press('Enter');
      assert.equal(await recherche(page).count(), 0);
      assert.match(await picker(page).textContent(), new RegExp(`^${choisie}CLI-2026-\\d{4}`));
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'f-locataire');
      // Escape closes without changing the choice.
      await page.keyboard.press('ArrowDown');
      await recherche(page).fill('zoe');
      await page.keyboard.press('Escape');
      assert.equal(await recherche(page).count(), 0);
      assert.match(await picker(page).textContent(), new RegExp(`^${choisie}`));
      assert.equal(await page.locator('.korvel-formulaire').count(), 1);

      // Saved, the new lease lists its tenant by name.
      await page.locator('#f-loyer').fill('150000');
      await page.locator('#f-etat').selectOption('Actif');
      await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
      await page.getByRole('cell', { name: choisie, exact: true }).waitFor();
      assert.deepEqual(erreurs, []);
    });
  }

  it('une fiche dont la référence est partie : « (supprimé) » dans la fiche et le formulaire', async () => {
    const { page, erreurs } = await ouvrir(TAILLES.bureau);
    await page.locator('tr', { hasText: '(supprimé)' }).getByRole('button', { name: 'Ouvrir' }).click();
    const element = page.locator('.korvel-fiche-element', { hasText: 'Locataire' });
    assert.equal(await element.locator('dd').textContent(), '(supprimé)');
    await page.getByRole('button', { name: 'Modifier' }).click();
    assert.equal(await picker(page).locator('.korvel-choix-valeur').textContent(), '(supprimé)');
    await picker(page).click();
    // An optional reference may be cleared ("Aucun"); a required one may not.
    assert.ok(!(await options(page).allTextContents()).includes('Aucun'));
    await page.keyboard.press('Escape');
    await page.locator('#f-bien').click();
    const bien = page.getByRole('listbox', { name: 'Bien loué' }).getByRole('option');
    assert.equal(await bien.first().textContent(), 'Aucun');
    assert.deepEqual(erreurs, []);
  });

  it('la suppression d’un client d’un bail actif est refusée à l’écran, le client reste', async () => {
    const { page, suivi } = await banc.ouvrirPage({ taille: TAILLES.bureau, chemin: '?module=module4&references=1' });
    await page.waitForFunction(() => window.banc?.pret);
    await page.getByRole('searchbox', { name: /^Rechercher dans / }).fill('Prisca Ngoma 1');
    await page.getByRole('cell', { name: 'Prisca Ngoma 1', exact: true }).waitFor();
    await page.getByRole('checkbox', { name: 'Tout sélectionner' }).check();
    // "Prisca Ngoma 1", "… 13", "… 109": the whole selection stays, all or nothing.
    const selection = await page.locator('tbody tr:not(.korvel-espaceur)').count();
    await page.getByRole('button', { name: `Supprimer (${selection})` }).click();
    const dialogue = page.getByRole('dialog', { name: 'Confirmer la suppression' });
    await dialogue.getByRole('button', { name: 'Confirmer la suppression' }).click();
    const message = page.getByRole('status').locator('span');
    await page.waitForFunction(() => document.querySelector('[role="status"] span')?.textContent?.startsWith('Suppression impossible'));
    assert.equal(await message.textContent(), 'Suppression impossible : cette fiche est utilisée par le bail actif « Prisca Ngoma 1 — Appartement F3 — Centre-Ville ».');
    assert.equal(await page.evaluate(async () => (await window.banc.lire('clients_immo')).length), 120);
    await capture(page, 'reference-suppression-refusee');
    assert.deepEqual(suivi.erreurs, []);
  });

  for (const theme of ['clair', 'sombre']) {
    it(`téléphone 390×844 (${theme}) : la liste s'ouvre sur toute la largeur, des lignes tactiles`, async () => {
      const { page, erreurs } = await ouvrir(TAILLES.telephone, theme);
      await capture(page, `reference-liste-telephone-${theme}`);
      await page.getByRole('button', { name: 'Ajouter Bail' }).first().click();
      await picker(page).click();
      await recherche(page).waitFor();
      const panneau = await page.locator('.korvel-choix-panneau').boundingBox();
      assert.deepEqual([panneau.x, panneau.y, panneau.width, panneau.height], [0, 0, 390, 844]);
      const hauteurs = await options(page).evaluateAll((o) => o.slice(0, 5).map((e) => e.getBoundingClientRect().height));
      assert.ok(hauteurs.every((h) => h >= 48), hauteurs.join(', '));
      // The shell's back request (a phone's back button) closes the sheet first, as it does a calendar.
      assert.equal(await page.evaluate(() => window.banc.calendrier), true);
      await page.evaluate(() => window.dispatchEvent(new Event('korvel-back-cal')));
      await recherche(page).waitFor({ state: 'detached' });
      assert.equal(await page.evaluate(() => window.banc.calendrier), false);
      await picker(page).click();
      await recherche(page).fill('brice');
      assert.deepEqual(await violationsGraves(page), []);
      await capture(page, `reference-choix-telephone-${theme}`);
      await options(page).first().click();
      assert.match(await picker(page).textContent(), /^Brice /);
      assert.deepEqual(erreurs, []);
    });
  }
});

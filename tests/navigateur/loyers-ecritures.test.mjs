// Leases and payments in the application served by `korvel --navigateur`, in headless Chromium:
// a lease created from a rental file of the examples, payments recorded from the lease's page, a
// repeated operator reference flagged, validated then cancelled with a reason, the lease's figures
// recomputed and the journal verified; then screenshots of the five views at two sizes in both
// themes, each checked by axe-core.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { describe, it } from 'node:test';
import { violationsGraves } from '../outils/axe.mjs';
import { bancNavigateur, capture, chargerExemples, creerProprietaire, lireJournal, TAILLES } from '../outils/banc-navigateur.mjs';

const M1 = 'Transactions immobilières, baux, encaissements loyers, ventes et honoraires';
const NBSP = '\u00a0';
const fcfa = (n) => `${String(n).replace(/\B(?=(\d{3})+(?!\d))/g, NBSP)} FCFA`;

const navigation = (page) => page.getByRole('navigation', { name: 'Navigation principale' });
const contenu = (page) => page.locator('.korvel-loyers');

/** The owner on a fresh profile, the examples loaded, a lease created from the rental file IMM-LOC-001. */
async function demarrerAvecBail(banc, theme) {
  const { page, erreurs } = await banc.ouvrirPage({ theme });
  await creerProprietaire(page);
  await chargerExemples(page);
  await navigation(page).getByRole('button', { name: M1 }).click();
  await page.getByRole('heading', { name: M1 }).waitFor();
  await page.locator('tr', { hasText: 'IMM-LOC-001' }).getByRole('button', { name: 'Ouvrir' }).click();
  await page.getByRole('button', { name: 'Créer le bail' }).click();
  await page.getByRole('heading', { name: 'Nouveau bail' }).waitFor();
  return { page, erreurs };
}

async function choisir(page, id, recherche) {
  await page.locator(`#${id}`).click();
  await page.getByRole('combobox', { name: /^Rechercher : / }).fill(recherche);
  await page.keyboard.press('Enter');
}

async function enregistrerBail(page) {
  await choisir(page, 'bail-proprietaire', 'Ngoma');
  await page.getByRole('button', { name: 'Enregistrer le bail' }).click();
  await page.getByText('Bail enregistré.').waitFor();
}

async function ouvrirPageDuBail(page) {
  await contenu(page).getByRole('tab', { name: 'Baux' }).click();
  await contenu(page).getByText('Gildas Nkounkou').first().click();
  await page.getByRole('heading', { name: /^Bail — / }).waitFor();
}

async function encaisser(page, { montant, reference }) {
  await page.getByRole('button', { name: 'Encaisser' }).click();
  await page.getByRole('heading', { name: 'Nouvel encaissement' }).waitFor();
  await page.getByLabel('Mode de paiement').selectOption('MTN Mobile Money');
  await page.getByLabel('Montant (FCFA) *').fill(String(montant));
  await page.getByLabel('Référence de la transaction').fill(reference);
  await page.getByLabel('Numéro du payeur').fill('+242 06 612 34 56');
  await page.getByRole('button', { name: "Enregistrer l'encaissement" }).click();
  await page.getByRole('heading', { name: /^Bail — / }).waitFor();
}

const chiffre = (page, nom) => page.locator(`[data-chiffre="${nom}"]`).textContent();

describe('baux et encaissements', () => {
  const banc = bancNavigateur();

  it('bail créé depuis un dossier, encaissement, doublon validé puis annulé avec motif, journal intact', async () => {
    const { page, erreurs } = await demarrerAvecBail(banc);
    // Pre-filled from the rental file: tenant, property, rent and start.
    assert.match(await page.locator('#bail-locataire').textContent(), /Gildas Nkounkou/);
    assert.match(await page.locator('#bail-bien').textContent(), /Appartement F3/);
    assert.equal(await page.getByLabel('Loyer mensuel (FCFA) *').inputValue(), '250000');
    assert.equal(await page.getByLabel('Date de début *').inputValue(), '01/12/2026');
    assert.equal(await page.getByLabel('Honoraires de gestion (%)').inputValue(), '10');
    // A fault stays on the form, beside its field, and nothing is written.
    await page.getByLabel("Jour d'échéance (1–31) *").fill('32');
    await page.getByRole('button', { name: 'Enregistrer le bail' }).click();
    await page.getByText("Le jour d'échéance doit être un nombre entier compris entre 1 et 31.").waitFor();
    await page.getByText('Le propriétaire est obligatoire.').waitFor();
    await page.getByLabel("Jour d'échéance (1–31) *").fill('5');
    await enregistrerBail(page);

    await ouvrirPageDuBail(page);
    assert.equal(await chiffre(page, 'verse'), fcfa(0));
    const impayesAvant = await chiffre(page, 'impayes');
    await encaisser(page, { montant: 250000, reference: 'MP261205.0001' });
    await page.getByText('Encaissement enregistré.').waitFor();
    assert.equal(await chiffre(page, 'verse'), fcfa(250000));
    const paiements = page.locator('.korvel-loyers-paiements > li');
    assert.match(await paiements.first().textContent(), /250\s000\sFCFA · Loyer et charges · MTN Mobile Money\s*Validé/);

    // The same operator reference again: recorded, flagged, counted nowhere.
    await encaisser(page, { montant: 100000, reference: 'mp261205.0001' });
    await page.getByText('Encaissement enregistré comme « Doublon probable »', { exact: false }).waitFor();
    assert.equal(await chiffre(page, 'verse'), fcfa(250000));

    await contenu(page).getByRole('button', { name: 'Retour aux baux' }).click();
    await contenu(page).getByRole('tab', { name: 'Encaissements' }).click();
    const lignes = contenu(page).locator('tbody tr');
    assert.match(await lignes.first().textContent(), /100\s000\sFCFA.*Doublon probable/);
    await contenu(page).getByRole('button', { name: /^Valider l'encaissement du .*, 100000 FCFA$/ }).click();
    await page.getByText('Encaissement validé.').waitFor();
    await ouvrirPageDuBail(page);
    assert.equal(await chiffre(page, 'verse'), fcfa(350000));

    await contenu(page).getByRole('button', { name: 'Retour aux baux' }).click();
    await contenu(page).getByRole('tab', { name: 'Encaissements' }).click();
    // The examples hold payments of the same day and amount: the test's are told by their reference.
    const lignesMtn = contenu(page).locator('tbody tr', { hasText: 'mp261205.0001' });
    await lignesMtn.getByRole('button', { name: /^Annuler l'encaissement du .*, 100000 FCFA$/ }).click();
    const dialogue = page.getByRole('dialog', { name: "Annuler l'encaissement" });
    await dialogue.getByRole('button', { name: "Confirmer l'annulation" }).click();
    await dialogue.getByText("Le motif d'annulation est obligatoire.").waitFor();
    await dialogue.getByLabel("Motif de l'annulation *").fill('Saisi deux fois : même transaction MTN');
    await dialogue.getByRole('button', { name: "Confirmer l'annulation" }).click();
    await page.getByText('Encaissement annulé.').waitFor();
    await dialogue.waitFor({ state: 'detached' });
    await contenu(page).getByText('Motif : Saisi deux fois : même transaction MTN').waitFor();
    // A validated payment has no edit or delete.
    assert.equal(await lignesMtn.getByRole('button', { name: /^(Modifier|Supprimer) l'encaissement/ }).count(), 0);

    await ouvrirPageDuBail(page);
    assert.equal(await chiffre(page, 'verse'), fcfa(250000));
    assert.match(await paiements.allTextContents().then((t) => t.join('\n')), /100\s000\sFCFA · Loyer et charges · MTN Mobile Money\s*Annulé/);
    // The arrears fell by what the first payment paid.
    const enNombre = (t) => Number(t.replace(/\D/g, ''));
    assert.equal(enNombre(await chiffre(page, 'impayes')), Math.max(0, enNombre(impayesAvant) - 250000));

    const journal = await lireJournal(page);
    assert.ok(
      journal.some((l) => /^proprietaire MODIFICATION encaissements:\S+ version=3; annulation encaissement; montant=100000; mode=MTN Mobile Money; reference=mp261205\.0001; etat=Annulé; motif=Saisi deux fois : même transaction MTN$/.test(l)),
      journal.join('\n'),
    );
    await navigation(page).getByText('Audit').click();
    await page.getByRole('button', { name: "Vérifier l'intégrité SHA-256" }).click();
    await page.getByText(/^Chaîne SHA-256 intacte \(\d+ entrées\)\.$/).waitFor();
    assert.deepEqual(erreurs, []);
  });

  it('captures et accessibilité : liste des baux, formulaire, page du bail, encaissement, liste des encaissements', async () => {
    for (const theme of ['clair', 'sombre']) {
      const { page, erreurs } = await demarrerAvecBail(banc, theme);
      await enregistrerBail(page);
      await ouvrirPageDuBail(page);
      await encaisser(page, { montant: 250000, reference: 'MP261205.0002' });
      await encaisser(page, { montant: 50000, reference: 'MP261205.0002' });
      await contenu(page).getByRole('button', { name: 'Retour aux baux' }).click();
      for (const [taille, dimensions] of Object.entries(TAILLES)) {
        await page.setViewportSize(dimensions);
        const nom = (vue) => `loyers-${vue}-${dimensions.width}x${dimensions.height}-${theme}`;
        const verifier = async (vue) => {
          await capture(page, nom(vue), { fullPage: true });
          assert.deepEqual(await violationsGraves(page), [], `${vue} ${taille} ${theme}`);
          // Nothing wider than the window.
          assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), `${vue} ${taille} ${theme} déborde`);
        };
        await contenu(page).getByRole('tab', { name: 'Baux' }).click();
        await contenu(page).getByText('Gildas Nkounkou').first().waitFor();
        await verifier('baux');
        await contenu(page).getByText('Gildas Nkounkou').first().click();
        await page.getByRole('heading', { name: /^Bail — / }).waitFor();
        await verifier('page-bail');
        await page.getByRole('button', { name: 'Modifier' }).click();
        await page.getByRole('heading', { name: 'Modifier le bail' }).waitFor();
        await page.getByRole('button', { name: 'Ajouter une révision' }).click();
        await verifier('formulaire-bail');
        await page.getByRole('button', { name: 'Retour', exact: true }).click();
        await page.getByRole('button', { name: 'Encaisser' }).click();
        await page.getByLabel('Mode de paiement').selectOption('Airtel Money');
        await verifier('formulaire-encaissement');
        await page.getByRole('button', { name: 'Retour', exact: true }).click();
        await contenu(page).getByRole('button', { name: 'Retour aux baux' }).click();
        await contenu(page).getByRole('tab', { name: 'Encaissements' }).click();
        await contenu(page).getByText('Doublon probable').first().waitFor();
        await verifier('encaissements');
      }
      assert.deepEqual(erreurs, []);
    }
  });

  it('CSV des baux : export de la liste, import du même fichier refusé en entier', async () => {
    const { page, erreurs } = await banc.ouvrirPage({ telechargements: true });
    await creerProprietaire(page);
    await chargerExemples(page);
    await navigation(page).getByRole('button', { name: 'Loyers', exact: true }).click();
    await contenu(page).getByRole('tab', { name: 'Baux' }).click();
    const compte = await contenu(page).locator('.korvel-loyers-compte').textContent();
    const telechargement = page.waitForEvent('download');
    await contenu(page).getByRole('button', { name: 'CSV', exact: true }).click();
    const fichier = await telechargement;
    assert.match(fichier.suggestedFilename(), /\.csv$/);
    const octets = await readFile(await fichier.path());
    const lignes = octets.toString('utf8').trim().split(/\r?\n/);
    assert.equal(lignes.length, 1 + Number(compte.replace(/\D/g, '')));
    assert.match(lignes[0], /Locataire/);
    // Each line names a lease already held: the whole file is refused and nothing changes.
    await contenu(page).getByLabel('Fichier CSV').setInputFiles({ name: fichier.suggestedFilename(), mimeType: 'text/csv', buffer: octets });
    await page.getByText(/^Fichier CSV refusé, rien n'a été importé :.*existe déjà/).waitFor();
    assert.equal(await contenu(page).locator('.korvel-loyers-compte').textContent(), compte);
    assert.deepEqual(erreurs, []);
  });
});

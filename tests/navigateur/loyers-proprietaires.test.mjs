// The owners' tab in the application served by `korvel --navigateur`, in headless Chromium: a
// lease from a rental file and a payment, the owner's statement issued as a numbered PDF read back
// with its figures and verification code, a payout above the balance confirmed as an advance and
// found in the cash book (two records) and the journal (three entries), then cancelled with its
// cash records; screenshots at two sizes in both themes, each checked by axe-core.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { violationsGraves } from '../outils/axe.mjs';
import { bancNavigateur, capture, chargerExemples, creerProprietaire, lireJournal, TAILLES } from '../outils/banc-navigateur.mjs';
import { motsDuPdf } from '../outils/pdf.mjs';

const M1 = 'Transactions immobilières, baux, encaissements loyers, ventes et honoraires';
const NBSP = '\u00a0';
const fcfa = (n) => `${n < 0 ? '-' : ''}${String(Math.abs(n)).replace(/\B(?=(\d{3})+(?!\d))/g, NBSP)} FCFA`;
const navigation = (page) => page.getByRole('navigation', { name: 'Navigation principale' });
const contenu = (page) => page.locator('.korvel-loyers');

/** The owner, the examples (with their leases), a lease of 250 000 a month from the rental file IMM-LOC-001 owned by Ngoma, 250 000 paid today. */
async function demarrer(banc, theme) {
  const { page, erreurs } = await banc.ouvrirPage({ theme, telechargements: true });
  await creerProprietaire(page);
  await chargerExemples(page);
  await navigation(page).getByRole('button', { name: M1 }).click();
  await page.locator('tr', { hasText: 'IMM-LOC-001' }).getByRole('button', { name: 'Ouvrir' }).click();
  await page.getByRole('button', { name: 'Créer le bail' }).click();
  await page.getByRole('heading', { name: 'Nouveau bail' }).waitFor();
  await page.locator('#bail-proprietaire').click();
  await page.getByRole('combobox', { name: /^Rechercher : / }).fill('Ngoma');
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name: 'Enregistrer le bail' }).click();
  await page.getByText('Bail enregistré.').waitFor();
  await contenu(page).getByRole('tab', { name: 'Baux' }).click();
  await contenu(page).getByText('Gildas Nkounkou').first().click();
  await page.getByRole('button', { name: 'Encaisser' }).click();
  await page.getByLabel('Montant (FCFA) *').fill('250000');
  await page.getByRole('button', { name: "Enregistrer l'encaissement" }).click();
  await page.getByText('Encaissement enregistré.').waitFor();
  await contenu(page).getByRole('button', { name: 'Retour aux baux' }).click();
  await contenu(page).getByRole('tab', { name: 'Propriétaires' }).click();
  await page.getByRole('heading', { name: 'Relevé de gérance' }).waitFor();
  return { page, erreurs };
}

async function magasin(page, nom) {
  return page.evaluate(
    (n) =>
      new Promise((ok, ko) => {
        const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
        r.onsuccess = () => {
          const g = r.result.transaction(n).objectStore(n).getAll();
          g.onsuccess = () => (r.result.close(), ok(g.result));
          g.onerror = () => ko(g.error);
        };
        r.onerror = () => ko(r.error);
      }),
    nom,
  );
}

const figure = (page, libelle) => contenu(page).locator('.korvel-proprietaires-compte div', { hasText: libelle }).locator('dd').textContent();

describe('propriétaires : relevé de gérance et reversement', () => {
  const banc = bancNavigateur();

  it('relevé émis en PDF numéroté, reversement au-delà du solde confirmé, deux écritures de caisse et trois du journal, puis annulé', async () => {
    const { page, erreurs } = await demarrer(banc);
    // The examples' leases of the owner and today's payment: the balance adds up on the screen.
    const montant = async (libelle) => Number((await figure(page, libelle)).replace(/[^\d-]/g, ''));
    const [report, encaisse, honoraires, solde] = [await montant('Solde reporté'), await montant('Loyers et charges encaissés'), await montant('Honoraires de gestion'), await montant('Solde à reverser')];
    assert.ok(encaisse >= 250000);
    assert.equal(solde, report + encaisse + honoraires);

    const telechargement = page.waitForEvent('download');
    await contenu(page).getByRole('button', { name: 'Émettre le relevé' }).click();
    const fichier = await telechargement;
    const annonce = await page.getByText(/^RG-[A-Z0-9]+-\d{4}-0001 émis \(code [0-9A-Z]{10}\)/).textContent();
    const [, numero, code] = /^(RG-\S+) émis \(code (\w{10})\)/.exec(annonce);
    assert.match(fichier.suggestedFilename(), new RegExp(`^releve-gerance-${numero}\\.pdf$`));
    const mots = motsDuPdf(await fichier.path()).replaceAll(NBSP, ' ');
    for (const attendu of ['RELEVÉ DE GÉRANCE', `Solde reporté ${fcfa(report)}`, `Loyers et charges encaissés ${fcfa(encaisse)}`, `Honoraires de gestion ${fcfa(honoraires)}`, `Solde à reverser ${fcfa(solde)}`, 'Gildas Nkounkou', `Code de vérification : ${code}`, numero]) {
      assert.ok(mots.includes(attendu.replaceAll(NBSP, ' ')), `${attendu} absent du PDF`);
    }
    const [document] = (await magasin(page, 'documents_emis')).filter((d) => d.numero === numero);
    assert.equal(document.sorte, 'releve_gerance');
    assert.equal(document.bail, '');
    assert.equal(document.code, code);

    // Above the balance: the screen asks first, then records an advance.
    await contenu(page).getByRole('button', { name: 'Enregistrer le reversement' }).click();
    assert.equal(await page.getByLabel('Montant (FCFA) *').inputValue(), String(solde));
    await page.getByLabel('Montant (FCFA) *').fill(String(solde + 75000));
    await page.getByLabel('Référence').fill('VIR-001');
    await contenu(page).locator('form').getByRole('button', { name: 'Enregistrer le reversement' }).click();
    const dialogue = page.getByRole('dialog', { name: 'Reversement supérieur au solde' });
    await dialogue.getByText(`Le reversement (${fcfa(solde + 75000)}) dépasse le solde à reverser (${fcfa(solde)})`, { exact: false }).waitFor();
    assert.equal((await magasin(page, 'operations_proprietaires')).length, 0);
    await dialogue.getByRole('button', { name: "Enregistrer avec l'avance" }).click();
    await page.getByText(`Reversement de ${fcfa(solde + 75000)} dont ${fcfa(75000)} d'avance`, { exact: false }).waitFor();
    assert.equal(await figure(page, "Avance de l'agence"), fcfa(75000));

    const [reversement] = await magasin(page, 'operations_proprietaires');
    const caisse = (await magasin(page, 'caisse_immo')).filter((c) => c.reference_dossier === reversement.id);
    assert.deepEqual(
      caisse.map((c) => [c.type_operation, c.montant, c.statut]).sort(),
      [
        ['Commission / Honoraires agence', reversement.honoraires, 'Validée'],
        ['Reversement loyer propriétaire', solde + 75000, 'Validée'],
      ],
    );
    assert.ok(reversement.honoraires >= -honoraires);
    const entrees = (await lireJournal(page)).filter((l) => l.includes(reversement.id));
    assert.equal(entrees.length, 3, entrees.join('\n'));

    // Cancelled with a reason: the payout and its two cash records "Annulée", nothing deleted.
    await contenu(page).getByRole('button', { name: 'Annuler', exact: true }).click();
    const annulation = page.getByRole('dialog', { name: 'Annuler le reversement' });
    await annulation.getByLabel("Motif de l'annulation *").fill('Virement rejeté par la banque');
    await annulation.getByRole('button', { name: "Confirmer l'annulation" }).click();
    await page.getByText(`Reversement de ${fcfa(solde + 75000)} annulé, avec ses écritures de caisse.`).waitFor();
    assert.equal(await figure(page, 'Solde à reverser'), fcfa(solde));
    const apres = (await magasin(page, 'caisse_immo')).filter((c) => c.reference_dossier === reversement.id);
    assert.deepEqual(apres.map((c) => c.statut), ['Annulée', 'Annulée']);
    assert.deepEqual(erreurs, []);
  });

  it('captures et accessibilité de l’onglet Propriétaires', async () => {
    for (const theme of ['clair', 'sombre']) {
      const { page, erreurs } = await demarrer(banc, theme);
      for (const [taille, dimensions] of Object.entries(TAILLES)) {
        await page.setViewportSize(dimensions);
        const verifier = async (vue) => {
          await capture(page, `loyers-${vue}-${dimensions.width}x${dimensions.height}-${theme}`, { fullPage: true });
          assert.deepEqual(await violationsGraves(page), [], `${vue} ${taille} ${theme}`);
          assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), `${vue} ${taille} ${theme} déborde`);
        };
        await verifier('proprietaires');
        await contenu(page).getByRole('button', { name: 'Enregistrer le reversement' }).click();
        await verifier('proprietaires-reversement');
        await contenu(page).getByRole('button', { name: 'Fermer' }).click();
      }
      assert.deepEqual(erreurs, []);
    }
  });
});

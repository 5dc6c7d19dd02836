// Rent documents in the application served by `korvel --navigateur`, in headless Chromium: a lease
// begun two months ago and unpaid gets its first reminder from "Relances à faire", sent through
// WhatsApp and found in the register; a partial payment gives a receipt that is no quittance; the
// rest allows the quittance; "Vérifier un document" confirms it from the QR code's text and refuses
// a changed code; the Impayés tab prints the arrears statement. PDFs are read back with pdftotext; screenshots of the Documents tab and the
// lease's page at two sizes, checked by axe-core.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { violationsGraves } from '../outils/axe.mjs';
import { bancNavigateur, capture, chargerExemples, creerProprietaire, TAILLES } from '../outils/banc-navigateur.mjs';
import { dossierCaptures } from '../outils/korvel.mjs';
import { motsDuPdf } from '../outils/pdf.mjs';

const M1 = 'Transactions immobilières, baux, encaissements loyers, ventes et honoraires';
const temporaire = mkdtempSync(join(tmpdir(), 'korvel-documents-loyers-'));
after(() => rmSync(temporaire, { recursive: true, force: true }));

const navigation = (page) => page.getByRole('navigation', { name: 'Navigation principale' });
const contenu = (page) => page.locator('.korvel-loyers');
const deux = (n) => String(n).padStart(2, '0');

/** The first day of the month before last: the lease's first due is then well over 30 days late. */
function debutIlYaDeuxMois(maintenant = new Date()) {
  const d = new Date(maintenant.getFullYear(), maintenant.getMonth() - 2, 1);
  return `01/${deux(d.getMonth() + 1)}/${d.getFullYear()}`;
}

/** The owner with the examples, WhatsApp windows kept by the test, a lease of 250 000 + 20 000 FCFA due on the 1st, begun two months ago. */
async function demarrer(banc, theme = 'clair') {
  const avant = (page) =>
    page.addInitScript(() => {
      window.liensOuverts = [];
      window.open = (url) => (window.liensOuverts.push(url), null);
    });
  const { page, erreurs } = await banc.ouvrirPage({ theme, telechargements: true, avant });
  await creerProprietaire(page);
  await chargerExemples(page);
  await navigation(page).getByRole('button', { name: M1 }).click();
  await page.getByRole('heading', { name: M1 }).waitFor();
  await page.locator('tr', { hasText: 'IMM-LOC-001' }).getByRole('button', { name: 'Ouvrir' }).click();
  await page.getByRole('button', { name: 'Créer le bail' }).click();
  await page.getByRole('heading', { name: 'Nouveau bail' }).waitFor();
  await page.locator('#bail-proprietaire').click();
  await page.getByRole('combobox', { name: /^Rechercher : / }).fill('Ngoma');
  await page.keyboard.press('Enter');
  await page.getByLabel('Date de début *').fill(debutIlYaDeuxMois());
  await page.getByLabel("Jour d'échéance (1–31) *").fill('1');
  await page.getByLabel('Charges mensuelles (FCFA)').fill('20000');
  await page.getByLabel('Avance (mois)').fill('0');
  await page.getByRole('button', { name: 'Enregistrer le bail' }).click();
  await page.getByText('Bail enregistré.').waitFor();
  return { page, erreurs };
}

async function ouvrirPageDuBail(page) {
  await contenu(page).getByRole('tab', { name: 'Baux' }).click();
  await contenu(page).getByText('Gildas Nkounkou').first().click();
  await page.getByRole('heading', { name: /^Bail — / }).waitFor();
}

async function encaisser(page, montant, reference) {
  await page.getByRole('button', { name: 'Encaisser' }).click();
  await page.getByRole('heading', { name: 'Nouvel encaissement' }).waitFor();
  await page.getByLabel('Mode de paiement').selectOption('MTN Mobile Money');
  await page.getByLabel('Montant (FCFA) *').fill(String(montant));
  await page.getByLabel('Référence de la transaction').fill(reference);
  await page.getByRole('button', { name: "Enregistrer l'encaissement" }).click();
  await page.getByRole('heading', { name: /^Bail — / }).waitFor();
}

/** Presses a document's PDF button and reads the saved file's words; also rendered as a PNG to look at. */
async function lirePdf(page, bouton, nomCapture) {
  const telechargement = page.waitForEvent('download');
  await bouton.click();
  const fichier = await telechargement;
  const chemin = join(temporaire, fichier.suggestedFilename());
  await fichier.saveAs(chemin);
  execFileSync('pdftoppm', ['-png', '-r', '60', '-singlefile', chemin, join(dossierCaptures(), nomCapture)]);
  return motsDuPdf(chemin);
}

const premiereEcheance = (page) => page.locator('.korvel-loyers-echeance').first();

describe('documents des loyers', () => {
  const banc = bancNavigateur();

  it('relance émise et envoyée, reçu partiel, quittance une fois payé, vérification du document', async () => {
    const { page, erreurs } = await demarrer(banc);

    // Two months unpaid and nothing sent: the first reminder, not the formal notice.
    await contenu(page).getByRole('tab', { name: 'Documents' }).click();
    const relance = contenu(page).locator('[data-bail]', { hasText: 'Gildas Nkounkou' });
    await relance.getByText('Première relance').waitFor();
    await relance.getByRole('button', { name: /^Émettre : Première relance/ }).click();
    await page.getByText(/^Lettre de relance n° RL-[A-Z0-9]+-\d{4}-0001 émis\.$/).waitFor();
    const emise = contenu(page).getByRole('list', { name: 'Relances émises' }).locator('li').first();
    const numeroRelance = await emise.getAttribute('data-numero');
    await emise.getByRole('button', { name: /^WhatsApp : / }).click();
    await emise.getByText(/^Envoyé par WhatsApp le \d{2}\/\d{2}\/\d{4}$/).waitFor();
    const liens = await page.evaluate(() => window.liensOuverts);
    assert.equal(liens.length, 1);
    assert.ok(liens[0].startsWith('https://wa.me/'), liens[0]);
    const message = decodeURIComponent(liens[0].slice(liens[0].indexOf('?text=') + 6));
    assert.match(message, new RegExp(`Lettre de relance n° ${numeroRelance}`));
    assert.match(message, /^Bonjour .*Gildas Nkounkou.*,$/m);
    assert.match(message, /votre loyer présente un impayé de \*810\s000\sFCFA\*/);
    assert.match(message, /^Code de vérification : [0-9A-Z]{10}$/m);
    // The next step waits for the reminder just sent: the tenant is offered the second one.
    await relance.getByText('Deuxième relance').waitFor();
    // The reminder is in the register.
    await contenu(page).getByLabel('Type').selectOption('relance');
    await contenu(page).locator('.korvel-documents-liste').last().locator(`[data-numero="${numeroRelance}"]`).waitFor();

    // A partial payment: its receipt is no quittance and says what is left.
    await ouvrirPageDuBail(page);
    await encaisser(page, 100000, 'MP-DOC-0001');
    const paiement = page.locator('.korvel-loyers-paiements > li', { hasText: /100\s000\sFCFA/ });
    await paiement.getByRole('button', { name: 'Reçu', exact: true }).click();
    await page.getByText(/^Reçu de paiement n° R-[A-Z0-9]+-\d{4}-0001 émis\.$/).waitFor();
    const recu = await lirePdf(page, page.getByRole('button', { name: /^PDF : Reçu de paiement n° / }), 'loyers-recu-partiel-pdf');
    assert.ok(recu.includes('Ce reçu ne vaut pas quittance.'), recu);
    assert.ok(recu.includes('Reste à payer sur la période : 170 000 FCFA.'), recu);
    // The title is printed in capitals: no case taken into account.
    assert.doesNotMatch(recu, /quittance de loyer/i);
    // The quittance is refused with its reason written out.
    const quittance = premiereEcheance(page).getByRole('button', { name: 'Quittance', exact: true });
    assert.equal(await quittance.isDisabled(), true);
    await premiereEcheance(page).getByText("Quittance impossible : la période n'est pas entièrement payée (reste 170 000 FCFA).").waitFor();

    // The rest paid: the quittance, rent and charges apart, the amount in words.
    await encaisser(page, 170000, 'MP-DOC-0002');
    await premiereEcheance(page).getByRole('button', { name: 'Quittance', exact: true }).click();
    await page.getByText(/^Quittance de loyer n° Q-[A-Z0-9]+-\d{4}-0001 émis\.$/).waitFor();
    const carteQuittance = premiereEcheance(page).locator('[data-numero^="Q-"]');
    const numero = await carteQuittance.getAttribute('data-numero');
    const texte = await lirePdf(page, carteQuittance.getByRole('button', { name: /^PDF : / }), 'loyers-quittance-pdf');
    assert.match(texte, /QUITTANCE DE LOYER/);
    assert.match(texte, /Loyer :? ?250 000 FCFA/);
    assert.match(texte, /Charges :? ?20 000 FCFA/);
    assert.ok(texte.includes('deux cent soixante-dix mille francs CFA'), texte);
    assert.ok(!texte.includes('Ce reçu ne vaut pas quittance.'), texte);
    const code = /Code de vérification : ([0-9A-Z]{10})/.exec(texte)?.[1];
    assert.ok(code, texte);
    // Issued once: the page now shows it instead of its button.
    assert.equal(await premiereEcheance(page).getByRole('button', { name: 'Quittance', exact: true }).count(), 0);

    // "Vérifier un document": the QR code's text pasted whole, then a changed code.
    await contenu(page).getByRole('button', { name: 'Retour aux baux' }).click();
    await contenu(page).getByRole('tab', { name: 'Documents' }).click();
    await contenu(page).getByRole('button', { name: 'Vérifier un document' }).click();
    const dialogue = page.getByRole('dialog', { name: 'Vérifier un document' });
    await dialogue.getByLabel('Numéro du document').fill(`KORVEL ${numero} ${code}`);
    await dialogue.getByRole('button', { name: 'Vérifier', exact: true }).click();
    await dialogue.getByText('Document authentique').waitFor();
    const resultat = await dialogue.locator('[data-authentique="oui"]').textContent();
    assert.match(resultat, new RegExp(`Quittance de loyer n° ${numero}`));
    assert.match(resultat, /Locataire.*Gildas Nkounkou/);
    assert.match(resultat, /Montant270\s000\sFCFA/);
    assert.match(resultat, /ÉtatÉmis/);
    const change = code.slice(0, 9) + (code.endsWith('Z') ? 'Y' : 'Z');
    await dialogue.getByLabel('Code de vérification').fill(change);
    await dialogue.getByRole('button', { name: 'Vérifier', exact: true }).click();
    await dialogue.getByText('Le code ne correspond pas à ce numéro : ce document n’est pas authentique ou a été modifié.').waitFor();
    await dialogue.getByRole('button', { name: 'Fermer', exact: true }).click();

    // The agency's arrears statement, from the Impayés tab.
    await contenu(page).getByRole('tab', { name: 'Impayés' }).click();
    const etat = await lirePdf(page, contenu(page).getByRole('button', { name: 'État des impayés (PDF)' }), 'loyers-etat-impayes-pdf');
    assert.match(etat, /ÉTAT DES IMPAYÉS/i);
    assert.match(etat, /Gildas Nkounkou/);
    assert.match(etat, /540 000 FCFA/);
    assert.deepEqual(erreurs, []);
  });

  it('captures et accessibilité : onglet Documents, vérification et page du bail', async () => {
    for (const theme of ['clair', 'sombre']) {
      const { page, erreurs } = await demarrer(banc, theme);
      await ouvrirPageDuBail(page);
      await encaisser(page, 100000, 'MP-DOC-0003');
      await page.locator('.korvel-loyers-paiements > li').first().getByRole('button', { name: 'Reçu', exact: true }).click();
      await page.getByText(/^Reçu de paiement n° /).waitFor();
      await contenu(page).getByRole('button', { name: 'Retour aux baux' }).click();
      const tailles = theme === 'clair' ? Object.values(TAILLES) : [TAILLES.telephone];
      for (const dimensions of tailles) {
        await page.setViewportSize(dimensions);
        const nom = (vue) => `loyers-${vue}-${dimensions.width}x${dimensions.height}-${theme}`;
        const verifier = async (vue) => {
          await capture(page, nom(vue), { fullPage: true });
          assert.deepEqual(await violationsGraves(page), [], `${vue} ${dimensions.width} ${theme}`);
          assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), `${vue} ${dimensions.width} ${theme} déborde`);
        };
        await contenu(page).getByRole('tab', { name: 'Baux' }).click();
        await contenu(page).getByText('Gildas Nkounkou').first().click();
        await page.getByRole('heading', { name: /^Bail — / }).waitFor();
        await verifier('page-bail-documents');
        await contenu(page).getByRole('button', { name: 'Retour aux baux' }).click();
        await contenu(page).getByRole('tab', { name: 'Documents' }).click();
        await contenu(page).getByText('Relances à faire').waitFor();
        await verifier('documents');
        await contenu(page).getByRole('button', { name: 'Vérifier un document' }).click();
        const dialogue = page.getByRole('dialog', { name: 'Vérifier un document' });
        await dialogue.getByLabel('Numéro du document').fill('Q-XX-2026-0001');
        await dialogue.getByLabel('Code de vérification').fill('ABCDEFGHJK');
        await dialogue.getByRole('button', { name: 'Vérifier', exact: true }).click();
        await dialogue.locator('[data-authentique="non"]').waitFor();
        await verifier('verification');
        await dialogue.getByRole('button', { name: 'Fermer', exact: true }).click();
      }
      assert.deepEqual(erreurs, []);
    }
  });
});

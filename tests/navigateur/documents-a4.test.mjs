// Documents in the application served by `korvel --navigateur`: the A4 preview (paging, zoom,
// orientation), the PDF downloaded from it and read back with poppler, printing through a hidden
// frame, the alignment toolbar, and the generator loaded only with the first document.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { bancNavigateur, capture, chargerExemples, creerProprietaire } from '../outils/banc-navigateur.mjs';
import { dossierCaptures } from '../outils/korvel.mjs';
import { motsDesPages, motsDuPdf, policesDuPdf } from '../outils/pdf.mjs';

const M1 = 'Transactions immobilières, baux, encaissements loyers, ventes et honoraires';
const generateurCharge = (requetes) => requetes.some((u) => /\/assets\/(pdfmake|vfs_fonts)-[\w-]+\.js$/.test(u));

describe('documents A4', () => {
  const banc = bancNavigateur();
  const dossierPdf = mkdtempSync(join(tmpdir(), 'korvel-documents-'));
  after(() => rmSync(dossierPdf, { recursive: true, force: true }));

  /** A new owner, the examples and 14 more files in module1 (17 in all), module1 opened. */
  async function demarrer() {
    const { page, suivi } = await banc.ouvrirPage({ telechargements: true });
    await creerProprietaire(page, { nom: 'Agence <Soleil> & "Fils"' });
    await chargerExemples(page);
    await page.evaluate(
      () =>
        new Promise((resoudre, rejeter) => {
          const ouverture = indexedDB.open('korvel_com_korvel_agence_immobiliere');
          ouverture.onerror = () => rejeter(ouverture.error);
          ouverture.onsuccess = () => {
            const tx = ouverture.result.transaction('transactions_immo', 'readwrite');
            const magasin = tx.objectStore('transactions_immo');
            for (let i = 1; i <= 14; i++) {
              magasin.put({
                id: `essai-${i}`, op_uuid: `op-${i}`, version_enregistrement: 1, cree_le: '2026-01-01T00:00:00.000Z', modifie_le: '2026-01-01T00:00:00.000Z',
                est_exemple: false, est_formation: false, numero_dossier: `DOS-${String(i).padStart(3, '0')}`, date_operation: '01/12/2026',
                nom_client: i === 1 ? '<b>Awa</b> & "Co"' : `Client ${i}`, type_transaction: 'Location mensuelle / Bail', quantite: 1, prix_unitaire: 100000,
                montant_total: 100000, montant_verse: 0, reste_a_payer: 100000, statut: 'En cours de règlement',
              });
            }
            tx.oncomplete = () => resoudre();
            tx.onerror = () => rejeter(tx.error);
          };
        }),
    );
    await page.reload();
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: M1 }).click();
    await page.getByRole('heading', { name: M1 }).waitFor();
    await page.getByText('17 éléments').waitFor();
    return { page, ...suivi };
  }

  it('aperçu : pages, totaux et signature en dernière page, zoom borné, orientation mémorisée ; PDF relu', async () => {
    const { page, requetes, erreurs } = await demarrer();
    assert.equal(generateurCharge(requetes), false, 'générateur chargé avant le premier document');
    await page.getByRole('button', { name: 'Aperçu', exact: true }).click();
    const apercu = page.getByRole('dialog', { name: `Visualiseur PDF A4 : État — ${M1}` });
    await apercu.waitFor();
    const numero = apercu.getByTestId('apercu-page');
    // Lists open in landscape: 10 rows a page.
    assert.equal(await numero.textContent(), 'Page 1 / 2');

    // Printing: the rendition written into a hidden frame, printed here to PDF by Chromium itself.
    await apercu.getByRole('button', { name: 'Imprimer' }).click();
    await apercu.getByRole('status').getByText("Aperçu d'impression A4 envoyé vers l'imprimante. (Paysage (A4 horizontal))").waitFor();
    const rendu = await page.evaluate(() => document.querySelector('iframe').contentDocument.documentElement.outerHTML);
    const impression = await page.context().newPage();
    await impression.setContent(rendu);
    // As the frame does before printing: every face of the document family loaded.
    const faces = await impression.evaluate(async () =>
      (await Promise.all([...document.fonts].map((f) => f.load()))).map((f) => `${f.family.replace(/"/g, '')} ${f.style} ${f.weight}`),
    );
    assert.deepEqual(faces, ['Korvel Roboto normal 100 499', 'Korvel Roboto normal 500 900', 'Korvel Roboto italic 100 499', 'Korvel Roboto italic 500 900']);
    const cheminImpression = join(dossierPdf, 'impression.pdf');
    await impression.pdf({ path: cheminImpression, preferCSSPageSize: true, printBackground: true });
    await impression.close();
    assert.match(execFileSync('pdfinfo', [cheminImpression], { encoding: 'utf8' }), /Page size:\s+841\.92 x 594\.96 pts \(A4\)/);
    // The page carries its own faces: the same on every machine, whatever fonts it has.
    const polices = policesDuPdf(cheminImpression);
    assert.ok(polices.length > 0 && polices.every((p) => /Roboto-(Regular|Medium)/.test(p.nom) && p.incorporee), JSON.stringify(polices));
    const pagesImprimees = motsDesPages(cheminImpression);
    assert.equal(pagesImprimees.length, 2);
    pagesImprimees.forEach((t, i) => {
      assert.match(t, /Locataire \/ Acquéreur/, `en-tête répété page ${i + 1}`);
      assert.match(t, new RegExp(`Page ${i + 1} / 2`));
    });
    assert.match(pagesImprimees[1], /TOTAL \(17\)/);
    assert.match(pagesImprimees[1], /Fait à Brazzaville/);
    assert.match(pagesImprimees[0], /<b>Awa<\/b> & "Co"/);
    execFileSync('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', '-singlefile', cheminImpression, join(dossierCaptures(), 'impression-etat-paysage-page1')]);
    await apercu.getByRole('button', { name: 'Suiv.' }).click();
    assert.equal(await numero.textContent(), 'Page 2 / 2');
    await apercu.getByRole('radio', { name: 'Portrait' }).click();
    assert.equal(await numero.textContent(), 'Page 1 / 2');
    const stocke = await page.evaluate(() => JSON.parse(localStorage.getItem('korvel-doc-orientation-v1')));
    assert.deepEqual([stocke.liste, stocke.derniere, stocke.fiche], ['portrait', 'portrait', 'portrait']);
    const feuille = apercu.locator('.korvel-a4-feuille');
    assert.equal(await feuille.locator('tbody tr').count(), 16);
    assert.equal(await feuille.getByText('TOTAL (17)').count(), 0);
    assert.equal(await feuille.getByText(/^Fait à/).count(), 0);
    assert.equal(await apercu.getByRole('button', { name: 'Préc.' }).isDisabled(), true);
    // Text from records is shown as text.
    assert.equal(await feuille.getByText('<b>Awa</b> & "Co"').count(), 1);
    await capture(apercu, 'apercu-a4-portrait-page1');
    await apercu.getByRole('button', { name: 'Suiv.' }).click();
    assert.equal(await feuille.locator('tbody tr').count(), 1);
    assert.equal(await feuille.getByText('TOTAL (17)').count(), 1);
    assert.equal(await feuille.getByText('Fait à Brazzaville, le', { exact: false }).count(), 1);
    assert.equal(await feuille.getByText('Page 2 / 2').count(), 1);
    assert.equal(await apercu.getByRole('button', { name: 'Suiv.' }).isDisabled(), true);
    await capture(apercu, 'apercu-a4-portrait-page2');

    const zoom = apercu.getByTestId('apercu-zoom');
    for (let i = 0; i < 12; i++) await apercu.getByRole('button', { name: 'Zoom arrière' }).click();
    assert.equal(await zoom.textContent(), '20 %');
    for (let i = 0; i < 20; i++) await apercu.getByRole('button', { name: 'Zoom avant' }).click();
    assert.equal(await zoom.textContent(), '200 %');
    await apercu.getByRole('button', { name: 'Largeur' }).click();
    assert.ok(parseInt(await zoom.textContent(), 10) <= 100);
    await apercu.getByRole('button', { name: 'Page' }).click();
    assert.ok(parseInt(await zoom.textContent(), 10) < 100);

    // Saving from the preview: the generator arrives now, and the file is a real A4 PDF.
    const telechargement = page.waitForEvent('download');
    await apercu.getByRole('button', { name: 'Enregistrer PDF' }).click();
    const fichier = await telechargement;
    assert.match(fichier.suggestedFilename(), /^module1-portrait-\d+\.pdf$/);
    const chemin = join(dossierPdf, 'etat.pdf');
    await fichier.saveAs(chemin);
    assert.ok(generateurCharge(requetes));
    assert.match(execFileSync('pdfinfo', [chemin], { encoding: 'utf8' }), /Page size:\s+595\.28 x 841\.89 pts/);
    const texte = motsDuPdf(chemin);
    assert.match(texte, /TOTAL \(17\)/);
    assert.match(texte, /A4 Portrait · Page 1 sur 2/);
    assert.match(texte, /<b>Awa<\/b> & "Co"/);
    execFileSync('pdftoppm', ['-png', '-r', '80', '-f', '1', '-l', '1', '-singlefile', chemin, join(dossierCaptures(), 'pdf-etat-portrait-page1')]);
    await apercu.getByRole('status').getByText(/Fichier « module1-portrait-\d+\.pdf » téléchargé\. \(Portrait \(A4 vertical\)\)/).waitFor();

    await page.keyboard.press('Escape');
    await apercu.waitFor({ state: 'detached' });
    assert.deepEqual(erreurs, []);
  });

  it('fiche : impression par un cadre caché, export PDF ; alignement d’une cellule puis d’une colonne', async () => {
    const { page, erreurs } = await demarrer();
    await page.getByRole('row', { name: /DOS-001/ }).getByRole('button', { name: 'Ouvrir' }).click();
    await page.getByRole('button', { name: 'Exporter PDF' }).scrollIntoViewIfNeeded();
    await capture(page, 'module-fiche-documents-1280x800');
    await page.getByRole('button', { name: 'Imprimer' }).click();
    const message = page.locator('.korvel-message span');
    await message.getByText("Aperçu d'impression A4 envoyé vers l'imprimante. (Portrait (A4 vertical))").waitFor();
    const cadre = await page.evaluate(() => {
      const f = document.querySelector('iframe');
      return f && { titre: f.contentDocument.title, cellule: [...f.contentDocument.querySelectorAll('td')].map((t) => t.textContent).find((t) => t.includes('Awa')) };
    });
    assert.deepEqual(cadre, { titre: 'Dossier immo', cellule: '<b>Awa</b> & "Co"' });
    await page.waitForFunction(() => !document.querySelector('iframe'), null, { timeout: 6000 });

    const telechargement = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Exporter PDF' }).click();
    await telechargement;
    await message.getByText(/Fichier « module1-portrait-\d+\.pdf » téléchargé\. \(Portrait \(A4 vertical\)\)/).waitFor();
    await page.getByRole('button', { name: 'Retour à la liste' }).click();

    await page.getByRole('button', { name: 'Alignement', exact: true }).click();
    const barre = page.getByRole('toolbar', { name: 'Alignement et espacement des cellules du tableau' });
    assert.match(await barre.getByTestId('cible-alignement').textContent(), /^Ligne 1 · N° bail \/ dossier$/);
    await barre.getByRole('button', { name: 'Droite' }).click();
    const premiere = page.locator('.korvel-table-large tbody tr:not(.korvel-espaceur)').first().locator('td').nth(1);
    assert.equal(await premiere.evaluate((td) => td.style.textAlign), 'right');
    await page.getByRole('button', { name: 'Alignement (1)' }).waitFor();
    await page.getByRole('columnheader', { name: /Locataire/ }).getByRole('button').click();
    assert.equal(await barre.getByTestId('cible-alignement').textContent(), 'En-tête · Locataire / Acquéreur');
    await barre.getByRole('button', { name: 'Bas' }).click();
    await barre.getByRole('button', { name: 'Confort' }).click();
    const cellule = page.locator('.korvel-table-large tbody tr:not(.korvel-espaceur)').nth(2).locator('td').nth(3);
    // A column's layout reaches its cells through the table's style rules, not through each cell.
    assert.deepEqual(await cellule.evaluate((td) => [getComputedStyle(td).verticalAlign, getComputedStyle(td).padding]), ['bottom', '14px 16px']);
    await page.getByRole('button', { name: 'Alignement (2)' }).waitFor();
    await capture(page, 'module-alignement-1280x800');
    await barre.getByRole('button', { name: 'Réinitialiser' }).click();
    await page.getByRole('button', { name: 'Alignement', exact: true }).waitFor();
    await page.getByRole('button', { name: 'Alignement', exact: true }).click();
    await barre.waitFor({ state: 'detached' });

    // Blank form: the stored orientation of blank forms, until the list orientation is changed here.
    const telecharger = async (bouton) => {
      const attente = page.waitForEvent('download');
      await bouton.click();
      return (await attente).suggestedFilename();
    };
    const vierge = page.getByRole('button', { name: 'Fiche vierge' });
    assert.equal(await telecharger(vierge), 'fiche-vierge-module1-landscape.pdf');
    await message.getByText('Fichier « fiche-vierge-module1-landscape.pdf » téléchargé. (Paysage (A4 horizontal))').waitFor();
    await page.getByRole('radiogroup', { name: 'Orientation du document A4 (impression et PDF)' }).getByRole('radio', { name: 'Portrait' }).click();
    assert.equal(await telecharger(vierge), 'fiche-vierge-module1-portrait.pdf');

    // Export of the ticked rows that are listed.
    await page.getByRole('checkbox', { name: 'Sélectionner DOS-001' }).check();
    await page.getByRole('checkbox', { name: 'Sélectionner DOS-002' }).check();
    assert.match(await telecharger(page.getByRole('button', { name: 'Exporter PDF sélection' })), /^module1-portrait-\d+\.pdf$/);
    assert.deepEqual(erreurs, []);
  });

  it('logo : le type vient du contenu ; un WebP devient PNG, un GIF est refusé ; le PDF dessine le logo accepté', async () => {
    const { page, erreurs } = await demarrer();
    const dossier = page.getByRole('row', { name: /DOS-001/ });
    const ouvrir = (detail) => page.evaluate((d) => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: d })), detail);
    // Images drawn by the page itself, in the formats its encoder writes.
    const dessins = await page.evaluate(() => {
      const toile = document.createElement('canvas');
      toile.width = 64;
      toile.height = 32;
      const dessin = toile.getContext('2d');
      dessin.fillStyle = '#1d3f91';
      dessin.fillRect(0, 0, 64, 32);
      dessin.fillStyle = '#e8a808';
      dessin.fillRect(8, 8, 24, 16);
      return { jpeg: toile.toDataURL('image/jpeg'), webp: toile.toDataURL('image/webp') };
    });
    const octets = (dataUrl) => Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64');
    const GIF = Buffer.from('R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7', 'base64');
    const logoStocke = () =>
      page.evaluate(
        () =>
          new Promise((ok, ko) => {
            const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
            r.onsuccess = () => {
              const g = r.result.transaction('parametres').objectStore('parametres').get('structure');
              g.onsuccess = () => (r.result.close(), ok(g.result?.valeur?.logoDataUrl ?? ''));
              g.onerror = () => ko(g.error);
            };
          }),
      );
    /** The images of the record's PDF, as pdfimages lists them: [type, encoding]. */
    const imagesDuPdf = async () => {
      await ouvrir({ moduleId: 'module1' });
      await dossier.getByRole('button', { name: 'Ouvrir' }).click();
      const attente = page.waitForEvent('download');
      await page.getByRole('button', { name: 'Exporter PDF' }).click();
      const chemin = join(dossierPdf, `logo-${Date.now()}.pdf`);
      await (await attente).saveAs(chemin);
      const lignes = execFileSync('pdfimages', ['-list', chemin], { encoding: 'utf8', timeout: 20_000 }).trim().split('\n').slice(2);
      return lignes.map((l) => l.trim().split(/\s+/)).map((c) => [c[2], c[8]]);
    };
    const importer = async (fichier, message) => {
      await ouvrir({ ecran: 'parametres' });
      await page.locator('input[type=file]').first().setInputFiles(fichier);
      await page.locator('.korvel-parametres > .korvel-message').getByText(message).waitFor();
      await page.getByRole('button', { name: 'Fermer', exact: true }).click();
    };

    // A GIF called .png: refused, nothing stored.
    await importer({ name: 'logo.png', mimeType: 'image/png', buffer: GIF }, 'Impossible de charger ce fichier image.');
    assert.equal(await logoStocke(), '');
    assert.equal(await page.locator('.korvel-apercu-visuel').count(), 0);

    // A WebP: stored and previewed as the PNG the PDF draws.
    await importer({ name: 'logo.webp', mimeType: 'image/webp', buffer: octets(dessins.webp) }, 'Visuel importé et activé pour vos documents A4.');
    const png = await logoStocke();
    assert.match(png, /^data:image\/png;base64,iVBORw0KGgo/);
    assert.equal(await page.locator('.korvel-apercu-visuel').getAttribute('src'), png);
    assert.deepEqual((await imagesDuPdf()).filter(([type]) => type === 'image'), [['image', 'image']]);

    // A JPEG called .png: kept as the JPEG it is.
    await importer({ name: 'logo.png', mimeType: 'image/png', buffer: octets(dessins.jpeg) }, 'Visuel importé et activé pour vos documents A4.');
    assert.match(await logoStocke(), /^data:image\/jpeg;base64,\/9j\//);
    assert.deepEqual(await imagesDuPdf(), [['image', 'jpeg']]);
    assert.deepEqual(erreurs, []);
  });

  it('paramètres : orientation par défaut de chaque sorte de document', async () => {
    const { page, erreurs } = await demarrer();
    await page.getByRole('button', { name: 'Paramètres' }).click();
    const section = page.locator('#korvel-orientation');
    await section.getByRole('heading', { name: 'Orientation par défaut des impressions et exports PDF' }).waitFor();
    const rangee = section.getByRole('radiogroup', { name: /Fiches individuelles$/ });
    await rangee.getByRole('radio', { name: 'Paysage' }).click();
    await page.getByText('Orientation des fiches individuelles enregistrée : Paysage.').waitFor();
    assert.equal(await rangee.getByRole('radio', { name: 'Paysage' }).getAttribute('aria-checked'), 'true');
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('korvel-doc-orientation-v1')).fiche), 'landscape');
    await capture(section, 'parametres-orientation');
    await section.getByRole('button', { name: 'Rétablir les recommandations (Portrait / Paysage)' }).click();
    await page.getByText('Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).').waitFor();
    assert.equal(await page.evaluate(() => localStorage.getItem('korvel-doc-orientation-v1')), null);
    assert.equal(await rangee.getByRole('radio', { name: 'Portrait' }).getAttribute('aria-checked'), 'true');
    assert.deepEqual(erreurs, []);
  });

  it('téléphone : fiche « PDF interne » vers l’aperçu, entrées de la feuille d’actions', async () => {
    const { page, erreurs } = await demarrer();
    await page.setViewportSize({ width: 390, height: 844 });
    await page.getByRole('button', { name: 'Outils ▾' }).click();
    await page.getByRole('button', { name: 'Fiche vierge' }).waitFor();
    await capture(page, 'module-outils-390x844');
    await page.getByRole('button', { name: 'Outils ▴' }).click();
    await page.getByRole('button', { name: 'Actions pour DOS-001' }).click();
    const feuille = page.getByRole('dialog', { name: 'DOS-001' });
    await feuille.getByRole('button', { name: 'Imprimer A4' }).waitFor();
    await feuille.getByRole('button', { name: 'Consulter / PDF A4 interne' }).click();
    const apercu = page.getByRole('dialog', { name: 'Visualiseur PDF A4 : Dossier immo' });
    await apercu.waitFor();
    assert.equal(await apercu.getByTestId('apercu-page').textContent(), 'Page 1 / 1');
    await capture(apercu, 'apercu-a4-fiche-390x844');
    await apercu.getByRole('button', { name: 'Fermer' }).click();
    await page.getByRole('button', { name: 'Actions pour DOS-001' }).click();
    await feuille.getByRole('button', { name: 'Ouvrir la fiche détaillée' }).click();
    await page.getByRole('button', { name: 'PDF interne' }).click();
    await apercu.waitFor();
    assert.deepEqual(erreurs, []);
  });
});

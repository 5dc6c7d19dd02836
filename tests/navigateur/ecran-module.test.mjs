// The module screen and its form controls in headless Chromium, on a page that shows the screen
// on its own (tests/navigateur/banc-module), with a fresh database for every case.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { bancNavigateur, capture } from '../outils/banc-navigateur.mjs';
import { BUILD, RACINE, dossierCaptures } from '../outils/korvel.mjs';
import { servirPageVite } from '../outils/page-vite.mjs';

const NBSP = '\u00a0';
const NNBSP = '\u202f';

describe("écran d'un module", () => {
  const banc = bancNavigateur({ serveur: () => servirPageVite(join(RACINE, 'tests/navigateur/banc-module'), join(BUILD, 'banc-module')) });

  /** A page on a fresh database, the screen drawn; `avant` runs in the page before its own scripts. */
  async function ouvrir(parametres = '', taille = { width: 1280, height: 800 }, avant = undefined) {
    const { page, suivi } = await banc.ouvrirPage({ taille, chemin: `?${parametres}`, avant: avant && ((_, contexte) => contexte.addInitScript(avant)) });
    await page.waitForFunction(() => window.banc?.pret);
    await page.locator('.korvel-module').waitFor();
    await page.waitForFunction(() => !document.body.textContent.includes('Chargement des données locales...'));
    return { page, erreurs: suivi.erreurs };
  }

  const message = (page) => page.getByRole('status').locator('span');

  it('date : masque, contrôle progressif, contrôle en sortie', async () => {
    const { page, erreurs } = await ouvrir('module=module1');
    await page.getByRole('button', { name: 'Ajouter Dossier immo' }).click();
    const date = page.locator('#date_operation');
    const erreur = page.locator('.korvel-fchamp-date').first().locator('.korvel-fchamp-erreur');
    const cas = [
      ['3102202', '31/02/202', null],
      ['31022026', '31/02/2026', "La date 31/02/2026 n'existe pas dans le calendrier."],
      ['32', '32', 'Le jour doit être compris entre 01 et 31.'],
      ['1513', '15/13', 'Le mois doit être compris entre 01 et 12.'],
      ['2026-11-20', '20/11/2026', null, 'coller'],
      ['31/12/20269', '31/12/2026', null],
      ['15/06/1905', '15/06/1905', null],
    ];
    for (const [frappe, affiche, attendu, coller] of cas) {
      await date.fill('');
      if (coller) await date.fill(frappe);
      else await date.pressSequentially(frappe);
      assert.equal(await date.inputValue(), affiche, frappe);
      if (attendu) assert.equal(await erreur.textContent(), attendu, frappe);
      else assert.equal(await erreur.count(), 0, frappe);
    }
    await date.fill('');
    await page.locator('#f-nom_client').focus();
    assert.equal(await erreur.textContent(), 'La date est obligatoire (format JJ/MM/AAAA).');
    assert.equal(await date.getAttribute('aria-invalid'), 'true');
    // Double click selects the part under the caret.
    await date.fill('20/11/2026');
    await date.evaluate((e) => e.setSelectionRange(4, 4) || e.dispatchEvent(new MouseEvent('dblclick', { bubbles: true })));
    assert.deepEqual(await date.evaluate((e) => [e.selectionStart, e.selectionEnd]), [3, 5]);
    assert.deepEqual(erreurs, []);
  });

  it('calendrier : pas de dix ans, jour choisi, Aujourd’hui, fermetures', async () => {
    const { page } = await ouvrir('module=module1');
    await page.getByRole('button', { name: 'Ajouter Dossier immo' }).click();
    const date = page.locator('#date_operation');
    const bouton = page.getByRole('button', { name: 'Ouvrir le calendrier pour Date dossier' });
    const calendrier = page.getByRole('dialog', { name: 'Calendrier Date dossier' });
    const annee = calendrier.getByRole('combobox', { name: 'Année' });
    for (const [depart, pas, attendu] of [['15/03/2045', '+10a', '2050'], ['15/03/1925', '-10a', '1920'], ['15/03/2049', '+10a', '2050']]) {
      await date.fill(depart);
      await bouton.click();
      assert.equal(await calendrier.getByRole('combobox', { name: 'Mois' }).inputValue(), '2');
      await calendrier.getByRole('button', { name: pas, exact: true }).click();
      assert.equal(await annee.inputValue(), attendu, `${pas} sur ${depart}`);
      await bouton.click();
      assert.equal(await calendrier.count(), 0);
    }
    // A valid date before the year list still shows its own year.
    await date.fill('15/06/1905');
    await bouton.click();
    assert.equal(await annee.inputValue(), '1905');
    await calendrier.getByRole('button', { name: '-10a', exact: true }).click();
    assert.equal(await annee.inputValue(), '1920');
    await bouton.click();
    // February 2026 starts on a Sunday: six empty cells, then 28 days; the day of the value is marked.
    await date.fill('14/02/2026');
    await bouton.click();
    assert.deepEqual(await calendrier.locator('.korvel-calendrier-semaine').allTextContents(), ['Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di']);
    assert.equal(await calendrier.locator('.korvel-calendrier-vide').count(), 6);
    assert.equal(await calendrier.locator('.korvel-calendrier-jour').count(), 28);
    assert.equal(await calendrier.locator('.korvel-calendrier-choisi').textContent(), '14');
    assert.equal(await page.evaluate(() => window.banc.calendrier), true);
    await calendrier.getByRole('button', { name: '3', exact: true }).click();
    assert.equal(await date.inputValue(), '03/02/2026');
    assert.equal(await calendrier.count(), 0);
    assert.equal(await page.evaluate(() => window.banc.calendrier), false);
    // Escape, a press outside and the shell's back request each close it.
    for (const fermer of [
      () => page.keyboard.press('Escape'),
      () => page.mouse.click(5, 790),
      () => page.evaluate(() => window.dispatchEvent(new Event('korvel-back-cal'))),
      () => calendrier.getByRole('button', { name: 'Fermer' }).click(),
    ]) {
      await bouton.click();
      await calendrier.waitFor();
      await fermer();
      await calendrier.waitFor({ state: 'detached' });
    }
    await date.fill('01/01/2001');
    await bouton.click();
    await calendrier.getByRole('button', { name: "Aujourd'hui" }).click();
    const aujourdhui = await page.evaluate(() => new Date().toLocaleDateString('fr-FR'));
    assert.equal(await date.inputValue(), aujourdhui);
  });

  it('montants : chiffres bruts avec le focus, groupés sans ; calcul immédiat', async () => {
    const { page } = await ouvrir('module=module1');
    await page.getByRole('button', { name: 'Ajouter Dossier immo' }).click();
    const prix = page.locator('#f-prix_unitaire');
    assert.equal(await page.locator('label[for="f-prix_unitaire"]').textContent(), 'Loyer / Prix unit. (FCFA) *');
    await page.locator('#f-quantite').fill('3');
    await prix.click();
    await prix.pressSequentially('250000');
    assert.equal(await prix.inputValue(), '250000');
    assert.equal(await page.locator('#f-montant_total').inputValue(), `750${NBSP}000 FCFA`);
    await page.locator('#f-montant_verse').focus();
    assert.equal(await prix.inputValue(), `250${NNBSP}000`);
    await page.locator('#f-montant_verse').pressSequentially('12 abc 5');
    assert.equal(await page.locator('#f-montant_verse').inputValue(), '125');
  });

  it('disposition : 20/20/20/40 à 800 px, une ligne par champ à 700 px, paires sur téléphone', async () => {
    const { page } = await ouvrir('module=module1', { width: 800, height: 900 });
    await page.getByRole('button', { name: 'Ajouter Dossier immo' }).click();
    const boites = () =>
      page.locator('.korvel-boite-champ').evaluateAll((b) => b.map((e) => ({ haut: Math.round(e.getBoundingClientRect().top), largeur: e.getBoundingClientRect().width })));
    const conteneur = await page.locator('.korvel-formulaire-champs').evaluate((e) => e.getBoundingClientRect().width);
    const larges = await boites();
    assert.deepEqual(larges.slice(0, 4).map((b) => Math.round((b.largeur / conteneur) * 100)), [20, 20, 20, 40]);
    assert.equal(new Set(larges.slice(0, 4).map((b) => b.haut)).size, 1);
    assert.notEqual(larges[4].haut, larges[0].haut);
    await page.setViewportSize({ width: 700, height: 900 });
    const etroites = await boites();
    assert.equal(new Set(etroites.map((b) => b.haut)).size, etroites.length);
    await page.setViewportSize({ width: 390, height: 844 });
    const moities = await page.locator('.korvel-boite-champ[data-telephone="half"]').evaluateAll((b) => b.map((e) => e.querySelector('input, select, textarea').id));
    assert.deepEqual(moities, ['f-bien_concerne', 'f-quantite', 'f-mode_paiement', 'f-statut']);
    assert.equal(await page.locator('.korvel-fchamp-indice').first().isVisible(), false);
  });

  it('sélection : tout sélectionner, recherche réduite, suppression de toute la sélection refusée en entier', async () => {
    const { page } = await ouvrir('module=module1&exemples=1');
    await page.getByRole('checkbox', { name: 'Tout sélectionner' }).check();
    await page.getByRole('searchbox', { name: /^Rechercher dans / }).fill('emeraude');
    assert.equal(await page.locator('tbody tr:not(.korvel-espaceur)').count(), 1);
    assert.equal(await page.locator('.korvel-module-compte').textContent(), '1 élément (exemples)');
    await page.getByRole('button', { name: 'Supprimer (3)' }).click();
    const dialogue = page.getByRole('dialog', { name: 'Confirmer la suppression' });
    assert.match(await dialogue.textContent(), /Voulez-vous supprimer définitivement 3 élément\(s\) sélectionné\(s\) \? Cette opération est enregistrée dans le journal d'audit SHA-256\./);
    await dialogue.getByRole('button', { name: 'Confirmer la suppression' }).click();
    // An example lease refers to one of the three rental files: the whole selection stays.
    assert.match(await message(page).textContent(), /^Suppression impossible : cette fiche est utilisée par le bail actif « .+ »\.$/);
    assert.equal(await page.evaluate(async () => (await window.banc.lire('transactions_immo')).length), 3);
  });

  it('filtre et recherche sans résultat : « Effacer les filtres » rétablit la liste', async () => {
    const { page } = await ouvrir('module=module5&exemples=1');
    await page.getByRole('combobox', { name: 'Filtrer par statut' }).selectOption('Validée');
    assert.equal(await page.locator('tbody tr:not(.korvel-espaceur)').count(), 2);
    await page.getByRole('searchbox').fill('introuvable');
    await page.getByText('Aucun résultat ne correspond à votre recherche ou à vos filtres.').waitFor();
    await page.getByRole('button', { name: 'Effacer les filtres' }).click();
    assert.equal(await page.locator('tbody tr:not(.korvel-espaceur)').count(), 3);
    assert.equal(await page.getByRole('combobox', { name: 'Filtrer par statut' }).inputValue(), 'TOUS');
  });

  it('magasin illisible : la raison est dite, pas une liste vide, et « Réessayer » relit', async () => {
    // Once the page is ready, the disk refuses the module store's reads until the test says so.
    const { page } = await ouvrir('module=module1&exemples=1', undefined, () => {
      const lire = IDBObjectStore.prototype.getAll;
      window.panneLecture = true;
      IDBObjectStore.prototype.getAll = function (...args) {
        if (window.panneLecture && window.banc?.pret && this.name === 'transactions_immo') throw new DOMException('Le disque ne répond pas.', 'UnknownError');
        return lire.apply(this, args);
      };
    });
    const alerte = page.getByRole('alert');
    assert.equal(await alerte.locator('p').textContent(), 'Lecture des données locales impossible : Le disque ne répond pas.');
    assert.equal(await page.getByText(/^Aucun élément enregistré/).count(), 0);
    assert.equal(await page.locator('tbody tr').count(), 0);
    await capture(page, 'module-lecture-impossible');
    await page.evaluate(() => (window.panneLecture = false));
    await alerte.getByRole('button', { name: 'Réessayer' }).click();
    await page.locator('tbody tr:not(.korvel-espaceur)').first().waitFor();
    assert.equal(await alerte.count(), 0);
    assert.equal(await page.locator('tbody tr:not(.korvel-espaceur)').count(), 3);
  });

  it('brouillon : rétabli après « + », code neuf seulement s’il avait été vidé', async () => {
    const { page } = await ouvrir('module=module1');
    const plus = page.getByRole('button', { name: 'Ajouter Dossier immo' });
    await plus.click();
    const code = await page.locator('#f-numero_dossier').inputValue();
    await page.locator('#f-nom_client').fill('Awa Mabiala');
    await page.getByRole('button', { name: 'Annuler' }).click();
    const dialogue = page.getByRole('dialog', { name: 'Modifications non enregistrées' });
    assert.equal(await page.evaluate(() => window.banc.sale), true);
    await dialogue.getByRole('button', { name: 'Abandonner' }).click();
    await plus.click();
    assert.equal(await page.locator('#f-nom_client').inputValue(), 'Awa Mabiala');
    assert.equal(await page.locator('#f-numero_dossier').inputValue(), code);
    await page.locator('#f-numero_dossier').fill('');
    await page.getByRole('button', { name: 'Retour à la liste' }).click();
    await dialogue.getByRole('button', { name: 'Abandonner' }).click();
    await page.waitForTimeout(5);
    await plus.click();
    assert.match(await page.locator('#f-numero_dossier').inputValue(), /^DOS-\d{4}-\d{4}$/);
    assert.equal(await page.locator('#f-nom_client').inputValue(), 'Awa Mabiala');
    const brouillon = await page.evaluate(() => JSON.parse(localStorage.getItem('korvel-draft-module1-op')));
    assert.equal(brouillon.nom_client, 'Awa Mabiala');
    // A corrupt draft is ignored.
    await page.evaluate(() => localStorage.setItem('korvel-draft-module1-op', '{corrompu'));
    await page.getByRole('button', { name: 'Retour à la liste' }).click();
    await plus.click();
    assert.equal(await page.locator('#f-nom_client').inputValue(), '');
  });

  it('un exemple modifié perd son badge et la mention « (exemples) »', async () => {
    const { page } = await ouvrir('module=module4&exemples=1');
    assert.equal(await page.locator('.korvel-badge-exemple').count(), 3);
    await page.getByRole('button', { name: 'Modifier' }).first().click();
    assert.equal(await page.getByRole('heading', { level: 2 }).first().textContent(), 'Modifier — Fiche contact');
    await page.locator('#f-ville_quartier').fill('Poto-Poto, Brazzaville');
    await page.getByRole('button', { name: 'Mettre à jour' }).click();
    assert.equal(await message(page).textContent(), 'Modifications enregistrées.');
    assert.equal(await page.locator('.korvel-badge-exemple').count(), 2);
    assert.equal(await page.locator('.korvel-module-compte').textContent(), '3 éléments');
    assert.equal(await page.evaluate(() => window.banc.donneesModifiees), 1);
  });

  it('un lecteur ne voit aucune commande d’écriture', async () => {
    const { page } = await ouvrir('module=module1&exemples=1&role=lecteur');
    assert.equal(await page.locator('.korvel-module-compte').textContent(), '3 éléments (exemples) · Lecture seule');
    for (const nom of [/^Ajouter/, 'Modifier', 'Supprimer', 'Importer CSV']) assert.equal(await page.getByRole('button', { name: nom }).count(), 0, String(nom));
    await page.getByRole('button', { name: 'Ouvrir' }).first().click();
    assert.equal(await page.getByRole('button', { name: /Modifier|Supprimer/ }).count(), 0);
    assert.match(await page.getByRole('heading', { level: 2 }).textContent(), /^Fiche Dossier immo — IMM-/);
  });

  it('téléphone : colonnes courtes, ligne des totaux, feuille d’actions', async () => {
    const { page } = await ouvrir('module=module1&exemples=1', { width: 390, height: 844 });
    assert.deepEqual(await page.locator('thead th button').allTextContents(), ['Réf.', 'Date ▼', 'Total dossier']);
    assert.deepEqual(await page.locator('tfoot td').allTextContents(), ['', 'Total (3)', '', `7${NBSP}050${NBSP}000 FCFA`, '']);
    await page.getByRole('button', { name: 'Actions pour IMM-LOC-002' }).click();
    const feuille = page.getByRole('dialog', { name: 'IMM-LOC-002' });
    await feuille.getByRole('button', { name: 'Supprimer' }).click();
    assert.match(await page.getByRole('dialog', { name: 'Confirmer la suppression' }).textContent(), /définitivement IMM-LOC-002 \?/);
    await page.getByRole('button', { name: 'Annuler' }).click();
    await page.locator('tbody td', { hasText: 'IMM-LOC-001' }).click();
    assert.equal(await page.getByText('Fiche · Dossier immo').count(), 1);
  });

  it('infobulle : le texte entier de la cellule sous le pointeur, qui suit l’enregistrement affiché', async () => {
    const { page } = await ouvrir('module=module1&exemples=1');
    const titres = () => page.locator('tbody td[title]').evaluateAll((t) => t.map((c) => [c.textContent, c.title]));
    const premiere = page.locator('tbody tr:not(.korvel-espaceur)').first().locator('td').nth(1);
    assert.deepEqual(await titres(), []);
    await premiere.hover();
    const texte = await premiere.textContent();
    assert.deepEqual(await titres(), [[texte, texte.replace(/^EXEMPLE/, '')]]);
    // The pointer rests while the search puts another record in the same cell.
    await page.getByRole('searchbox', { name: /^Rechercher dans / }).fill('IMM-VNT');
    await page.waitForFunction(() => document.querySelector('tbody td[title]')?.title === 'IMM-VNT-003');
    // The actions cell has no tooltip; the cell left behind loses its own.
    await page.locator('tbody td.korvel-col-actions').first().hover();
    assert.deepEqual(await titres(), []);
  });

  it('module5 : un montant négatif est refusé sous le champ et rien n’est stocké', async () => {
    const { page } = await ouvrir('module=module5');
    await page.getByRole('button', { name: 'Ajouter Opération caisse' }).click();
    await page.locator('#f-libelle_operation').fill('Frais de visite');
    await page.locator('#f-montant').fill('-100');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    assert.equal(await page.locator('#f-montant ~ .korvel-fchamp-erreur').textContent(), 'Le champ « Montant » ne peut pas être négatif.');
    assert.equal(await page.evaluate(async () => (await window.banc.lire('caisse_immo')).length), 0);
    await page.locator('#f-montant').fill('100');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    assert.equal(await message(page).textContent(), 'Enregistrement créé avec succès.');
    assert.equal(await page.evaluate(async () => (await window.banc.lire('caisse_immo'))[0].montant), 100);
  });

  it('appareil secondaire : la modification part comme mutation, le refus reste affiché', async () => {
    const { page } = await ouvrir('module=module1&secondaire=1');
    await page.getByRole('button', { name: 'Créer le premier élément' }).click();
    for (const [id, v] of [['f-nom_client', 'Awa'], ['f-bien_concerne', 'Villa'], ['f-quantite', '2'], ['f-prix_unitaire', '1000'], ['f-montant_verse', '0']]) await page.locator(`#${id}`).fill(v);
    await page.evaluate(() => (window.banc.reponse = { ok: false, message: 'Action refusée pour votre rôle.' }));
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    assert.equal(await message(page).textContent(), 'Action refusée pour votre rôle.');
    const mutation = await page.evaluate(() => window.banc.mutations[0]);
    assert.equal(mutation.type, 'upsert');
    // The change only: the principal device's server sets the version and the dates.
    assert.equal(mutation.record.version_enregistrement, undefined);
    assert.match(mutation.record.op_uuid, /^[0-9a-f-]{36}$/);
    assert.equal(mutation.record.montant_total, 2000);
    assert.equal(await page.locator('#f-nom_client').inputValue(), 'Awa');
    await page.evaluate(() => (window.banc.reponse = { ok: true, horsLigne: true }));
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    assert.equal(await message(page).textContent(), 'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.');
  });

  it('retour du shell : ferme d’abord le dialogue, puis quitte le formulaire', async () => {
    const { page } = await ouvrir('module=module1');
    const retour = () => page.evaluate(() => !window.dispatchEvent(new Event('korvel-back-module', { cancelable: true })));
    assert.equal(await retour(), false);
    await page.getByRole('button', { name: 'Ajouter Dossier immo' }).click();
    await page.locator('#f-nom_client').fill('x');
    assert.equal(await retour(), true);
    await page.getByRole('dialog', { name: 'Modifications non enregistrées' }).waitFor();
    assert.equal(await retour(), true);
    assert.equal(await page.getByRole('dialog').count(), 0);
    assert.equal(await page.evaluate(() => window.banc.vues.at(-1)), 'formulaire');
  });

  it('formation : enregistrements isolés, brouillon à part', async () => {
    const { page } = await ouvrir('module=module1&exemples=1');
    await page.getByRole('button', { name: 'Ajouter Dossier immo' }).click();
    await page.getByRole('button', { name: "S'entraîner sur ce formulaire" }).click();
    await page.getByTestId('bandeau-formation').waitFor();
    assert.equal(await page.getByText('Aucun élément enregistré dans', { exact: false }).count(), 1);
    await page.getByRole('button', { name: 'Créer le premier élément' }).click();
    assert.equal(await page.getByRole('button', { name: "S'entraîner sur ce formulaire" }).count(), 0);
    await page.locator('#f-nom_client').fill('Stagiaire');
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('korvel-draft-module1-form')).nom_client), 'Stagiaire');
    assert.equal(await page.evaluate(() => localStorage.getItem('korvel-draft-module1-op')), null);
    for (const [id, v] of [['f-bien_concerne', 'Villa'], ['f-quantite', '1'], ['f-prix_unitaire', '5'], ['f-montant_verse', '5']]) await page.locator(`#${id}`).fill(v);
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    assert.equal(await page.locator('.korvel-module-compte').textContent(), '1 élément');
    const stockes = await page.evaluate(async () => (await window.banc.lire('transactions_immo')).map((e) => e.est_formation).sort());
    assert.deepEqual(stockes, [false, false, false, true]);
  });

  it('valeurs inattendues : affichées sans erreur dans la liste, la fiche et le formulaire', async () => {
    const { page, erreurs } = await ouvrir('module=module1&bizarres=1');
    assert.equal(await page.locator('.korvel-module-compte').textContent(), '3 éléments');
    for (const id of ['b1', 'b2', 'b3']) {
      await page.locator('tbody tr:not(.korvel-espaceur)').nth(['b1', 'b2', 'b3'].indexOf(id)).getByRole('button', { name: 'Ouvrir' }).click();
      await page.getByRole('heading', { level: 2 }).waitFor();
      await page.getByRole('button', { name: 'Modifier' }).click();
      await page.getByRole('button', { name: 'Mettre à jour' }).waitFor();
      await page.getByRole('button', { name: 'Retour à la liste' }).click();
    }
    assert.equal(await page.locator('#f-prix_unitaire').count(), 0);
    assert.deepEqual(erreurs, []);
  });

  it('double-clic sur un en-tête : mode alignement sur toute la cellule, hauteur d’en-tête fixe', async () => {
    // At this width the sorted date header wraps onto three lines, the others onto two at most.
    const { page, erreurs } = await ouvrir('module=module1&exemples=1', { width: 1024, height: 800 });
    const barre = page.getByRole('toolbar', { name: 'Alignement et espacement des cellules du tableau' });
    const cible = barre.getByTestId('cible-alignement');
    const alignement = page.getByRole('button', { name: 'Alignement', exact: true });
    const hauteurEntete = () => page.locator('.korvel-table-large thead tr').evaluate((tr) => tr.getBoundingClientRect().height);
    const hauteur = await hauteurEntete();
    const operation = page.getByRole('columnheader', { name: /^Opération/ });
    await operation.dblclick();
    assert.equal(await cible.textContent(), 'En-tête · Opération');
    assert.equal(await alignement.getAttribute('aria-pressed'), 'true');
    // The first click sorted once; the header kept its height.
    assert.equal(await operation.getAttribute('aria-sort'), 'ascending');
    assert.equal(await hauteurEntete(), hauteur);
    await alignement.click();
    await barre.waitFor({ state: 'detached' });
    // The cell's padding, away from its label, takes the double click too.
    const total = page.getByRole('columnheader', { name: /^Total dossier/ });
    await total.dblclick({ position: { x: 3, y: 3 } });
    assert.equal(await cible.textContent(), 'En-tête · Total dossier');
    // The double click selects the column, not the word nearest the pointer.
    const texteChoisi = () => page.evaluate(() => getSelection().toString());
    assert.equal(await texteChoisi(), '');
    assert.equal(await hauteurEntete(), hauteur);
    await alignement.click();
    await barre.waitFor({ state: 'detached' });
    // A body cell, double-clicked on its text: its row and column, and no word selected.
    await page.locator('.korvel-table-large tbody tr:not(.korvel-espaceur)').nth(1).locator('td').nth(3).dblclick({ position: { x: 20, y: 22 } });
    assert.equal(await cible.textContent(), 'Ligne 2 · Locataire / Acquéreur');
    assert.equal(await texteChoisi(), '');
    assert.deepEqual(erreurs, []);
  });

  it('20 000 dossiers : peu de lignes dessinées, tri, tout sélectionner, défilement', async () => {
    const { page, erreurs } = await ouvrir('module=module1&dossiers=20000');
    assert.equal(await page.locator('.korvel-module-compte').textContent(), '20000 éléments');
    const lignes = () => page.locator('tbody tr:not(.korvel-espaceur)').count();
    assert.ok((await lignes()) < 60);
    await page.getByRole('checkbox', { name: 'Tout sélectionner' }).check();
    await page.getByRole('button', { name: 'Supprimer (20000)' }).waitFor();
    await page.getByRole('button', { name: /^N° bail \/ dossier/ }).click();
    assert.equal(await page.locator('tbody tr:not(.korvel-espaceur) td:nth-child(2)').first().textContent(), 'DOS-2026-00000');
    // A jump to row 1000: the rows on the screen come first, then the margin rows above and below it.
    await page.evaluate(() => window.scrollBy(0, document.querySelector('tbody').getBoundingClientRect().top + 1000 * 44));
    await page.waitForFunction(() => {
      const rangs = [...document.querySelectorAll('tbody tr[aria-rowindex]')].map((l) => Number(l.getAttribute('aria-rowindex')) - 2);
      return rangs[0] <= 988 && rangs.at(-1) >= 1030 && rangs.length === rangs.at(-1) - rangs[0] + 1;
    });
    // The drawn rows are where the whole list would put them: row 1000 at the top of the screen.
    assert.equal(await page.evaluate(() => Math.round(document.querySelector('tbody tr[aria-rowindex="1002"]').getBoundingClientRect().top)), 0);
    await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
    await page.waitForFunction(() => document.querySelector('tbody tr:not(.korvel-espaceur):last-of-type td:nth-child(2)')?.textContent === 'DOS-2026-19999');
    assert.ok((await lignes()) < 60);
    await page.getByRole('checkbox', { name: 'Tout sélectionner' }).uncheck();
    assert.equal(await page.getByRole('button', { name: /^Supprimer/ }).count(), 0);
    // The keyboard walks past the rows drawn at first: each row has its check box, "Ouvrir" and "Modifier".
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.getByRole('checkbox', { name: 'Sélectionner DOS-2026-00000' }).focus();
    for (let i = 0; i < 3 * 80; i++) await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.closest('tr')?.getAttribute('aria-rowindex')), '82');
    await page.keyboard.press('Space');
    await page.getByRole('button', { name: 'Supprimer (1)' }).waitFor();
    assert.equal(await page.getByRole('checkbox', { name: 'Sélectionner DOS-2026-00080' }).isChecked(), true);
    // Rows lend their elements to the rows that scroll in: a focus whose record scrolled away is
    // dropped, never handed to the record now drawn in its place.
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.getByRole('checkbox', { name: 'Sélectionner DOS-2026-00002' }).focus();
    await page.evaluate(() => window.scrollBy(0, 5000 * 44));
    await page.waitForFunction(() => Number(document.querySelector('tbody tr[aria-rowindex]')?.getAttribute('aria-rowindex')) > 4000);
    await page.keyboard.press('Space');
    assert.equal(await page.evaluate(() => document.activeElement?.closest('tbody') ?? null), null);
    await page.getByRole('button', { name: 'Supprimer (1)' }).waitFor();
    assert.deepEqual(erreurs, []);
  });

  it('captures : liste, formulaire avec calendrier, fiche, deux tailles, deux thèmes', async () => {
    for (const theme of ['clair', 'sombre']) {
      for (const [largeur, hauteur] of [[390, 844], [1280, 800]]) {
        const { page } = await ouvrir(`module=module1&exemples=1&theme=${theme}`, { width: largeur, height: hauteur });
        const nom = (vue) => join(dossierCaptures(), `module-${vue}-${largeur}x${hauteur}-${theme}.png`);
        await page.screenshot({ path: nom('liste') });
        await page.getByRole('button', { name: 'Ajouter Dossier immo' }).click();
        await page.getByRole('button', { name: 'Ouvrir le calendrier pour Date dossier' }).click();
        await page.screenshot({ path: nom('formulaire') });
        await page.keyboard.press('Escape');
        await page.getByRole('button', { name: largeur < 640 ? 'Retour' : 'Retour à la liste' }).first().click();
        if (largeur < 640) await page.locator('tbody td', { hasText: 'IMM-LOC-001' }).click();
        else await page.getByRole('button', { name: 'Ouvrir' }).first().click();
        await page.screenshot({ path: nom('fiche'), fullPage: true });
      }
    }
  });
});

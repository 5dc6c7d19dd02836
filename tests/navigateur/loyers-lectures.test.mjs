// The rent screen's read views in the application, on 10/02/2027 (the page's clock is fixed): three
// leases and their payments written into the page's IndexedDB, then the dashboard's rent cards, the
// Échéancier of February and of January through the month picker, the filters, the Impayés by owner
// and age; screenshots at 1280 × 800 and 390 × 844 in both themes, and axe on each.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { violationsGraves } from '../outils/axe.mjs';
import { bancNavigateur, capture, creerProprietaire, ecrireTables, TAILLES } from '../outils/banc-navigateur.mjs';

const LE = new Date('2027-02-10T10:00:00');

const meta = (id, table) => ({
  id,
  op_uuid: `op-${table}-${id}`,
  version_enregistrement: 1,
  cree_le: '2026-11-01T08:00:00.000Z',
  modifie_le: '2026-11-01T08:00:00.000Z',
  est_exemple: false,
  est_formation: false,
});
const client = (id, nom_complet) => ({ ...meta(id, 'c'), nom_complet, code_contact: id.toUpperCase() });
const bien = (id, designation) => ({ ...meta(id, 'b'), designation, code_bien: id.toUpperCase() });
const bail = (id, champs) => ({
  ...meta(id, 'bail'),
  type_bail: 'Habitation',
  frequence: 'Mensuel',
  jour_echeance: 5,
  charges: 0,
  revisions: [],
  mois_caution: 2,
  mois_avance: 0,
  taux_honoraires: 10,
  etat: 'Actif',
  ...champs,
});
const paiement = (id, bailId, date_paiement, montant, etat = 'Validé') => ({
  ...meta(id, 'enc'),
  bail: bailId,
  date_paiement,
  montant,
  nature: 'Loyer et charges',
  mode: 'MTN Mobile Money',
  reference_operateur: `MP${id}`,
  etat,
});

// Seen on 10/02/2027 (grace 5 days):
// - Awa, Zoé's flat, 250 000 from 01/12/2026: 500 000 at signing and 100 000 on 08/02 → February
//   "Partiel", 150 000 left (0–30 days).
// - Béma, Albert's villa, 150 000 from 01/11/2026, nothing paid → 600 000 owed, 150 000 per bucket;
//   February "Impayé" (5 days), January "En retard".
// - Awa, Albert's studio, 80 000 due on the 1st from 01/01/2027 to 31/03/2027, paid each month →
//   "Payé"; a payment still "À vérifier" counts nowhere. It ends within 60 days.
const TABLES = {
  clients_immo: [client('awa', 'Awa Mabiala'), client('bema', 'Béma Ngoma'), client('zoe', 'Zoé Okemba'), client('albert', 'Albert Massamba')],
  portefeuille_biens: [bien('f3', 'Appartement F3 Poto-Poto'), bien('villa', 'Villa Bacongo'), bien('studio', 'Studio Moungali')],
  baux: [
    bail('L1', { locataire: 'awa', proprietaire: 'zoe', bien: 'f3', date_debut: '01/12/2026', loyer: 250000 }),
    bail('L2', { locataire: 'bema', proprietaire: 'albert', bien: 'villa', date_debut: '01/11/2026', loyer: 150000 }),
    bail('L3', { locataire: 'awa', proprietaire: 'albert', bien: 'studio', date_debut: '01/01/2027', date_fin: '31/03/2027', jour_echeance: 1, loyer: 80000 }),
  ],
  encaissements: [
    paiement('E1', 'L1', '01/12/2026', 500000),
    paiement('E2', 'L1', '08/02/2027', 100000),
    paiement('E3', 'L3', '01/01/2027', 80000),
    paiement('E4', 'L3', '02/02/2027', 80000),
    paiement('E5', 'L2', '09/02/2027', 150000, 'À vérifier'),
  ],
};

const banc = bancNavigateur();

/** A new owner on 10/02/2027 with the leases above, back on the dashboard after a reload. */
async function demarrer({ taille = TAILLES.bureau, theme } = {}) {
  const ouverte = await banc.ouvrirPage({ taille, theme, avant: (page) => page.clock.setFixedTime(LE) });
  const { page } = ouverte;
  await creerProprietaire(page);
  await ecrireTables(page, TABLES);
  await page.reload();
  await page.getByRole('heading', { name: 'Tableau de bord — Agence Soleil' }).waitFor();
  return ouverte;
}

const texte = (locator) => locator.evaluate((e) => e.innerText.replace(/\s+/g, ' ').trim());
const lignes = (page) => page.locator('.korvel-loyers-table tbody tr').evaluateAll((rs) => rs.map((r) => r.innerText.replace(/\s+/g, ' ').trim()));

async function ouvrirLoyers(page) {
  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: /Loyers/ }).click();
  await page.getByRole('heading', { name: 'Échéancier du mois' }).waitFor();
}

async function sansViolation(page, ou) {
  assert.deepEqual(await violationsGraves(page), [], ou);
}

/** No element wider than the page: a phone never scrolls sideways. */
async function sansDebordement(page, ou) {
  const { large, page: largeur } = await page.evaluate(() => ({ large: document.documentElement.scrollWidth, page: window.innerWidth }));
  assert.ok(large <= largeur, `${ou} : ${large} px de large pour ${largeur} px`);
}

describe('loyers : échéancier, impayés et tableau de bord', () => {
  it('montre les cartes, le mois, ses filtres et les impayés par propriétaire', async () => {
    const { page, erreurs } = await demarrer();
    const cartes = page.getByRole('region', { name: 'Loyers — Février 2027' });
    await cartes.waitFor();
    assert.equal(
      await texte(cartes),
      'Loyers — Février 2027 Encaissé ce mois 180 000 FCFA Dû ce mois : 480 000 FCFA Taux de recouvrement 38 % Encaissé ÷ dû ce mois ' +
        'Impayés 750 000 FCFA 0–30 jours 300 000 FCFA 31–60 jours 150 000 FCFA 61–90 jours 150 000 FCFA Plus de 90 jours 150 000 FCFA ' +
        'Baux se terminant sous 60 jours 1 Awa Mabiala — 31/03/2027',
    );
    // The dashboard's own figures stay as they were: the module counts hold the clients and properties written.
    assert.match(await page.locator('main').innerText(), /Total enregistrements\s*7/);
    await cartes.getByRole('button', { name: /Impayés/ }).click();
    await page.getByRole('heading', { name: 'Échéancier du mois' }).waitFor();
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Accueil' }).click();
    await ouvrirLoyers(page);

    assert.equal(await page.getByLabel('Mois', { exact: true }).inputValue(), '2027-02');
    assert.deepEqual(await lignes(page), [
      'Awa Mabiala Studio Moungali 01/02/2027 80 000 FCFA 80 000 FCFA 0 FCFA Payé Encaisser',
      'Awa Mabiala Appartement F3 Poto-Poto 05/02/2027 250 000 FCFA 100 000 FCFA 150 000 FCFA Partiel Encaisser',
      'Béma Ngoma Villa Bacongo 05/02/2027 150 000 FCFA 0 FCFA 150 000 FCFA Impayé Encaisser',
    ]);
    const totaux = page.getByLabel('Totaux du mois');
    assert.equal(await texte(totaux), 'Échéances 3 Dû 480 000 FCFA Payé 180 000 FCFA Reste 300 000 FCFA');

    await page.getByRole('button', { name: 'Mois précédent' }).click();
    assert.equal(await page.getByLabel('Mois', { exact: true }).inputValue(), '2027-01');
    assert.equal(await texte(totaux), 'Échéances 3 Dû 480 000 FCFA Payé 330 000 FCFA Reste 150 000 FCFA');
    assert.match((await lignes(page))[2], /^Béma Ngoma .* 150 000 FCFA En retard Encaisser$/);
    await page.getByLabel('Mois', { exact: true }).fill('2027-03');
    assert.equal(await texte(totaux), 'Échéances 3 Dû 480 000 FCFA Payé 0 FCFA Reste 480 000 FCFA');
    assert.deepEqual((await lignes(page)).map((l) => l.split(' FCFA ').at(-1)), ['À venir Encaisser', 'À venir Encaisser', 'À venir Encaisser']);
    await page.getByRole('button', { name: 'Mois suivant' }).click();
    assert.equal(await page.getByLabel('Mois', { exact: true }).inputValue(), '2027-04');
    // The studio's lease ends on 31/03: April calls two leases.
    assert.equal((await lignes(page)).length, 2);

    await page.getByLabel('Mois', { exact: true }).fill('2027-02');
    await page.getByLabel('Propriétaire', { exact: true }).selectOption({ label: 'Albert Massamba' });
    assert.equal(await texte(totaux), 'Échéances 2 Dû 230 000 FCFA Payé 80 000 FCFA Reste 150 000 FCFA');
    await page.getByLabel('État', { exact: true }).selectOption('Payé');
    assert.deepEqual(await lignes(page), ['Awa Mabiala Studio Moungali 01/02/2027 80 000 FCFA 80 000 FCFA 0 FCFA Payé Encaisser']);
    await page.getByLabel('État', { exact: true }).selectOption('En retard');
    await page.getByText('Aucune échéance ce mois-ci pour ces critères.').waitFor();

    await page.getByRole('tab', { name: 'Impayés' }).click();
    const agence = page.getByLabel("Impayés de l'agence par ancienneté");
    assert.equal(await texte(agence), '0–30 jours 300 000 FCFA 31–60 jours 150 000 FCFA 61–90 jours 150 000 FCFA Plus de 90 jours 150 000 FCFA Total agence 750 000 FCFA');
    assert.deepEqual(await lignes(page), [
      'Propriétaire : Albert Massamba 150 000 FCFA 150 000 FCFA 150 000 FCFA 150 000 FCFA 600 000 FCFA',
      'Béma Ngoma 150 000 FCFA 150 000 FCFA 150 000 FCFA 150 000 FCFA 600 000 FCFA',
      'Propriétaire : Zoé Okemba 150 000 FCFA — — — 150 000 FCFA',
      'Awa Mabiala 150 000 FCFA — — — 150 000 FCFA',
    ]);
    await page.getByLabel('Propriétaire', { exact: true }).selectOption({ label: 'Zoé Okemba' });
    assert.equal(await texte(page.getByLabel('Impayés du propriétaire par ancienneté')), '0–30 jours 150 000 FCFA 31–60 jours 0 FCFA 61–90 jours 0 FCFA Plus de 90 jours 0 FCFA Total 150 000 FCFA');
    assert.equal((await lignes(page)).length, 2);
    // A tenant's name opens their lease's page.
    await page.getByRole('button', { name: 'Awa Mabiala', exact: true }).click();
    await page.getByRole('heading', { name: 'Impayés par ancienneté' }).waitFor({ state: 'detached' });
    assert.deepEqual(erreurs, []);
  });

  it('« Encaisser » sur une ligne ouvre le formulaire de paiement', async () => {
    const { page } = await demarrer();
    await ouvrirLoyers(page);
    await page.getByRole('button', { name: 'Encaisser — Béma Ngoma' }).click();
    await page.getByRole('heading', { name: 'Échéancier du mois' }).waitFor({ state: 'detached' });
  });

  for (const theme of ['clair', 'sombre']) {
    for (const [nom, taille] of Object.entries(TAILLES)) {
      it(`captures ${nom} ${theme} : tableau de bord, échéancier, impayés, sans violation grave`, async () => {
        const { page, erreurs } = await demarrer({ taille, theme });
        const suffixe = `${taille.width}x${taille.height}-${theme}`;
        await page.getByRole('region', { name: 'Loyers — Février 2027' }).waitFor();
        await capture(page, `loyers-tableau-de-bord-${suffixe}`, { fullPage: true });
        await sansViolation(page, `tableau de bord ${suffixe}`);
        await sansDebordement(page, `tableau de bord ${suffixe}`);
        await page.getByRole('region', { name: 'Loyers — Février 2027' }).getByRole('button', { name: /Encaissé ce mois/ }).click();
        await page.getByRole('heading', { name: 'Échéancier du mois' }).waitFor();
        if (nom === 'telephone') assert.equal(await page.locator('.korvel-loyers-carte').count(), 3);
        await capture(page, `loyers-echeancier-${suffixe}`, { fullPage: true });
        await sansViolation(page, `échéancier ${suffixe}`);
        await sansDebordement(page, `échéancier ${suffixe}`);
        await page.getByRole('tab', { name: 'Impayés' }).click();
        await page.getByRole('heading', { name: 'Impayés par ancienneté' }).waitFor();
        await capture(page, `loyers-impayes-${suffixe}`, { fullPage: true });
        await sansViolation(page, `impayés ${suffixe}`);
        await sansDebordement(page, `impayés ${suffixe}`);
        assert.deepEqual(erreurs, []);
      });
    }
  }
});

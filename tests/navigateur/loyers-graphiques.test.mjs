// The dashboard's rent charts on 10/02/2027 (the page's clock is fixed): four properties, three
// leases, their payments and deposits, and a deposit returned less a withholding, written into the
// page's IndexedDB. Each chart is drawn, and its "Voir les chiffres" table holds the figures worked
// out by hand below; screenshots at 1280 × 800 and 390 × 844 in both themes, axe on each.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { violationsGraves } from '../outils/axe.mjs';
import { bancNavigateur, capture, creerProprietaire, ecrireTables, TAILLES } from '../outils/banc-navigateur.mjs';

const LE = new Date('2027-02-10T10:00:00');

const fiche = (table, id, champs) => ({
  id,
  op_uuid: `op-${table}-${id}`,
  version_enregistrement: 1,
  cree_le: '2026-11-01T08:00:00.000Z',
  modifie_le: '2026-11-01T08:00:00.000Z',
  est_exemple: false,
  est_formation: false,
  ...champs,
});
const bail = (id, champs) =>
  fiche('baux', id, { type_bail: 'Habitation', frequence: 'Mensuel', jour_echeance: 5, charges: 0, revisions: [], mois_caution: 1, mois_avance: 0, taux_honoraires: 10, etat: 'Actif', ...champs });
const paiement = (id, bailId, date_paiement, montant, nature = 'Loyer et charges') =>
  fiche('encaissements', id, { bail: bailId, date_paiement, montant, nature, mode: 'Espèces', etat: 'Validé' });
const operation = (id, sorte, montant, champs) =>
  fiche('operations_proprietaires', id, { proprietaire: 'albert', bail: 'L3', date: '05/02/2027', sorte, montant, mode: 'Espèces', etat: 'Enregistrée', ...champs });

// - L1, the F3, 250 000 due on the 5th from 01/12/2026: 500 000 in December, 100 000 on 08/02;
//   its deposit of 500 000 received.
// - L2, the villa, 150 000 from 01/11/2026, nothing paid: 150 000 in each age bucket.
// - L3, the studio, 80 000 due on the 1st in January 2027 only, paid; its deposit of 80 000 returned
//   on 05/02 as 60 000 and 20 000 withheld. The studio and the shop are vacant on 10/02.
const TABLES = {
  clients_immo: ['awa', 'bema', 'zoe', 'albert'].map((id) => fiche('c', id, { nom_complet: id, code_contact: id.toUpperCase() })),
  portefeuille_biens: ['f3', 'villa', 'studio', 'boutique'].map((id) => fiche('b', id, { designation: id, code_bien: id.toUpperCase() })),
  baux: [
    bail('L1', { locataire: 'awa', proprietaire: 'zoe', bien: 'f3', date_debut: '01/12/2026', loyer: 250000 }),
    bail('L2', { locataire: 'bema', proprietaire: 'albert', bien: 'villa', date_debut: '01/11/2026', loyer: 150000 }),
    bail('L3', { locataire: 'awa', proprietaire: 'albert', bien: 'studio', date_debut: '01/01/2027', date_fin: '31/01/2027', jour_echeance: 1, loyer: 80000 }),
  ],
  encaissements: [
    paiement('E1', 'L1', '01/12/2026', 500000),
    paiement('E2', 'L1', '08/02/2027', 100000),
    paiement('E3', 'L3', '01/01/2027', 80000),
    paiement('C1', 'L1', '01/12/2026', 500000, 'Caution'),
    paiement('C2', 'L3', '01/01/2027', 80000, 'Caution'),
  ],
  operations_proprietaires: [operation('R1', 'Restitution de caution', 60000), operation('R2', 'Retenue sur caution', 20000, { motif: 'Peinture' })],
};

const f = (n) => `${String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ' ')} FCFA`;
const MOIS = ['Mars 2026', 'Avril 2026', 'Mai 2026', 'Juin 2026', 'Juillet 2026', 'Août 2026', 'Septembre 2026', 'Octobre 2026'];
const ATTENDU = {
  'Loyers dus et encaissés sur 12 mois': [
    ...MOIS.map((m) => `${m} ${f(0)} ${f(0)}`),
    `Novembre 2026 ${f(150000)} ${f(0)}`,
    `Décembre 2026 ${f(400000)} ${f(500000)}`,
    `Janvier 2027 ${f(480000)} ${f(80000)}`,
    `Février 2027 ${f(400000)} ${f(100000)}`,
    `Total ${f(1430000)} ${f(680000)}`,
  ],
  'Impayés par ancienneté': [`0–30 jours ${f(300000)}`, `31–60 jours ${f(150000)}`, `61–90 jours ${f(150000)}`, `Plus de 90 jours ${f(150000)}`, `Total ${f(750000)}`],
  'Biens occupés et vacants': ['Occupés 2', 'Vacants 2', 'Total 4'],
  'Dépôts de garantie': [`Reçus ${f(580000)}`, `Restitués ${f(60000)}`, `Retenus ${f(20000)}`, `Détenus ${f(500000)}`],
};

const banc = bancNavigateur();

async function demarrer({ taille = TAILLES.bureau, theme } = {}) {
  const ouverte = await banc.ouvrirPage({ taille, theme, avant: (page) => page.clock.setFixedTime(LE) });
  const { page } = ouverte;
  await creerProprietaire(page);
  await ecrireTables(page, TABLES);
  await page.reload();
  await page.getByRole('heading', { name: 'Loyers en graphiques' }).waitFor();
  // Every chart drawn on its canvas (the library arrives in a script of its own).
  await page.waitForFunction(() => document.querySelectorAll('.korvel-graphique-toile[data-dessine]').length === 4);
  return ouverte;
}

/** Each chart's table, opened by its button, as lines of text. */
async function chiffres(page) {
  const lus = {};
  for (const titre of Object.keys(ATTENDU)) {
    const figure = page.getByRole('figure', { name: titre });
    const bouton = figure.getByRole('button', { name: 'Voir les chiffres' });
    assert.equal(await bouton.getAttribute('aria-expanded'), 'false');
    assert.equal(await figure.getByRole('table').count(), 0, `${titre} : table cachée avant l'appui`);
    await bouton.click();
    assert.equal(await bouton.getAttribute('aria-expanded'), 'true');
    const table = figure.getByRole('table', { name: titre });
    lus[titre] = await table.locator('tbody tr, tfoot tr').evaluateAll((rs) => rs.map((r) => r.innerText.replace(/\s+/g, ' ').trim()));
  }
  return lus;
}

/** Pixels of a chart's canvas that are not transparent: something was drawn. */
const pixelsDessines = (page) =>
  page.locator('.korvel-graphique-toile').evaluateAll((toiles) =>
    toiles.map((t) => {
      const { data } = t.getContext('2d').getImageData(0, 0, t.width, t.height);
      let n = 0;
      for (let i = 3; i < data.length; i += 4) if (data[i] > 0) n++;
      return n;
    }),
  );

describe('loyers : graphiques du tableau de bord', () => {
  it('dessine les quatre graphiques et « Voir les chiffres » montre les mêmes nombres', async () => {
    const { page, erreurs } = await demarrer();
    for (const [i, n] of (await pixelsDessines(page)).entries()) assert.ok(n > 500, `graphique ${i + 1} : ${n} pixels dessinés`);
    assert.deepEqual(await chiffres(page), ATTENDU);
    // The drawing is hidden from screen readers: the table speaks for it.
    assert.equal(await page.locator('.korvel-graphique-toile[aria-hidden="true"]').count(), 4);
    await page.getByRole('figure', { name: 'Dépôts de garantie' }).getByRole('button', { name: 'Voir les chiffres' }).click();
    assert.equal(await page.getByRole('figure', { name: 'Dépôts de garantie' }).getByRole('table').count(), 0);
    assert.deepEqual(erreurs, []);
  });

  it('suit le thème : les couleurs sont relues au passage en mode sombre', async () => {
    const { page } = await demarrer();
    const couleur = () => page.evaluate(() => getComputedStyle(document.querySelector('.korvel-graphiques')).getPropertyValue('--korvel-graphique-encaisse').trim());
    assert.equal(await couleur(), '#15803d');
    await page.evaluate(() => document.documentElement.setAttribute('data-theme', 'sombre'));
    await page.waitForFunction(() => document.querySelectorAll('.korvel-graphique-toile[data-dessine="sombre"]').length === 4);
    assert.equal(await couleur(), '#4ade80');
  });

  for (const theme of ['clair', 'sombre']) {
    for (const [nom, taille] of Object.entries(TAILLES)) {
      it(`captures ${nom} ${theme}, sans violation grave et à la largeur de l'écran`, async () => {
        const { page, erreurs } = await demarrer({ taille, theme });
        const suffixe = `${taille.width}x${taille.height}-${theme}`;
        const section = page.getByRole('region', { name: 'Loyers en graphiques' });
        await section.getByRole('figure', { name: 'Loyers dus et encaissés sur 12 mois' }).getByRole('button', { name: 'Voir les chiffres' }).click();
        await capture(page, `loyers-tableau-de-bord-graphiques-${suffixe}`, { fullPage: true });
        await capture(section, `loyers-graphiques-${suffixe}`);
        assert.deepEqual(await violationsGraves(page), [], suffixe);
        const { large, largeur, cadres } = await page.evaluate(() => ({
          large: document.documentElement.scrollWidth,
          largeur: window.innerWidth,
          cadres: [...document.querySelectorAll('.korvel-graphique')].map((g) => Math.round(g.getBoundingClientRect().left)),
        }));
        assert.ok(large <= largeur, `${large} px de large pour ${largeur} px`);
        // One column on a phone, two on a desktop.
        assert.equal(new Set(cadres).size, nom === 'telephone' ? 1 : 2);
        assert.deepEqual(erreurs, []);
      });
    }
  }
});

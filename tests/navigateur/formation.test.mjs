// The training, help and about screens in headless Chromium: an evaluation failed then passed,
// the certificate dialog and its PDF read back with poppler, the diploma once every module has
// passed (damaged and foreign progress records ignored), training mode started from the
// training screen leaving nothing in the journal, the counts or a synchronisation package, and
// screenshots of every screen at both sizes and in both themes.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { bancNavigateur, capture, creerProprietaire } from '../outils/banc-navigateur.mjs';
import { dossierCaptures } from '../outils/korvel.mjs';
import { motsDuPdf } from '../outils/pdf.mjs';

const M1 = 'Transactions immobilières, baux, encaissements loyers, ventes et honoraires';
const TAILLES = [
  [1280, 800],
  [390, 844],
];
/** Index of the right option of each question of module1's evaluation. */
const BONNES = [0, 1, 1, 0, 1];

const banc = bancNavigateur();
const temporaire = mkdtempSync(join(tmpdir(), 'korvel-formation-'));
after(() => rmSync(temporaire, { recursive: true, force: true }));

/** A new owner "Awa Ndiaye" (identifier Gerant) on a fresh profile, on the dashboard. */
async function demarrer({ largeur = 1280, hauteur = 800, theme = 'clair' } = {}) {
  const { page, contexte, suivi } = await banc.ouvrirPage({ taille: { width: largeur, height: hauteur }, theme, telechargements: true });
  await creerProprietaire(page, { identifiant: 'Gerant', nom: 'Agence du Plateau', signataire: 'Awa Ndiaye' });
  return { page, contexte, ...suivi };
}

async function ouvrirEcran(page, ecran) {
  await page.evaluate((e) => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { ecran: e } })), ecran);
}

async function ouvrirFormation(page) {
  await ouvrirEcran(page, 'formation');
  await page.getByRole('heading', { name: 'Formation officielle — KORVEL Agence Immobilière Pro' }).waitFor();
}

const carte = (page, id) => page.locator(`.korvel-formation-carte[data-module="${id}"]`);
const statut = (page) => page.getByRole('status');

/** Takes module1's evaluation with the first `justes` answers right. */
async function evaluer(page, justes) {
  await carte(page, 'module1').getByRole('button', { name: "Passer l'évaluation (/20)" }).click();
  const formulaire = page.getByRole('form', { name: `Évaluation — ${M1}` });
  await formulaire.waitFor();
  for (let i = 0; i < 5; i++) {
    const index = i < justes ? BONNES[i] : (BONNES[i] + 1) % 3;
    await formulaire.locator('fieldset').nth(i).getByRole('radio').nth(index).check();
  }
  await formulaire.getByRole('button', { name: 'Corriger et noter (/20)' }).click();
  await formulaire.waitFor({ state: 'detached' });
}

/** Reads one store of the application's database in the page. */
function lireMagasin(page, magasin) {
  return page.evaluate(
    (m) =>
      new Promise((ok, ko) => {
        const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
        r.onerror = () => ko(r.error);
        r.onsuccess = () => {
          const g = r.result.transaction(m).objectStore(m).getAll();
          g.onsuccess = () => (r.result.close(), ok(g.result));
          g.onerror = () => ko(g.error);
        };
      }),
    magasin,
  );
}

describe('formation, aide et à propos', () => {
  it("évaluation échouée puis réussie, certificat ouvert et téléchargé en PDF", async () => {
    const { page, contexte, erreurs } = await demarrer();
    await ouvrirFormation(page);
    assert.equal(
      await page.locator('.korvel-formation-ligne').textContent(),
      'Apprenant : Awa Ndiaye (Gerant) · Progression : 0 module(s) réussi(s) sur 5 (seuil de réussite : 14/20).',
    );
    assert.equal(await carte(page, 'module1').locator('.korvel-formation-badge').textContent(), 'À commencer');
    assert.match(await carte(page, 'module1').textContent(), /Exercice guidé sur « Dossier immo » · Fiches d'entraînement créées : 0 · Note : À évaluer/);

    // Fewer than five answers: the message, and the form stays.
    await carte(page, 'module1').getByRole('button', { name: "Passer l'évaluation (/20)" }).click();
    const formulaire = page.getByRole('form', { name: `Évaluation — ${M1}` });
    await formulaire.locator('fieldset').first().getByRole('radio').first().check();
    await formulaire.getByRole('button', { name: 'Corriger et noter (/20)' }).click();
    await statut(page).getByText("Répondez à l'ensemble des 5 questions avant de valider votre évaluation.").waitFor();
    assert.equal(await formulaire.isVisible(), true);
    assert.deepEqual(await lireMagasin(page, 'formation'), []);
    await formulaire.getByRole('button', { name: 'Annuler' }).click();

    await evaluer(page, 3);
    await statut(page).getByText('Note obtenue : 12/20 (3/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.').waitFor();
    assert.equal(await carte(page, 'module1').locator('.korvel-formation-badge').textContent(), 'À reprendre');
    assert.equal(await carte(page, 'module1').getByRole('button', { name: 'Certificat officiel' }).count(), 0);
    const [premier] = await lireMagasin(page, 'formation');
    assert.equal(premier.etat, 'en_cours');
    assert.match(premier.reference, /^CERT-IMM-MODULE1-\d{4}$/);

    await evaluer(page, 5);
    await statut(page).getByText(`Évaluation réussie pour « ${M1} » : 20/20 (5/5 bonnes réponses). Certificat officiel débloqué !`).waitFor();
    assert.equal(await carte(page, 'module1').locator('.korvel-formation-badge').textContent(), 'Réussi');
    assert.match(await page.locator('.korvel-formation-ligne').textContent(), /Progression : 1 module\(s\) réussi\(s\) sur 5/);
    const [second] = await lireMagasin(page, 'formation');
    assert.equal(second.reference, premier.reference);
    assert.deepEqual([second.etat, second.note, second.id], ['reussi', 20, 'Awa Ndiaye::module1']);
    assert.match(second.date_reussite, /^\d{2}\/\d{2}\/\d{4}$/);
    assert.equal(await page.locator('.korvel-formation-diplome').count(), 0);

    await carte(page, 'module1').getByRole('button', { name: 'Certificat officiel' }).click();
    const dialogue = page.getByRole('dialog', { name: 'Titre officiel KORVEL' });
    await dialogue.getByRole('heading', { name: 'Certificat de réussite KORVEL' }).waitFor();
    assert.match(await dialogue.textContent(), new RegExp(`Réf. : ${second.reference}`));
    assert.match(await dialogue.textContent(), /avec la note vérifiée de 20\/20\./);
    const telechargement = page.waitForEvent('download');
    await dialogue.getByRole('button', { name: 'Télécharger en PDF officiel' }).click();
    const fichier = await telechargement;
    const nom = `Certificat-KORVEL-${second.reference}.pdf`;
    assert.equal(fichier.suggestedFilename(), nom);
    const chemin = join(temporaire, nom);
    await fichier.saveAs(chemin);
    await statut(page).getByText(`Fichier « ${nom} » téléchargé.`).waitFor();
    const info = execFileSync('pdfinfo', [chemin], { encoding: 'utf8' });
    assert.match(info, /Pages:\s+1\n/);
    assert.match(info, /Page size:\s+595\.28 x 841\.89 pts \(A4\)/);
    const mots = motsDuPdf(chemin);
    for (const attendu of ['CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE', 'Décerné à Awa Ndiaye', `Module validé ${M1} — Note 20/20`, '(seuil requis : 14/20)', `Réf. ${second.reference} · Page 1 / 1`]) {
      assert.ok(mots.includes(attendu), attendu);
    }
    const liste = execFileSync('pdfimages', ['-list', chemin], { encoding: 'utf8' });
    const images = liste.split('\n').slice(2).map((l) => l.trim().split(/\s+/)).filter((c) => c[2] === 'image').map((c) => `${c[3]}x${c[4]}`);
    assert.deepEqual(images.sort(), ['292x147', '440x442', '460x356'], liste);
    execFileSync('pdftoppm', ['-png', '-r', '70', '-singlefile', chemin, join(dossierCaptures(), 'formation-certificat-pdf')]);
    assert.deepEqual(erreurs, []);
    await contexte.close();
  });

  it('diplôme quand les cinq modules ont réussi ; les fiches abîmées ou étrangères sont ignorées', async () => {
    const { page, contexte, erreurs } = await demarrer();
    await page.evaluate(
      () =>
        new Promise((ok, ko) => {
          const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
          r.onsuccess = () => {
            const tx = r.result.transaction('formation', 'readwrite');
            const magasin = tx.objectStore('formation');
            for (let i = 1; i <= 5; i++) {
              magasin.put({
                id: `Awa Ndiaye::module${i}`, apprenant_id: 'Awa Ndiaye', module_id: `module${i}`, etat: 'reussi', note: 16,
                date_reussite: '01/12/2026', date_delivrance: '01/12/2026', reference: `CERT-IMM-MODULE${i}-000${i}`,
              });
            }
            magasin.put({ id: 'abime-1', apprenant_id: 'Awa Ndiaye', note: 20 });
            magasin.put({ id: 'abime-2', apprenant_id: 'Jean Mabiala', module_id: 'module1', note: 4 });
            tx.oncomplete = () => (r.result.close(), ok());
            tx.onerror = () => ko(tx.error);
          };
        }),
    );
    await ouvrirFormation(page);
    // The heading shows before the stored progress is read: wait for the line to take it up.
    const ligne = page.locator('.korvel-formation-ligne');
    await ligne.filter({ hasText: /Progression : [1-9]/ }).waitFor();
    assert.match(await ligne.textContent(), /Progression : 5 module\(s\) réussi\(s\) sur 5/);
    const diplome = page.locator('.korvel-formation-diplome');
    assert.equal(await diplome.locator('strong').textContent(), 'Diplôme officiel KORVEL de fin de formation acquis');
    assert.equal(await diplome.locator('p').textContent(), 'Tous les 5 modules ont atteint le seuil de 14/20.');
    await diplome.getByRole('button', { name: 'Ouvrir le diplôme officiel KORVEL' }).click();
    const dialogue = page.getByRole('dialog', { name: 'Titre officiel KORVEL' });
    await dialogue.getByRole('heading', { name: 'Diplôme officiel KORVEL' }).waitFor();
    const reference = /Réf\. : (DIPL-IMM-\d{4})/.exec(await dialogue.textContent())?.[1];
    assert.ok(reference);
    const telechargement = page.waitForEvent('download');
    await dialogue.getByRole('button', { name: 'Télécharger en PDF officiel' }).click();
    const fichier = await telechargement;
    assert.equal(fichier.suggestedFilename(), `Diplome-KORVEL-${reference}.pdf`);
    const chemin = join(temporaire, 'diplome.pdf');
    await fichier.saveAs(chemin);
    const mots = motsDuPdf(chemin);
    for (const attendu of ['DIPLÔME OFFICIEL KORVEL DE FIN DE FORMATION', 'Décerné à Awa Ndiaye', 'Parcours validé Intégralité des 5 modules métier', `Réf. ${reference} · Page 1 / 1`]) {
      assert.ok(mots.includes(attendu), attendu);
    }
    // The diploma's reference is not stored.
    assert.equal((await lireMagasin(page, 'formation')).length, 7);
    assert.deepEqual(erreurs, []);
    await contexte.close();
  });

  it("le mode formation ouvert depuis l'écran de formation ne laisse rien au journal, aux comptes ni aux paquets", async () => {
    const { page, contexte, erreurs } = await demarrer();
    const journalAvant = (await lireMagasin(page, 'journal')).length;
    await ouvrirFormation(page);
    await carte(page, 'module1').getByRole('button', { name: "S'entraîner en mode formation" }).click();
    await page.getByText('Mode formation — Données fictives isolées').waitFor();
    await page.getByRole('heading', { name: M1 }).waitFor();
    for (let n = 0; n < 2; n++) {
      await page.getByRole('button', { name: 'Ajouter Dossier immo' }).click();
      for (const [id, v] of [['f-nom_client', `Essai ${n}`], ['f-bien_concerne', 'Villa'], ['f-quantite', '2'], ['f-prix_unitaire', '1000'], ['f-montant_verse', '0']]) {
        await page.locator(`#${id}`).fill(v);
      }
      await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
      await page.getByText('Enregistrement créé avec succès.').waitFor();
    }
    await page.getByRole('checkbox', { name: /^Sélectionner DOS-/ }).first().check();
    await page.getByRole('button', { name: 'Supprimer (1)' }).click();
    const confirmation = page.getByRole('dialog', { name: 'Confirmer la suppression' });
    assert.match(await confirmation.textContent(), /Fiches d'entraînement : rien n'est inscrit au journal d'audit\./);
    await confirmation.getByRole('button', { name: 'Confirmer la suppression' }).click();
    await page.getByText('1 élément(s) supprimé(s) définitivement.').waitFor();

    const fiches = await lireMagasin(page, 'transactions_immo');
    assert.deepEqual(fiches.map((f) => f.est_formation), [true]);
    assert.equal((await lireMagasin(page, 'journal')).length, journalAvant);
    const meta = await lireMagasin(page, 'meta');
    assert.deepEqual(meta.find((m) => m.cle === 'tombstones_sync')?.valeur ?? [], []);

    await page.getByRole('button', { name: 'Revenir au mode opérationnel' }).click();
    await ouvrirFormation(page);
    await carte(page, 'module1').getByText(/Fiches d'entraînement créées : 1 ·/).waitFor();
    await ouvrirEcran(page, 'accueil');
    await page.getByRole('heading', { name: 'Tableau de bord — Agence du Plateau' }).waitFor();
    assert.match(await page.locator('.korvel-indicateur').first().textContent(), /Total enregistrements\s*0/);

    await ouvrirEcran(page, 'equipe');
    const telechargement = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Exporter paquet sync (.json)' }).click();
    const paquet = join(temporaire, 'paquet.json');
    await (await telechargement).saveAs(paquet);
    const contenu = JSON.parse(readFileSync(paquet, 'utf8'));
    assert.deepEqual(Object.values(contenu.tables).flat(), []);
    assert.deepEqual(contenu.tombstones, []);
    assert.deepEqual(erreurs, []);
    await contexte.close();
  });

  it('aide : prise en main, guide de module, ouverture du module et de la formation ; à propos', async () => {
    const { page, contexte, requetes, erreurs } = await demarrer();
    await page.getByRole('button', { name: 'Guide interactif' }).click();
    await page.getByRole('heading', { name: 'Aide interactive hors ligne — KORVEL Agence Immobilière Pro' }).waitFor();
    assert.match(await page.locator('.korvel-aide-sous-titre').textContent(), /Assistance WhatsApp : non communiqué$/);
    assert.deepEqual(await page.locator('.korvel-aide h3').allTextContents(), ['1. Travail 100 % hors ligne et données locales', '2. Sauvegardes chiffrées et sécurité']);
    assert.equal(await page.getByRole('button', { name: 'Prise en main' }).getAttribute('aria-pressed'), 'true');
    await page.getByRole('button', { name: 'Locations & Ventes' }).click();
    await page.getByRole('heading', { name: `Module : ${M1}` }).waitFor();
    const etapes = await page.locator('.korvel-aide-carte ol li').allTextContents();
    assert.equal(etapes.length, 4);
    assert.match(etapes[1], /^Renseignez les champs obligatoires : N° bail \/ dossier, Date dossier, .*, État dossier\.$/);
    await page.getByRole('button', { name: `Ouvrir ${M1}` }).click();
    await page.getByRole('heading', { name: M1 }).waitFor();
    await ouvrirEcran(page, 'aide');
    // Every visit starts on the first tab.
    assert.equal(await page.getByRole('button', { name: 'Prise en main' }).getAttribute('aria-pressed'), 'true');
    await page.getByRole('button', { name: 'Ouvrir la Formation' }).click();
    await page.getByRole('heading', { name: 'Formation officielle — KORVEL Agence Immobilière Pro' }).waitFor();

    await ouvrirEcran(page, 'apropos');
    await page.getByRole('heading', { name: 'À propos — KORVEL Agence Immobilière Pro' }).waitFor();
    const texte = await page.locator('.korvel-apropos').textContent();
    for (const attendu of ['Version publique 1.0.1', 'Assistance officielle KORVEL (WhatsApp) : non communiqué', 'Portail officiel : non communiqué', 'Éditeur officiel', 'Direction de la formation KORVEL']) {
      assert.ok(texte.includes(attendu), attendu);
    }
    for (const alt of ['Logo HDR KORVEL Agence Immobilière Pro', 'Logo officiel KORVEL', 'Signature', 'Cachet officiel KORVEL']) {
      const image = page.getByAltText(alt, { exact: true });
      await page.waitForFunction((a) => [...document.images].some((i) => i.alt === a && i.complete && i.naturalWidth > 0), alt);
      assert.equal(await image.count(), 1, alt);
    }
    // Nothing left 127.0.0.1.
    assert.deepEqual(requetes.filter((u) => !u.startsWith(banc.serveur.adresse) && !u.startsWith('data:')), []);
    assert.deepEqual(erreurs, []);
    await contexte.close();
  });

  it('captures : formation, certificat, aide et à propos, deux tailles, deux thèmes', async () => {
    for (const theme of ['clair', 'sombre']) {
      for (const [largeur, hauteur] of TAILLES) {
        const { page, contexte, erreurs } = await demarrer({ largeur, hauteur, theme });
        const suffixe = `${largeur}x${hauteur}-${theme}`;
        await ouvrirFormation(page);
        await evaluer(page, 5);
        await statut(page).getByText(/^Évaluation réussie/).waitFor();
        await page.evaluate(() => window.scrollTo(0, 0));
        await capture(page, `formation-${suffixe}`);
        await carte(page, 'module1').getByRole('button', { name: "Passer l'évaluation (/20)" }).click();
        await capture(page, `formation-evaluation-${suffixe}`);
        await page.getByRole('button', { name: 'Annuler' }).click();
        await carte(page, 'module1').getByRole('button', { name: 'Certificat officiel' }).click();
        await page.getByRole('dialog', { name: 'Titre officiel KORVEL' }).waitFor();
        await capture(page, `formation-certificat-${suffixe}`);
        await page.keyboard.press('Escape');
        await ouvrirEcran(page, 'aide');
        await page.getByRole('heading', { name: /^Aide interactive hors ligne/ }).waitFor();
        await capture(page, `aide-${suffixe}`);
        await page.getByRole('button', { name: 'Caisse & Résultat' }).click();
        await capture(page, `aide-module-${suffixe}`);
        await ouvrirEcran(page, 'apropos');
        await page.getByRole('heading', { name: 'À propos — KORVEL Agence Immobilière Pro' }).waitFor();
        await capture(page, `apropos-${suffixe}`);
        assert.deepEqual(erreurs, []);
        await contexte.close();
      }
    }
  });
});

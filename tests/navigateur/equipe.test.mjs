// The team screen in headless Chromium: the owner creates a collaborator, the invitation shows
// with a QR code that a real decoder reads as the shown link, revocation and reactivation change
// the badges, codes are checked once, and an operator never reaches the screen. Screenshots of
// the screen at both sizes and in both themes.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { bancNavigateur, capture, creerProprietaire as creerCompteProprietaire, TAILLES } from '../outils/banc-navigateur.mjs';
const PREFIXE_SVG = 'data:image/svg+xml;charset=utf-8,';

const banc = bancNavigateur();
const temporaire = mkdtempSync(join(tmpdir(), 'korvel-equipe-'));
after(() => rmSync(temporaire, { recursive: true, force: true }));

function nouvellePage(taille = TAILLES.bureau, theme = 'clair') {
  // Without the desktop host WhatsApp links open in a new window: the test keeps them instead,
  // so that nothing leaves 127.0.0.1.
  const avant = (page) =>
    page.addInitScript(() => {
      window.liensOuverts = [];
      window.open = (url, cible, options) => (window.liensOuverts.push([url, cible, options]), null);
    });
  return banc.ouvrirPage({ taille, theme, avant });
}

const creerProprietaire = (page) => creerCompteProprietaire(page, { identifiant: 'Gerant', nom: 'Agence du Plateau', signataire: 'Awa Ndiaye' });

async function ouvrirEquipe(page) {
  await page.evaluate(() => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { ecran: 'equipe' } })));
  await page.getByRole('heading', { name: 'Créer un collaborateur & générer son invitation (15 min)' }).waitFor();
}

async function creerCollaborateur(page, { nom, identifiant, motDePasse = 'secret1', pin = '246810', role = 'operateur' }) {
  await page.getByLabel('Nom complet *').fill(nom);
  await page.getByLabel('Identifiant *').fill(identifiant);
  await page.getByLabel('Mot de passe *').fill(motDePasse);
  await page.getByLabel('PIN (6 chiffres) *').fill(pin);
  await page.getByLabel('Rôle').selectOption(role);
  await page.getByRole('button', { name: 'Créer collaborateur & invitation 15 min' }).click();
}

async function info(page) {
  return (await page.locator('.korvel-equipe-info').textContent()) ?? '';
}

async function attendreInfo(page, debut) {
  await page.waitForFunction((d) => document.querySelector('.korvel-equipe-info')?.textContent?.startsWith(d), debut);
  return info(page);
}

/** The QR image of the page, drawn by librsvg and read by zbar: the decoded text. */
async function lireQr(page) {
  const source = await page.locator('.korvel-equipe-qr img').getAttribute('src');
  assert.ok(source.startsWith(PREFIXE_SVG));
  const svg = join(temporaire, 'qr.svg');
  const png = join(temporaire, 'qr.png');
  writeFileSync(svg, decodeURIComponent(source.slice(PREFIXE_SVG.length)));
  execFileSync('rsvg-convert', ['-w', '400', '-h', '400', '-o', png, svg], { stdio: ['ignore', 'pipe', 'pipe'] });
  return execFileSync('zbarimg', ['--quiet', '--raw', '-Sbinary', png], { stdio: ['ignore', 'pipe', 'pipe'] }).toString('utf8');
}

function ligneDe(page, identifiant) {
  // On a phone each cell's accessible name starts with its column name, so the row is found by text.
  const exact = new RegExp(`^${identifiant.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);
  return page.locator('.korvel-equipe-comptes tbody tr').filter({ has: page.locator('td[data-libelle="Identifiant"]', { hasText: exact }) });
}

async function nombreComptes(page) {
  return page.evaluate(
    () =>
      new Promise((ok, ko) => {
        const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
        r.onsuccess = () => {
          const g = r.result.transaction('comptes').objectStore('comptes').count();
          g.onsuccess = () => (r.result.close(), ok(g.result));
          g.onerror = () => ko(g.error);
        };
      }),
  );
}

describe("écran de l'équipe", () => {
  it('crée un collaborateur, montre son invitation et un QR code lisible, révoque et réactive', async () => {
    const { page, contexte, suivi } = await nouvellePage();
    await creerProprietaire(page);
    await ouvrirEquipe(page);
    assert.equal(await page.getByLabel('N° WhatsApp').inputValue(), '+242 ');
    assert.equal(await page.getByLabel('Nom Wi-Fi').inputValue(), 'Wi-Fi Équipe');
    assert.equal(await page.getByLabel('Rôle').inputValue(), 'operateur');
    assert.equal(await ligneDe(page, 'Gerant').getByRole('cell').last().textContent(), 'Maître');

    // Refusals write nothing.
    await creerCollaborateur(page, { nom: 'Jean Mabiala', identifiant: 'jean', motDePasse: 'abcde' });
    assert.equal(
      await attendreInfo(page, 'Saisissez'),
      "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.",
    );
    await creerCollaborateur(page, { nom: 'Jean Mabiala', identifiant: 'GERANT' });
    assert.equal(await attendreInfo(page, 'Cet identifiant'), 'Cet identifiant existe déjà sur cet appareil.');
    assert.equal(await nombreComptes(page), 1);

    await page.getByLabel('N° WhatsApp').fill('+242 06 000 00 00');
    await creerCollaborateur(page, { nom: 'Jean Mabiala', identifiant: 'Jean.M' });
    const message = await attendreInfo(page, 'Collaborateur créé');
    const code = /Invitation (\d{6}) valable 15 minutes prête\.$/.exec(message)?.[1];
    assert.ok(code, message);
    // Name, identifier, password and PIN are emptied; the number and Wi-Fi name stay.
    for (const libelle of ['Nom complet *', 'Identifiant *', 'Mot de passe *', 'PIN (6 chiffres) *']) assert.equal(await page.getByLabel(libelle).inputValue(), '', libelle);
    assert.equal(await page.getByLabel('N° WhatsApp').inputValue(), '+242 06 000 00 00');

    const bloc = page.locator('.korvel-equipe-invitation');
    assert.match(await bloc.textContent(), new RegExp(`Code d'invitation 15 minutes : ${code}`));
    // The link carries the invitation's secret after "#": the phone's browser never sends it.
    const base = banc.serveur.adresse.replace(/\/$/, '');
    const lien = await bloc.locator('.korvel-equipe-lien code').textContent();
    assert.ok(lien.startsWith(`${base}/rejoindre-equipe?invite=${code}#cle=`) && /#cle=[0-9a-f]{32}$/.test(lien), lien);
    const texte = await bloc.locator('pre').textContent();
    assert.equal(texte.split('\n').length, 18);
    assert.ok(texte.includes(`\n${lien}\nCode d'invitation : *${code}*\n`));
    assert.ok(texte.endsWith('\nSi votre invitation a expiré, demandez-en une nouvelle à Awa Ndiaye.'));
    assert.equal(await page.getByAltText(`QR Code invitation ${code}`).count(), 1);
    const boite = await page.locator('.korvel-equipe-qr img').boundingBox();
    assert.deepEqual([boite.width, boite.height], [176, 176]);
    assert.equal(await page.locator('.korvel-equipe-qr figcaption').textContent(), 'Scanner pour rejoindre');
    assert.equal(await lireQr(page), lien);

    await page.getByRole('button', { name: 'Envoyer sur WhatsApp' }).click();
    assert.equal(await attendreInfo(page, 'WhatsApp'), "WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp.");
    assert.deepEqual(await page.evaluate(() => window.liensOuverts), [
      [`https://wa.me/242060000000?text=${encodeURIComponent(texte)}`, '_blank', 'noopener,noreferrer'],
    ]);

    await page.getByRole('button', { name: 'Copier le lien' }).click();
    assert.equal(await attendreInfo(page, 'Lien'), "Lien d'invitation exact copié dans le presse-papiers.");

    const ligne = ligneDe(page, 'jean.m');
    assert.deepEqual(await ligne.locator('.korvel-equipe-badge').allTextContents(), ['À personnaliser', 'Actif']);
    await ligne.getByRole('button', { name: 'Révoquer' }).click();
    assert.equal(await attendreInfo(page, 'Accès'), 'Accès de jean.m révoqué immédiatement.');
    assert.deepEqual(await ligne.locator('.korvel-equipe-badge').allTextContents(), ['À personnaliser', 'Révoqué']);
    assert.equal(await ligne.getByRole('button', { name: 'Inviter (15 min)' }).count(), 0);
    await ligne.getByRole('button', { name: 'Réactiver' }).click();
    assert.equal(await attendreInfo(page, 'Compte'), 'Compte jean.m réactivé.');
    assert.deepEqual(await ligne.locator('.korvel-equipe-badge').allTextContents(), ['À personnaliser', 'Actif']);

    // A new invitation replaces the one on display; the first code stays usable.
    await ligne.getByRole('button', { name: 'Inviter (15 min)' }).click();
    const seconde = await attendreInfo(page, 'Nouvelle invitation');
    const code2 = /code (\d{6})\.$/.exec(seconde)?.[1];
    const lien2 = await lireQr(page);
    assert.match(lien2, new RegExp(`^${base.replace(/[.]/g, '\\.')}/rejoindre-equipe\\?invite=${code2}#cle=[0-9a-f]{32}$`));

    const champCode = page.getByLabel("Code d'invitation");
    await champCode.fill('12a34');
    assert.equal(await champCode.inputValue(), '1234');
    await page.getByRole('button', { name: "Valider l'invitation" }).click();
    assert.equal(await attendreInfo(page, 'Saisissez le code'), "Saisissez le code d'invitation à 6 chiffres.");
    if (code !== code2) {
      await champCode.fill(code);
      await page.getByRole('button', { name: "Valider l'invitation" }).click();
      assert.equal(await attendreInfo(page, `Invitation ${code}`), `Invitation ${code} vérifiée et validée pour Jean Mabiala (jean.m). Ce collaborateur peut se connecter.`);
      assert.equal(await champCode.inputValue(), '');
      await champCode.fill(code);
      await page.getByRole('button', { name: "Valider l'invitation" }).click();
      assert.equal(await attendreInfo(page, 'Cette invitation'), 'Cette invitation a déjà été utilisée.');
    }
    // The invitation on display survives leaving the screen.
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { ecran: 'accueil' } })));
    await ouvrirEquipe(page);
    assert.equal(await page.locator('.korvel-equipe-lien code').textContent(), lien2);
    assert.deepEqual(suivi.erreurs, []);
    await contexte.close();
  });

  it("un opérateur ne voit pas l'écran de l'équipe, et une demande d'ouverture est ignorée", async () => {
    const { page, contexte } = await nouvellePage();
    await creerProprietaire(page);
    await ouvrirEquipe(page);
    await creerCollaborateur(page, { nom: 'Opératrice Nkounkou', identifiant: 'op', pin: '222222' });
    await attendreInfo(page, 'Collaborateur créé');
    await page.getByRole('button', { name: 'Verrouiller la session' }).click();
    const champ = page.getByLabel('Compte *');
    await champ.waitFor();
    if ((await champ.evaluate((e) => e.tagName)) === 'SELECT') await champ.selectOption('op');
    else await champ.fill('op');
    await page.getByLabel('Code PIN (6 chiffres) *').fill('222222');
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await page.getByText('Session : Opératrice Nkounkou (Opérateur)').waitFor();
    const laterale = page.getByRole('navigation', { name: 'Navigation principale' });
    assert.equal(await laterale.getByText('Équipe').count(), 0);
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { ecran: 'equipe' } })));
    await page.waitForTimeout(300);
    assert.equal(await page.getByText('Créer un collaborateur & générer son invitation (15 min)').count(), 0);
    await contexte.close();
  });
});

describe('partage WhatsApp d’une fiche', () => {
  it('« WhatsApp » de la fiche et « Partager » de son aperçu ouvrent le récapitulatif sans destinataire', async () => {
    const { page, contexte, suivi } = await nouvellePage();
    await creerProprietaire(page);
    await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
    // The button goes once every example is written: a module opened earlier would list none.
    await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).waitFor({ state: 'detached' });
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { moduleId: 'module4' } })));
    await page.getByRole('row', { name: /CLI-IMM-001/ }).getByRole('button', { name: 'Ouvrir' }).click();
    await page.getByRole('heading', { name: 'Fiche Fiche contact — CLI-IMM-001' }).waitFor();
    const boutons = await page.locator('.korvel-fiche .korvel-actions-formulaire > button').allTextContents();
    assert.deepEqual(boutons.slice(0, 3), ['Supprimer', 'Modifier', 'WhatsApp']);
    await page.getByRole('button', { name: 'WhatsApp', exact: true }).click();
    await page.getByText('WhatsApp ouvert avec le récapitulatif de la fiche.').first().waitFor();
    const [[lien, cible, options]] = await page.evaluate(() => window.liensOuverts);
    assert.equal(cible, '_blank');
    assert.equal(options, 'noopener,noreferrer');
    assert.ok(lien.startsWith('https://wa.me/?text='), lien);
    const lignes = decodeURIComponent(lien.slice('https://wa.me/?text='.length)).split('\n');
    assert.equal(lignes[0], '*Agence du Plateau — Fiche contact*');
    assert.ok(lignes.includes('- Code fiche : CLI-IMM-001'), lignes.join('\n'));
    assert.ok(lignes.includes('- Téléphone / WhatsApp : +242 06 614 27 83'), lignes.join('\n'));

    await page.getByRole('button', { name: 'Aperçu', exact: true }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Partager' }).click();
    await page.waitForFunction(() => window.liensOuverts.length === 2);
    assert.equal((await page.evaluate(() => window.liensOuverts))[1][0], lien);
    assert.deepEqual(suivi.erreurs, []);
    await contexte.close();
  });
});

describe("l'écran de l'équipe sur un téléphone", () => {
  for (const largeur of [390, 360]) {
    it(`${largeur} px : l'indication du mot de passe se lit en entier, le bouton du partage ne touche pas le message`, async () => {
      const { page, contexte } = await nouvellePage({ width: largeur, height: 844 });
      await creerProprietaire(page);
      await ouvrirEquipe(page);
      await creerCollaborateur(page, { nom: 'Jean Mabiala', identifiant: 'jean.m' });
      await attendreInfo(page, 'Collaborateur créé');
      const indication = await page.getByLabel('Mot de passe *').evaluate((e) => {
        const style = getComputedStyle(e, '::placeholder');
        const mesure = document.createElement('canvas').getContext('2d');
        mesure.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
        const champ = getComputedStyle(e);
        return { texte: e.placeholder, largeur: mesure.measureText(e.placeholder).width, place: e.clientWidth - parseFloat(champ.paddingLeft) - parseFloat(champ.paddingRight) };
      });
      assert.equal(indication.texte, '6 caractères min.');
      assert.ok(indication.largeur <= indication.place, `${indication.largeur} px pour ${indication.place} px`);
      const bouton = await page.getByRole('button', { name: 'Activer le partage Wi-Fi local' }).boundingBox();
      const message = await page.locator('.korvel-equipe-info').boundingBox();
      assert.ok(message.y - (bouton.y + bouton.height) >= 8, `${message.y - (bouton.y + bouton.height)} px entre le bouton et le message`);
      await contexte.close();
    });
  }
});

describe("captures de l'écran de l'équipe", () => {
  for (const [nomTaille, taille] of Object.entries(TAILLES)) {
    for (const theme of ['clair', 'sombre']) {
      it(`${nomTaille} ${theme}`, async () => {
        const { page, contexte } = await nouvellePage(taille, theme);
        await creerProprietaire(page);
        await ouvrirEquipe(page);
        await creerCollaborateur(page, { nom: 'Jean Mabiala', identifiant: 'jean.m' });
        await attendreInfo(page, 'Collaborateur créé');
        await creerCollaborateur(page, { nom: 'Clarisse Bouanga', identifiant: 'clarisse', role: 'gestionnaire' });
        await attendreInfo(page, 'Collaborateur créé');
        await ligneDe(page, 'jean.m').getByRole('button', { name: 'Révoquer' }).click();
        await attendreInfo(page, 'Accès');
        const suffixe = `${taille.width}x${taille.height}-${theme}`;
        await page.evaluate(() => window.scrollTo(0, 0));
        await capture(page, `equipe-${suffixe}`);
        await page.locator('.korvel-equipe-invitation').scrollIntoViewIfNeeded();
        await capture(page, `equipe-invitation-${suffixe}`);
        await page.locator('.korvel-equipe-comptes').scrollIntoViewIfNeeded();
        await capture(page, `equipe-comptes-${suffixe}`);
        await contexte.close();
      });
    }
  }
});

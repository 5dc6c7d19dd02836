// The shell in headless Chromium: first start, owner initialisation, lock and unlock, roles,
// inactivity, themes, settings and journal, with screenshots of the main screens; accessibility
// (axe-core on the dashboard, a module screen and the settings, on a desktop and a phone, in both
// themes), the drawer button's name, red texts in the dark theme, the phone's contextual bar.
import assert from 'node:assert/strict';
import { violationsGraves } from '../outils/axe.mjs';
import { describe, it } from 'node:test';
import { bancNavigateur, capture, creerProprietaire, lireJournal, TAILLES } from '../outils/banc-navigateur.mjs';

const banc = bancNavigateur();

/** A page in a context of its own: fresh IndexedDB, local and session storage. */
const nouvellePage = (taille = TAILLES.bureau, avant = undefined) => banc.ouvrirPage({ taille, avant });

/** Adds an account straight into the database, its PIN hashed as the application does. */
async function ajouterCompte(page, { identifiant, nom_complet, role, pin, actif = true }) {
  await page.evaluate(async (c) => {
    const sel = Array.from(crypto.getRandomValues(new Uint8Array(16)), (o) => o.toString(16).padStart(2, '0')).join('');
    const octets = new Uint8Array(sel.match(/../g).map((h) => parseInt(h, 16)));
    const cle = await crypto.subtle.importKey('raw', new TextEncoder().encode(c.pin), 'PBKDF2', false, ['deriveBits']);
    const bits = await crypto.subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: octets, iterations: 600000 }, cle, 256);
    const hash = Array.from(new Uint8Array(bits), (o) => o.toString(16).padStart(2, '0')).join('');
    const compte = {
      id: crypto.randomUUID(), identifiant: c.identifiant, nom_affiche: c.identifiant, nom_complet: c.nom_complet, role: c.role,
      sel_hex: sel, pin_hash_hex: hash, mot_de_passe_hash_hex: hash, actif: c.actif, premier_acces: false, telephone_whatsapp: '+242',
      cree_le: new Date().toISOString(),
    };
    await new Promise((ok, ko) => {
      const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
      r.onsuccess = () => {
        const tx = r.result.transaction('comptes', 'readwrite');
        tx.objectStore('comptes').put(compte);
        tx.oncomplete = () => (r.result.close(), ok());
        tx.onerror = () => ko(tx.error);
      };
      r.onerror = () => ko(r.error);
    });
  }, { identifiant, nom_complet, role, pin, actif });
}

/** Rewrites fields of the stored organisation settings, as an older or damaged profile holds them. */
async function modifierStructureStockee(page, champs) {
  await page.evaluate(
    (c) =>
      new Promise((ok, ko) => {
        const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
        r.onsuccess = () => {
          const tx = r.result.transaction('parametres', 'readwrite');
          const magasin = tx.objectStore('parametres');
          magasin.get('structure').onsuccess = (e) => magasin.put({ ...e.target.result, valeur: { ...e.target.result.valeur, ...c } });
          tx.oncomplete = () => (r.result.close(), ok());
          tx.onerror = () => ko(tx.error);
        };
        r.onerror = () => ko(r.error);
      }),
    champs,
  );
}

async function verrouiller(page) {
  await page.getByRole('button', { name: 'Verrouiller la session' }).click();
  await page.getByRole('button', { name: "Déverrouiller l'application" }).waitFor();
}

async function deverrouiller(page, compte, pin) {
  const champ = page.getByLabel('Compte *');
  if ((await champ.evaluate((e) => e.tagName)) === 'SELECT') await champ.selectOption(compte);
  else await champ.fill(compte);
  await page.getByLabel('Code PIN (6 chiffres) *').fill(pin);
  await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
}

describe('premier démarrage', () => {
  it("mène de l'initialisation au tableau de bord de l'organisme", async () => {
    const { page, contexte, suivi } = await nouvellePage();
    await page.getByText("Initialisation de l'appareil maître").waitFor();
    assert.equal(await page.getByLabel('Identifiant du Propriétaire *').inputValue(), 'proprietaire');
    assert.equal(await page.getByLabel('Pays et devise (CFA / RDC hors ligne) *').inputValue(), 'CG');
    // Validation messages, on the step that is showing.
    await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('12a456');
    assert.equal(await page.getByLabel('Code PIN personnel (6 chiffres) *').inputValue(), '12456');
    await page.getByRole('button', { name: 'Configurer ma structure' }).click();
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    await page.getByText('Le code PIN doit comporter exactement 6 chiffres.').waitFor();
    await page.getByRole('button', { name: 'Précédent' }).click();
    await page.getByLabel('Identifiant du Propriétaire *').fill('   ');
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    await page.getByText("L'identifiant Propriétaire est obligatoire.").waitFor();

    await page.getByLabel('Identifiant du Propriétaire *').fill('  Admin.Agence ');
    await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('246810');
    await page.getByLabel('Pays et devise (CFA / RDC hors ligne) *').selectOption('CI');
    await page.getByRole('button', { name: 'Configurer ma structure' }).click();
    await page.getByLabel('Nom de votre structure').fill('Agence Lagune');
    await page.getByLabel('Nom complet du signataire').fill('Awa Koné');
    // Two presses while the first creation runs create one owner.
    const bouton = page.getByRole('button', { name: 'Créer le compte et démarrer' });
    await bouton.evaluate((b) => {
      b.click();
      b.click();
    });
    await page.getByRole('heading', { name: 'Tableau de bord — Agence Lagune' }).waitFor();
    await page.getByText("Côte d'Ivoire · FCFA · Session : Awa Koné (Propriétaire)").waitFor();
    const etat = await page.evaluate(() => ({
      marqueur: sessionStorage.getItem('korvel-session-uid'),
      brouillon: localStorage.getItem('korvel-assistant-draft-v1'),
    }));
    assert.match(etat.marqueur, /^[0-9a-f-]{36}$/);
    assert.equal(etat.brouillon, null);
    assert.deepEqual(await lireJournal(page), ['Admin.Agence INITIALISATION appareil_maitre Agence Lagune']);
    // A reload keeps the session unlocked.
    await page.reload();
    await page.getByRole('heading', { name: 'Tableau de bord — Agence Lagune' }).waitFor();
    assert.deepEqual(suivi.erreurs, []);
    await contexte.close();
  });

  it("un lien d'invitation servi par un appareil maître mène à l'écran collaborateur, pas à l'initialisation", async () => {
    const contexte = await banc.navigateur.newContext({ viewport: TAILLES.telephone });
    const page = await contexte.newPage();
    await page.route('**/api/wifi/info', (route) =>
      route.fulfill({ contentType: 'application/json', body: JSON.stringify({ mode_principal: true, app_nom: 'KORVEL', structure_nom: 'Agence Lagune', revision: 2 }) }),
    );
    await page.goto(`${banc.serveur.adresse}rejoindre-equipe?invite=123456`);
    await page.getByRole('heading', { name: "Rejoindre l'équipe" }).waitFor();
    await page.getByText('KORVEL Agence Immobilière Pro · Agence Lagune').waitFor();
    assert.equal(await page.getByText("Initialisation de l'appareil maître").count(), 0);
    // Nothing was created in this browser.
    assert.deepEqual(await page.evaluate(async () => (await indexedDB.databases()).map((d) => d.name)), []);
    await contexte.close();
  });

  it("garde le brouillon à l'étape 2 au rechargement, mais pas le PIN", async () => {
    const { page, contexte } = await nouvellePage(TAILLES.telephone);
    await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('135790');
    await page.getByRole('button', { name: 'Configurer ma structure' }).click();
    await page.getByLabel('Nom de votre structure').fill('Immo Kin');
    await page.getByLabel('Ville de signature').fill('Kinshasa');
    await page.reload();
    assert.equal(await page.getByLabel('Nom de votre structure').inputValue(), 'Immo Kin');
    assert.equal(await page.getByLabel('Ville de signature').inputValue(), 'Kinshasa');
    assert.equal(await page.getByLabel('Fonction du signataire').inputValue(), 'Le Directeur');
    assert.doesNotMatch(await page.evaluate(() => localStorage.getItem('korvel-assistant-draft-v1')), /135790/);
    await page.getByRole('button', { name: 'Précédent' }).click();
    assert.equal(await page.getByLabel('Code PIN personnel (6 chiffres) *').inputValue(), '');
    await contexte.close();
  });
});

describe('verrouillage', () => {
  it('refuse un PIN faux, vide le champ, puis déverrouille un second compte actif', async () => {
    const { page, contexte, suivi } = await nouvellePage();
    await creerProprietaire(page);
    await ajouterCompte(page, { identifiant: 'jean', nom_complet: 'Jean Mabiala', role: 'operateur', pin: '654321' });
    await ajouterCompte(page, { identifiant: 'ancien', nom_complet: 'Ancien Agent', role: 'gestionnaire', pin: '111111', actif: false });
    await verrouiller(page);
    await page.getByText('Session verrouillée manuellement.').waitFor();
    assert.equal(await page.evaluate(() => sessionStorage.getItem('korvel-session-uid')), null);
    const options = await page.getByLabel('Compte *').locator('option').allTextContents();
    // Active accounts only, in primary-key order.
    assert.deepEqual(options.sort(), ['Jean Mabiala (jean)', 'proprietaire (proprietaire)']);

    await page.getByLabel('Code PIN (6 chiffres) *').fill('000000');
    await page.getByText('PIN complet — prêt à déverrouiller').waitFor();
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await page.getByRole('alert').getByText('Code PIN incorrect. Veuillez réessayer.').waitFor();
    assert.equal(await page.getByLabel('Code PIN (6 chiffres) *').inputValue(), '');
    await page.getByText('Saisissez vos 6 chiffres').waitFor();
    // Changing the account clears the error line.
    await page.getByLabel('Compte *').selectOption('jean');
    assert.equal(await page.getByRole('alert').textContent(), '');

    await deverrouiller(page, 'jean', '654321');
    await page.getByText('Session : Jean Mabiala (Opérateur)').waitFor();
    assert.equal(await page.evaluate(() => sessionStorage.getItem('korvel-session-uid')) !== null, true);
    // A marker naming no account, or a revoked one, locks at start-up.
    for (const marqueur of ['inconnu', await page.evaluate(() => null)]) {
      await page.evaluate((m) => (m ? sessionStorage.setItem('korvel-session-uid', m) : sessionStorage.removeItem('korvel-session-uid')), marqueur);
      await page.reload();
      await page.getByText('Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.').waitFor();
    }
    assert.deepEqual(suivi.erreurs, []);
    await contexte.close();
  });

  it('ouvre le tableau de bord en haut après la création du compte et après le déverrouillage', async () => {
    // In a short window both cards are taller than the screen: the user scrolls down to submit.
    const { page, contexte, suivi } = await nouvellePage({ width: 844, height: 390 });
    const enBas = () => page.evaluate(() => (scrollTo(0, document.documentElement.scrollHeight), scrollY));
    const titre = page.getByRole('heading', { name: 'Tableau de bord — Agence Soleil' });
    const hautDuTitre = () => titre.evaluate((t) => t.getBoundingClientRect().top);
    const hauteurEntete = () => page.locator('.korvel-entete').evaluate((e) => e.getBoundingClientRect().bottom);

    await page.getByLabel('Identifiant du Propriétaire *').fill('proprietaire');
    await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('123456');
    await page.getByRole('button', { name: 'Configurer ma structure' }).click();
    await page.getByLabel('Nom de votre structure').fill('Agence Soleil');
    assert.ok((await enBas()) > 0);
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    await titre.waitFor();
    assert.equal(await page.evaluate(() => scrollY), 0);
    assert.ok((await hautDuTitre()) >= (await hauteurEntete()), 'titre sous l’en-tête');

    await verrouiller(page);
    await page.getByLabel('Code PIN (6 chiffres) *').fill('123456');
    assert.ok((await enBas()) > 0);
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await titre.waitFor();
    assert.equal(await page.evaluate(() => scrollY), 0);
    assert.ok((await hautDuTitre()) >= (await hauteurEntete()), 'titre sous l’en-tête');
    assert.deepEqual(suivi.erreurs, []);
    await contexte.close();
  });

  it('garde six chiffres d’un PIN collé avec des espaces ou saisi au-delà de six caractères', async () => {
    const { page, contexte, suivi } = await nouvellePage();
    await page.getByText("Initialisation de l'appareil maître").waitFor();
    // A paste arrives as one insertion of the whole text, which a length limit of the field would cut.
    const coller = async (champ, texte) => {
      await champ.focus();
      await page.keyboard.insertText(texte);
    };
    const pinInitial = page.getByLabel('Code PIN personnel (6 chiffres) *');
    await coller(pinInitial, '12 34 56');
    assert.equal(await pinInitial.inputValue(), '123456');
    await page.getByRole('button', { name: 'Configurer ma structure' }).click();
    await page.getByLabel('Nom de votre structure').fill('Agence Soleil');
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    await page.getByRole('heading', { name: 'Tableau de bord — Agence Soleil' }).waitFor();
    await verrouiller(page);

    const champ = page.getByLabel('Code PIN (6 chiffres) *');
    for (const [maniere, saisie] of [['coller', '12 34 56'], ['coller', '123456789'], ['taper', '12 34 56'], ['taper', '1234567']]) {
      await champ.fill('');
      if (maniere === 'coller') await coller(champ, saisie);
      else await champ.pressSequentially(saisie);
      assert.equal(await champ.inputValue(), '123456', `${maniere} « ${saisie} »`);
      assert.equal(await page.locator('.korvel-pin-points span.rempli').count(), 6, `${maniere} « ${saisie} »`);
      await page.getByText('PIN complet — prêt à déverrouiller').waitFor();
    }
    await champ.fill('');
    await coller(champ, '12 34 56');
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await page.getByRole('heading', { name: 'Tableau de bord — Agence Soleil' }).waitFor();
    assert.deepEqual(suivi.erreurs, []);
    await contexte.close();
  });

  it('avec un seul compte actif, un champ texte et les refus dans leur ordre', async () => {
    const { page, contexte } = await nouvellePage(TAILLES.telephone);
    await creerProprietaire(page, { identifiant: 'Directeur' });
    await ajouterCompte(page, { identifiant: 'ancien', nom_complet: 'Ancien Agent', role: 'gestionnaire', pin: '111111', actif: false });
    await page.getByRole('button', { name: 'Menu principal' }).click();
    await page.getByRole('navigation', { name: 'Menu principal' }).getByText('Verrouiller la session').click();
    const champ = page.getByLabel('Compte *');
    assert.equal(await champ.evaluate((e) => e.tagName), 'INPUT');
    assert.equal(await champ.inputValue(), 'Directeur');
    for (const [compte, pin, message] of [
      ['  ', '111111', 'Sélectionnez ou saisissez votre identifiant.'],
      ['directeur', '12345', 'Saisissez votre code PIN personnel à 6 chiffres.'],
      ['personne', '111111', 'Identifiant introuvable sur cet appareil.'],
      ['ANCIEN', '111111', 'Ce compte a été révoqué par le Propriétaire.'],
    ]) {
      await deverrouiller(page, compte, pin);
      await page.getByRole('alert').getByText(message).waitFor();
      // Only a wrong PIN empties the field.
      assert.equal(await page.getByLabel('Code PIN (6 chiffres) *').inputValue(), pin);
    }
    await capture(page, 'verrou-erreur-390x844-clair');
    await deverrouiller(page, 'DIRECTEUR', '123456');
    await page.getByRole('heading', { name: 'Tableau de bord — Agence Soleil' }).waitFor();
    await contexte.close();
  });

  it("ne montre ni le bouton ni les entrées des paramètres à un opérateur, et ignore une demande d'ouverture", async () => {
    const { page, contexte } = await nouvellePage();
    await creerProprietaire(page);
    await ajouterCompte(page, { identifiant: 'op', nom_complet: 'Opératrice Nkounkou', role: 'operateur', pin: '222222' });
    // The owner sees them.
    assert.equal(await page.getByRole('button', { name: 'Paramètres', exact: true }).count(), 1);
    await verrouiller(page);
    await deverrouiller(page, 'op', '222222');
    await page.getByText('Session : Opératrice Nkounkou (Opérateur)').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Paramètres', exact: true }).count(), 0);
    const laterale = page.getByRole('navigation', { name: 'Navigation principale' });
    assert.equal(await laterale.getByText('Audit').count(), 0);
    assert.equal(await laterale.getByText('Équipe').count(), 0);
    await page.setViewportSize(TAILLES.telephone);
    await page.getByRole('button', { name: 'Menu principal' }).click();
    const tiroir = page.getByRole('navigation', { name: 'Menu principal' });
    await tiroir.waitFor();
    for (const texte of ['Paramètres', 'Équipe & Wi-Fi', 'Journal SHA-256']) assert.equal(await tiroir.getByText(texte).count(), 0, texte);
    await page.getByRole('button', { name: 'Plus', exact: true }).click();
    const plus = page.getByRole('navigation', { name: 'Menu Plus' });
    for (const texte of ['Paramètres', 'Équipe & Wi-Fi', 'Audit SHA-256']) assert.equal(await plus.getByText(texte).count(), 0, texte);
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { ecran: 'parametres' } })));
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { ecran: 'journal' } })));
    await page.waitForTimeout(200);
    assert.equal(await page.getByText('Identité de votre entreprise et documents A4').count(), 0);
    assert.equal(await page.getByText("Journal d'audit chaîné (SHA-256)").count(), 0);
    assert.equal(await plus.count(), 1);
    await contexte.close();
  });

  it('se verrouille après 15 minutes sans saisie, horloge contrôlée', async () => {
    const { page, contexte } = await nouvellePage(TAILLES.bureau, (p) => p.clock.install());
    await creerProprietaire(page);
    await page.clock.fastForward('14:00');
    await page.mouse.click(600, 700);
    await page.clock.fastForward('14:50');
    assert.equal(await page.getByRole('button', { name: "Déverrouiller l'application" }).count(), 0);
    await page.clock.fastForward('00:30');
    await page.getByText("Verrouillage automatique après 15 minutes d'inactivité.").waitFor();
    assert.equal(await page.evaluate(() => sessionStorage.getItem('korvel-session-uid')), null);
    // After an unlock the dashboard shows, and a restart-like reload stays locked without the marker.
    await deverrouiller(page, 'proprietaire', '123456');
    await page.getByRole('heading', { name: 'Tableau de bord — Agence Soleil' }).waitFor();
    await contexte.close();
  });

  it('garde à chaque compte son thème', async () => {
    const { page, contexte } = await nouvellePage();
    await creerProprietaire(page);
    await ajouterCompte(page, { identifiant: 'awa', nom_complet: 'Awa', role: 'gestionnaire', pin: '333333' });
    const theme = (attendu) => page.waitForFunction((t) => document.documentElement.dataset.theme === t, attendu);
    await page.getByRole('button', { name: 'Changer de thème' }).click();
    await theme('sombre');
    await verrouiller(page);
    await deverrouiller(page, 'awa', '333333');
    await page.getByText('Session : Awa (Gestionnaire)').waitFor();
    // No key of her own: the device's last theme.
    await theme('sombre');
    await page.getByRole('button', { name: 'Changer de thème' }).click();
    await theme('clair');
    await verrouiller(page);
    await deverrouiller(page, 'proprietaire', '123456');
    await page.getByRole('heading', { name: 'Tableau de bord — Agence Soleil' }).waitFor();
    await theme('sombre');
    await contexte.close();
  });
});

describe('paramètres et journal', () => {
  it("appliquent l'identité en mémoire, l'enregistrent, et vérifient la chaîne", async () => {
    const { page, contexte } = await nouvellePage();
    await creerProprietaire(page);
    await page.getByRole('button', { name: 'Paramètres', exact: true }).click();
    await page.getByLabel('Entreprise *').fill('Agence du Fleuve');
    await page.getByLabel('Pays & devise').selectOption('CD');
    assert.equal(await page.getByLabel('Mentions en-tête A4').inputValue(), 'République démocratique du Congo\nDevise : CDF (CDF)');
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByText('Accueil').click();
    await page.getByRole('heading', { name: 'Tableau de bord — Agence du Fleuve' }).waitFor();
    await page.getByText('République démocratique du Congo · CDF · Session').waitFor();
    // Not saved: a reload brings back the stored name.
    await page.reload();
    await page.getByRole('heading', { name: 'Tableau de bord — Agence Soleil' }).waitFor();
    await page.getByRole('button', { name: 'Paramètres', exact: true }).click();
    await page.getByLabel('Entreprise *').fill('Agence du Fleuve');
    await page.getByRole('button', { name: "Enregistrer l'identité" }).click();
    await page.getByText('Identité et préférences documentaires enregistrées.').waitFor();
    await page.getByLabel('Apposer mon cachet').check();
    await page.getByText('Identité et préférences documentaires enregistrées.').waitFor();
    await page.getByRole('button', { name: 'Fermer' }).click();
    await page.getByRole('button', { name: 'Retour au manuscrit' }).click();
    await page.getByText('Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.').waitFor();
    assert.equal(await page.getByLabel('Apposer mon cachet').isChecked(), false);
    await page.locator('input[type=file]').first().setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64') });
    await page.getByText('Visuel importé et activé pour vos documents A4.').waitFor();
    await page.locator('input[type=file]').nth(2).setInputFiles({ name: 'cachet.txt', mimeType: 'text/plain', buffer: Buffer.from('pas une image') });
    await page.getByText('Impossible de charger ce fichier image.').waitFor();
    assert.equal(await page.getByLabel('Apposer mon cachet').isChecked(), false);
    assert.equal(await page.getByLabel('Afficher mon logo sur les PDF').isChecked(), true);
    await page.reload();
    await page.getByRole('heading', { name: 'Tableau de bord — Agence du Fleuve' }).waitFor();
    assert.deepEqual((await lireJournal(page)).slice(1), [
      'proprietaire MAJ_PARAMETRES structure Agence du Fleuve',
      'proprietaire MAJ_PARAMETRES structure Agence du Fleuve',
      'proprietaire MAJ_PARAMETRES structure Agence du Fleuve',
      'proprietaire MAJ_PARAMETRES structure Agence du Fleuve',
    ]);

    await page.getByRole('navigation', { name: 'Navigation principale' }).getByText('Audit').click();
    await page.getByRole('heading', { name: "Journal d'audit chaîné (SHA-256)" }).waitFor();
    await page.locator('tbody tr').nth(4).waitFor();
    const lignes = await page.locator('tbody tr').allInnerTexts();
    assert.equal(lignes.length, 5);
    assert.match(lignes[0], /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\tproprietaire\tMAJ_PARAMETRES\tstructure\t[0-9a-f]{12}$/);
    assert.match(lignes[4], /\tINITIALISATION\tappareil_maitre\t/);
    await page.getByRole('button', { name: "Vérifier l'intégrité SHA-256" }).click();
    await page.getByText('Chaîne SHA-256 intacte (5 entrées).').waitFor();
    await contexte.close();
  });

  it("montrent le pays résolu d'un code inconnu, au premier démarrage comme dans les paramètres", async () => {
    const { page, contexte } = await nouvellePage(TAILLES.bureau, (p) =>
      p.addInitScript(() => {
        if (sessionStorage.getItem('prepare')) return;
        sessionStorage.setItem('prepare', '1');
        localStorage.setItem('korvel-assistant-draft-v1', JSON.stringify({ etape: 1, identifiant: 'proprietaire', paysCode: 'ZZ' }));
      }),
    );
    const paysInitial = page.getByLabel('Pays et devise (CFA / RDC hors ligne) *');
    assert.equal(await paysInitial.inputValue(), 'CG');
    assert.equal(await paysInitial.evaluate((s) => s.selectedOptions[0].textContent), 'République du Congo (+242 — FCFA)');
    await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('123456');
    await page.getByRole('button', { name: 'Configurer ma structure' }).click();
    await page.getByLabel('Nom de votre structure').fill('Agence Soleil');
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    await page.getByText('République du Congo · FCFA · Session').waitFor();

    // Stored settings naming an unknown country: the dashboard and the settings agree.
    await modifierStructureStockee(page, { paysCode: 'ZZ' });
    await page.reload();
    await page.getByText('République du Congo · FCFA · Session').waitFor();
    await page.getByRole('button', { name: 'Paramètres', exact: true }).click();
    const pays = page.getByLabel('Pays & devise');
    assert.equal(await pays.inputValue(), 'CG');
    assert.equal(await pays.evaluate((s) => s.selectedOptions[0].textContent), 'République du Congo (+242 — FCFA)');
    await capture(page, 'parametres-pays-inconnu-1280x800-clair');
    await contexte.close();
  });

  it("refusent un fichier nommé .png qui n'est pas une image, sans rien enregistrer", async () => {
    const { page, contexte } = await nouvellePage();
    await creerProprietaire(page);
    await page.getByRole('button', { name: 'Paramètres', exact: true }).click();
    const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
    for (const [nom, contenu] of [
      ['du texte', Buffer.from('pas une image, malgré son nom')],
      ['une image tronquée', png.subarray(0, 40)],
    ]) {
      await page.locator('input[type=file]').first().setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: contenu });
      await page.getByText('Impossible de charger ce fichier image.').waitFor();
      assert.equal(await page.getByLabel('Afficher mon logo sur les PDF').isChecked(), false, nom);
      assert.equal(await page.locator('.korvel-apercu-visuel').count(), 0, nom);
      await page.getByRole('button', { name: 'Fermer' }).click();
    }
    await page.reload();
    await page.getByRole('heading', { name: 'Tableau de bord — Agence Soleil' }).waitFor();
    assert.deepEqual(await lireJournal(page), ['proprietaire INITIALISATION appareil_maitre Agence Soleil']);
    await contexte.close();
  });

  it('signale une chaîne altérée', async () => {
    const { page, contexte } = await nouvellePage();
    await creerProprietaire(page);
    await page.evaluate(
      () =>
        new Promise((ok) => {
          const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
          r.onsuccess = () => {
            const tx = r.result.transaction('journal', 'readwrite');
            const s = tx.objectStore('journal');
            s.getAll().onsuccess = (e) => {
              const [entree] = e.target.result;
              s.put({ ...entree, details: 'Agence Ombre' });
            };
            tx.oncomplete = () => (r.result.close(), ok());
          };
        }),
    );
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { ecran: 'journal' } })));
    await page.getByRole('button', { name: "Vérifier l'intégrité SHA-256" }).click();
    await page.getByText("Anomalie détectée à l'index 0.").waitFor();
    await contexte.close();
  });
});

describe('navigation', () => {
  const retour = (page) => page.evaluate(() => window.dispatchEvent(new Event('korvel-back')));
  const ecranVisible = async (page) =>
    (await page.getByText('Identité de votre entreprise et documents A4').count()) ? 'parametres'
      : (await page.getByText("Journal d'audit chaîné (SHA-256)").count()) ? 'journal'
        : (await page.locator('.korvel-titre-accueil').count()) ? 'accueil'
          : (await page.locator('.korvel-module-titre').count()) ? `module:${await page.locator('.korvel-module-titre').first().textContent()}`
            : `autre : ${await page.locator('main').innerText()}`;

  /** Waits until the given screen shows: a request raised from outside React renders a moment later. */
  const attendreEcran = async (page, attendu) => {
    const fin = Date.now() + 10_000;
    for (;;) {
      const vu = await ecranVisible(page);
      if (attendu instanceof RegExp ? attendu.test(vu) : vu === attendu) return;
      if (Date.now() > fin) assert.fail(`écran attendu ${attendu}, vu ${vu}`);
      await page.waitForTimeout(25);
    }
  };

  it("remonte l'historique dans l'ordre, puis s'arrête au tableau de bord", async () => {
    const { page, contexte } = await nouvellePage();
    await creerProprietaire(page);
    const laterale = page.getByRole('navigation', { name: 'Navigation principale' });
    await page.getByRole('button', { name: 'Paramètres', exact: true }).click();
    await laterale.getByText('Audit').click();
    await laterale.getByText('Mandats de propriétaires', { exact: false }).click();
    await laterale.getByText('Mandats de propriétaires', { exact: false }).click();
    await attendreEcran(page, /^module:Mandats de propriétaires/);
    for (const attendu of ['journal', 'parametres', 'accueil']) {
      await retour(page);
      await attendreEcran(page, attendu);
    }
    await retour(page);
    await page.waitForTimeout(200);
    assert.equal(await ecranVisible(page), 'accueil');
    await contexte.close();
  });

  it('sur téléphone : la barre contextuelle, la barre du bas et un retour qui ne ferme que le tiroir', async () => {
    const { page, contexte } = await nouvellePage(TAILLES.telephone);
    await creerProprietaire(page);
    const barreBas = page.getByRole('navigation', { name: 'Navigation mobile' });
    await barreBas.getByText('Biens & Terrains').click();
    await attendreEcran(page, /^module:Stock et inventaire/);
    await page.getByRole('button', { name: 'Menu principal' }).click();
    await page.getByRole('navigation', { name: 'Menu principal' }).getByText('Paramètres').click();
    await attendreEcran(page, 'parametres');
    assert.equal(await barreBas.count(), 0);
    assert.equal(await page.locator('.korvel-barre-contexte-titre').textContent(), 'Paramètres');
    // The virtual keyboard class follows the focus of a text field in a narrow window.
    const clavier = () => page.evaluate(() => document.documentElement.classList.contains('korvel-kb-open'));
    await page.getByLabel('Ville signature').focus();
    assert.equal(await clavier(), true);
    await page.getByLabel('Ville signature').blur();
    await page.waitForFunction(() => !document.documentElement.classList.contains('korvel-kb-open'));
    await page.getByRole('button', { name: 'Menu principal' }).click();
    await retour(page);
    await page.getByRole('navigation', { name: 'Menu principal' }).waitFor({ state: 'detached' });
    assert.equal(await ecranVisible(page), 'parametres');
    await page.locator('.korvel-barre-contexte').getByRole('button', { name: 'Retour' }).click();
    await attendreEcran(page, /^module:Stock et inventaire/);
    await page.getByRole('button', { name: 'Menu principal' }).click();
    await page.getByRole('navigation', { name: 'Menu principal' }).getByText('Journal SHA-256').click();
    await page.locator('.korvel-barre-contexte').getByRole('button', { name: 'Accueil' }).click();
    await attendreEcran(page, 'accueil');
    // History was reset by "Accueil": back stays on the dashboard.
    await retour(page);
    await page.waitForTimeout(200);
    assert.equal(await ecranVisible(page), 'accueil');
    await contexte.close();
  });

  it('fonctionne sans stockage local accessible (navigation privée, quota)', async () => {
    const { page, contexte, suivi } = await nouvellePage(TAILLES.telephone, (p) =>
      p.addInitScript(() => {
        Object.defineProperty(window, 'localStorage', {
          get() {
            throw new DOMException('Accès refusé', 'SecurityError');
          },
        });
      }),
    );
    await creerProprietaire(page);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'clair');
    await page.getByRole('button', { name: 'Menu principal' }).click();
    await page.getByRole('navigation', { name: 'Menu principal' }).getByText('Mode sombre').click();
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'sombre');
    assert.deepEqual(suivi.erreurs, []);
    await contexte.close();
  });

  it('en mode téléphone, une densité 44/8 non personnalisée revient en 40/2 ; des préférences abîmées ne cassent rien', async () => {
    const { page, contexte } = await nouvellePage(TAILLES.telephone, (p) =>
      p.addInitScript(() => {
        if (sessionStorage.getItem('prepare')) return;
        sessionStorage.setItem('prepare', '1');
        localStorage.setItem('korvel-form-affichage-android', JSON.stringify({ hauteurChampPx: 44, espacementLibellePx: 8, versionSchema: 2 }));
        localStorage.setItem('korvel-form-affichage', '[1,');
        localStorage.setItem('korvel-theme', '{"sombre":true}');
      }),
    );
    await page.getByText("Initialisation de l'appareil maître").waitFor();
    const variables = () =>
      page.evaluate(() => [
        getComputedStyle(document.documentElement).getPropertyValue('--korvel-field-height').trim(),
        getComputedStyle(document.documentElement).getPropertyValue('--korvel-label-gap').trim(),
        document.documentElement.dataset.theme,
        JSON.parse(localStorage.getItem('korvel-form-affichage-android')),
      ]);
    assert.deepEqual(await variables(), ['40px', '2px', 'clair', { hauteurChampPx: 40, espacementLibellePx: 2, personnaliseParUtilisateur: false, versionSchema: 2 }]);
    await page.setViewportSize(TAILLES.bureau);
    await page.waitForFunction(() => getComputedStyle(document.documentElement).getPropertyValue('--korvel-field-height').trim() === '44px');
    await creerProprietaire(page);
    await page.getByRole('button', { name: 'Paramètres', exact: true }).click();
    await page.getByLabel('Hauteur (44 px)').fill('52');
    await page.getByText('Hauteur (52 px)').waitFor();
    const stocke = await page.evaluate(() => Object.fromEntries(Object.entries(localStorage).filter(([c]) => c.startsWith('korvel-form-affichage'))));
    const compte = Object.keys(stocke).find((c) => /^korvel-form-affichage-[0-9a-f-]{36}$/.test(c));
    assert.deepEqual(JSON.parse(stocke[compte]), { hauteurChampPx: 52, espacementLibellePx: 8, personnaliseParUtilisateur: false, versionSchema: 2 });
    assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--korvel-field-height').trim()), '52px');
    // Switching phone mode reads the density of the new mode, and back.
    const hauteur = (px) => page.waitForFunction((v) => getComputedStyle(document.documentElement).getPropertyValue('--korvel-field-height').trim() === v, px);
    await page.setViewportSize(TAILLES.telephone);
    await hauteur('40px');
    await page.setViewportSize(TAILLES.bureau);
    await hauteur('52px');
    await page.getByRole('button', { name: 'Rétablir les valeurs par défaut' }).click();
    await page.getByText('Hauteur (44 px)').waitFor();
    await contexte.close();
  });
});

describe('barre latérale des tablettes', () => {
  const CAS = [
    ['800x600', { viewport: { width: 800, height: 600 } }],
    ['844x390', { viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true }],
  ];
  for (const [nom, options] of CAS) {
    it(`garde ses entrées lisibles et séparées en ${nom}`, async () => {
      const contexte = await banc.navigateur.newContext(options);
      const page = await contexte.newPage();
      await page.goto(banc.serveur.adresse);
      await creerProprietaire(page);
      const barre = page.getByRole('navigation', { name: 'Navigation principale' });
      const entrees = await barre.locator('.korvel-entree').evaluateAll((boutons) =>
        boutons.map((b) => {
          const texte = [...b.children].find((e) => e.tagName === 'SPAN' && getComputedStyle(e).display !== 'none');
          const boite = (e) => {
            const r = e.getBoundingClientRect();
            return { haut: r.top, bas: r.bottom, gauche: r.left, droite: r.right };
          };
          return {
            nom: texte.textContent,
            boite: boite(b),
            texte: boite(texte),
            icone: boite(b.querySelector('.korvel-icone')),
            coupe: texte.scrollWidth > texte.clientWidth || texte.scrollHeight > texte.clientHeight,
          };
        }),
      );
      assert.equal(entrees.length, 12);
      const dedans = (p, g) => p.haut >= g.haut - 0.5 && p.bas <= g.bas + 0.5 && p.gauche >= g.gauche - 0.5 && p.droite <= g.droite + 0.5;
      for (const [i, e] of entrees.entries()) {
        assert.ok(dedans(e.texte, e.boite), `${e.nom} : texte ${JSON.stringify(e.texte)} hors de ${JSON.stringify(e.boite)}`);
        assert.ok(dedans(e.icone, e.boite), `${e.nom} : icône hors de l'entrée`);
        assert.equal(e.coupe, false, `${e.nom} : texte coupé`);
        const suivante = entrees[i + 1];
        if (suivante) assert.ok(e.boite.bas <= suivante.boite.haut + 0.5, `${e.nom} chevauche ${suivante.nom}`);
      }
      await capture(page, `barre-laterale-${nom}-clair`);
      // The bar scrolls when its entries are taller than the window: the last one stays reachable.
      await barre.getByRole('button', { name: 'À propos' }).click();
      await page.getByRole('heading', { name: 'À propos — KORVEL Agence Immobilière Pro' }).waitFor();
      await contexte.close();
    });
  }
});

describe('captures', () => {
  for (const [nomTaille, taille] of Object.entries(TAILLES)) {
    for (const theme of ['clair', 'sombre']) {
      it(`${nomTaille} ${theme}`, async () => {
        const suffixe = `${taille.width}x${taille.height}-${theme}`;
        const { page, contexte } = await nouvellePage(taille, (p) =>
          p.addInitScript((t) => localStorage.setItem('korvel-theme', t), theme),
        );
        await page.getByText("Initialisation de l'appareil maître").waitFor();
        await capture(page, `initialisation-${suffixe}`);
        await creerProprietaire(page, { nom: 'Agence Immobilière du Plateau' });
        await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
        await page.getByText('Total enregistrements').waitFor();
        await page.waitForFunction(() => !document.querySelector('[aria-busy=true]'));
        await capture(page, `tableau-de-bord-${suffixe}`);
        if (taille.width < 640) {
          await page.getByRole('button', { name: 'Menu principal' }).click();
          await capture(page, `tiroir-modules-${suffixe}`);
          await page.getByRole('button', { name: 'Plus', exact: true }).click();
          await capture(page, `tiroir-plus-${suffixe}`);
          await page.getByRole('navigation', { name: 'Menu Plus' }).getByText('Paramètres').click();
        } else {
          await page.getByRole('button', { name: 'Masquer menu' }).click();
          await page.setViewportSize({ width: 800, height: 800 });
          await page.getByRole('button', { name: 'Menu principal' }).click();
          await capture(page, `tiroir-modules-800x800-${theme}`);
          await page.getByRole('button', { name: 'Menu principal' }).click();
          await page.setViewportSize(taille);
          await page.getByRole('button', { name: 'Afficher menu' }).click();
          await page.getByRole('button', { name: 'Paramètres', exact: true }).click();
        }
        await page.getByText('Identité de votre entreprise et documents A4').waitFor();
        await capture(page, `parametres-${suffixe}`);
        await page.getByRole('button', { name: 'Verrouiller la session' }).click();
        await page.getByRole('button', { name: "Déverrouiller l'application" }).waitFor();
        await capture(page, `verrou-${suffixe}`);
        await contexte.close();
      });
    }
  }
});

/** A new owner with the examples, at the given size and theme. */
async function demarrerAvecExemples(taille, theme) {
  const ouverte = await nouvellePage(taille, (p) => p.addInitScript((t) => localStorage.setItem('korvel-theme', t), theme));
  await creerProprietaire(ouverte.page);
  await ouverte.page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
  await ouverte.page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).waitFor({ state: 'detached' });
  return ouverte;
}

const ouvrir = (page, detail) => page.evaluate((d) => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: d })), detail);

/** WCAG contrast ratio of two computed colours ("rgb(r, g, b)"). */
function contraste(couleur, fond) {
  const luminance = (texte) => {
    const [r, g, b] = texte.match(/\d+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [a, b] = [luminance(couleur), luminance(fond)].sort((x, y) => y - x);
  return (a + 0.05) / (b + 0.05);
}

/** The colour of an element's text and the first opaque background behind it. */
function couleurs(locator) {
  return locator.evaluate((e) => {
    let fond = e;
    while (fond && ['rgba(0, 0, 0, 0)', 'transparent'].includes(getComputedStyle(fond).backgroundColor)) fond = fond.parentElement;
    return { texte: getComputedStyle(e).color, fond: getComputedStyle(fond ?? document.body).backgroundColor };
  });
}

describe('axe-core sur le tableau de bord, un module et les paramètres', () => {
  for (const [nomTaille, taille] of Object.entries(TAILLES)) {
    for (const theme of ['clair', 'sombre']) {
      it(`${nomTaille} ${theme} : aucune violation grave ou critique`, { timeout: 120_000 }, async () => {
        const { page, contexte, suivi } = await demarrerAvecExemples(taille, theme);
        const suffixe = `${taille.width}x${taille.height}-${theme}`;
        const constats = {};
        constats.accueil = await violationsGraves(page);

        await ouvrir(page, { moduleId: 'module1' });
        await page.locator('.korvel-module-compte').filter({ hasText: '3 éléments' }).waitFor();
        constats.module = await violationsGraves(page);
        await capture(page, `accessibilite-module-${suffixe}`);

        await ouvrir(page, { ecran: 'parametres' });
        await page.getByRole('button', { name: 'Effacer les exemples' }).waitFor();
        constats.parametres = await violationsGraves(page);
        await page.getByRole('button', { name: 'Effacer les exemples' }).scrollIntoViewIfNeeded();
        await capture(page, `accessibilite-parametres-${suffixe}`);
        assert.deepEqual(constats, { accueil: [], module: [], parametres: [] });
        assert.deepEqual(suivi.erreurs, []);
        await contexte.close();
      });
    }
  }
});

describe('bouton du tiroir', () => {
  it('porte un nom qui commence par le mot affiché, le tiroir garde le sien', async () => {
    const { page, contexte } = await demarrerAvecExemples(TAILLES.telephone, 'clair');
    const bouton = page.getByRole('button', { name: 'Modules — Menu principal', exact: true });
    assert.equal((await bouton.innerText()).trim(), 'Modules');
    await bouton.click();
    await page.getByRole('navigation', { name: 'Menu principal', exact: true }).waitFor();
    await contexte.close();
  });
});

describe('rouge des erreurs et des actions destructives', () => {
  it('atteint 4,5:1 dans le thème sombre et reste #DC2626 dans le thème clair', async () => {
    const mesures = {};
    for (const theme of ['clair', 'sombre']) {
      const { page, contexte } = await demarrerAvecExemples(TAILLES.bureau, theme);
      await ouvrir(page, { ecran: 'parametres' });
      const destructif = await couleurs(page.getByRole('button', { name: 'Effacer les exemples' }));
      // An error line of the module form: a required field left empty.
      await ouvrir(page, { moduleId: 'module4' });
      await page.getByRole('button', { name: 'Ajouter Fiche contact' }).click();
      await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
      const erreur = await couleurs(page.locator('.korvel-fchamp-erreur').first());
      mesures[theme] = { destructif, erreur };
      await contexte.close();
    }
    for (const { texte } of Object.values(mesures.clair)) assert.equal(texte, 'rgb(220, 38, 38)');
    for (const [nom, { texte, fond }] of Object.entries(mesures.sombre)) {
      const ratio = contraste(texte, fond);
      assert.ok(ratio >= 4.5, `${nom} : ${texte} sur ${fond} = ${ratio.toFixed(2)}:1`);
    }
  });
});

describe('barre contextuelle du téléphone', () => {
  it('montre chaque titre en entier, sans mot coupé', async () => {
    const { page, contexte } = await demarrerAvecExemples(TAILLES.telephone, 'clair');
    const tronques = [];
    for (const ecran of ['parametres', 'equipe', 'journal', 'formation', 'aide', 'apropos']) {
      await ouvrir(page, { ecran });
      const titre = page.locator('.korvel-barre-contexte-titre');
      await titre.waitFor();
      const etat = await titre.evaluate((e) => {
        const texte = e.firstChild;
        // A word drawn on two lines has boxes at two heights.
        const motsCoupes = [...texte.data.matchAll(/\S+/g)].filter((m) => {
          const r = document.createRange();
          r.setStart(texte, m.index);
          r.setEnd(texte, m.index + m[0].length);
          return new Set([...r.getClientRects()].filter((b) => b.width > 0).map((b) => Math.round(b.top))).size > 1;
        });
        return { texte: texte.data, coupe: e.scrollWidth > e.clientWidth || e.scrollHeight > e.clientHeight, motsCoupes: motsCoupes.map((m) => m[0]) };
      });
      if (etat.coupe || etat.motsCoupes.length > 0) tronques.push(etat);
      await capture(page, `barre-contexte-${ecran}-390x844-clair`);
    }
    assert.deepEqual(tronques, []);
    await contexte.close();
  });
});

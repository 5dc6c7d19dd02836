// The LAN share end to end, both halves real: the owner's window (build/korvel under Xvfb, driven
// by WebDriver) starts the share from the team screen; a phone-sized Chromium reaches its server
// through a test host name, as a collaborator's phone on the Wi-Fi would (a non-secure origin: no
// Web Crypto digest or key derivation there), joins with the invitation and works on the agency's
// files.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { lancerChromium, surveiller } from '../outils/chromium.mjs';
import { KORVEL, dossierCaptures } from '../outils/korvel.mjs';
import { activerPartage, attendreValeur, creerCollaborateur, initialiserProprietaire, lireMeta, lireTable } from '../outils/partage-lan.mjs';
import { ouvrirEchange, TelephoneLan } from '../outils/telephone-lan.mjs';
import { PiloteWebDriver, environnementProfil } from '../outils/webdriver.mjs';

const HOTE = 'korvel-lan.test';
const M4 = 'module4';

/** On the principal: opens a contact of the directory in its form, changes one field, saves. */
async function modifierSurLeMaitre(pilote, nom, cle, valeur) {
  await pilote.executer(`window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { moduleId: 'module4' } }));`);
  await pilote.attendreTexte(nom);
  await pilote.executer(
    `const ligne = [...document.querySelectorAll('tr')].find((r) => r.textContent.includes(arguments[0]));
     [...ligne.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Ouvrir').click();`,
    [nom],
  );
  await pilote.attendreTexte('Modifier');
  await pilote.cliquer('Modifier');
  await pilote.attendre(async () => pilote.executer(`return document.getElementById('f-' + arguments[0]) !== null`, [cle]), 10_000, 'formulaire absent');
  await pilote.executer(
    `const champ = document.getElementById('f-' + arguments[0]);
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(champ, arguments[1]);
     champ.dispatchEvent(new Event('input', { bubbles: true }));`,
    [cle, valeur],
  );
  await pilote.cliquer('Mettre à jour');
  await pilote.attendreTexte('Modifications enregistrées.');
}

describe('partage Wi-Fi local : fenêtre maître et téléphone collaborateur', { timeout: 600_000 }, () => {
  let profil;
  let pilote;
  let navigateur;
  let telephone;
  let contexte;
  let suivi;
  let adresse;

  const capturerFenetre = async (nom) => writeFileSync(join(dossierCaptures(), `${nom}.png`), await pilote.capture());
  const capturerTelephone = (nom) => telephone.screenshot({ path: join(dossierCaptures(), `${nom}.png`) });
  const bandeau = () => telephone.locator('.korvel-lan-bandeau');
  /** The state the dashboard's "Mode collaborateur" card shows. */
  const carteCollaborateur = () => telephone.locator('.korvel-indicateur').filter({ hasText: 'Mode collaborateur' }).locator('strong').textContent();

  before(async () => {
    profil = mkdtempSync(join(tmpdir(), 'korvel-bureau-lan-'));
    pilote = await PiloteWebDriver.demarrer({ ...environnementProfil(profil), KORVEL_HOTES_LAN: HOTE });
    await pilote.ouvrir(KORVEL);
    navigateur = await lancerChromium({ argumentsEnPlus: [`--host-resolver-rules=MAP ${HOTE} 127.0.0.1`] });
  });
  after(async () => {
    await navigateur?.close();
    await pilote?.arreter();
    if (profil) rmSync(profil, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
  });

  it("le propriétaire active le partage et invite une collaboratrice depuis l'écran de l'équipe", async () => {
    await initialiserProprietaire(pilote, { exemples: true });
    const port = await activerPartage(pilote);
    await pilote.attendreTexte('Aucun collaborateur connecté pour le moment.');
    const lien = await creerCollaborateur(pilote, { nom: 'Awa Diallo', identifiant: 'awa', motDePasse: 'initial1', pin: '246810', role: 'gestionnaire' });
    // The invitation is built on the server's address, not the window's own scheme; its secret
    // is in the fragment, which the phone's browser never sends.
    assert.match(lien, new RegExp(`^http://[^/]+:${port}/rejoindre-equipe\\?invite=\\d{6}#cle=[0-9a-f]{32}$`));
    const journal = await lireTable(pilote, 'journal');
    assert.ok(journal.some((e) => e.action === 'DEMARRAGE_WIFI_LOCAL' && e.details === 'actif'));
    // Saved for the phone's test.
    adresse = { base: `http://${HOTE}:${port}`, code: /invite=(\d{6})#/.exec(lien)[1], fragment: lien.slice(lien.indexOf('#')), port };
  });

  it('la collaboratrice rejoint depuis son téléphone avec le lien, personnalise ses accès et se connecte', async () => {
    contexte = await navigateur.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
    telephone = await contexte.newPage();
    suivi = surveiller(telephone);
    await telephone.goto(`${adresse.base}/rejoindre-equipe?invite=${adresse.code}${adresse.fragment}`);
    await telephone.getByRole('heading', { name: "Rejoindre l'équipe" }).waitFor();
    assert.equal(await telephone.evaluate(() => window.isSecureContext), false);
    assert.equal(await telephone.getByLabel("Code d'invitation à 6 chiffres *").inputValue(), adresse.code);
    await capturerTelephone('lan-rejoindre-telephone');
    await telephone.getByRole('button', { name: "Valider le code d'invitation" }).click();
    await telephone.getByText('Invitation validée pour Awa Diallo. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.').waitFor();
    await telephone.getByLabel('Mot de passe initial (remis par le Propriétaire) *').fill('initial1');
    await telephone.getByLabel('Code PIN initial à 6 chiffres *').fill('246810');
    await telephone.getByLabel('Nouveau mot de passe personnel (6+ car.) *').fill('personnel2');
    await telephone.getByLabel('Confirmer le nouveau mot de passe *').fill('personnel2');
    await telephone.getByLabel('Nouveau PIN (6 chiffres) *').fill('246810');
    await telephone.getByLabel('Confirmer le nouveau PIN *').fill('246810');
    await telephone.getByRole('button', { name: "Enregistrer mes accès et ouvrir l'application" }).click();
    await telephone.getByText('Choisissez un PIN personnel différent du PIN initial.').waitFor();
    await telephone.getByLabel('Nouveau PIN (6 chiffres) *').fill('975310');
    await telephone.getByLabel('Confirmer le nouveau PIN *').fill('975310');
    await capturerTelephone('lan-premier-acces-telephone');
    await telephone.getByRole('button', { name: "Enregistrer mes accès et ouvrir l'application" }).click();
    // Five key derivations in pure JavaScript on a non-secure origin.
    await bandeau().getByText('Connecté au Wi-Fi équipe · Awa Diallo (Gestionnaire)').waitFor({ timeout: 180_000 });
    await telephone.getByRole('heading', { name: /^Tableau de bord/ }).waitFor();
    // The first-access card was scrolled to its button: the dashboard still opens at its top, the
    // banner in sight, with the collaborator's card beside the two counts.
    assert.equal(await telephone.evaluate(() => window.scrollY), 0);
    assert.equal(await carteCollaborateur(), 'Wi-Fi synchronisé');
    await capturerTelephone('lan-bandeau-en-ligne-telephone');
    // The phone works on the principal's data: it has no database of its own.
    assert.deepEqual(await telephone.evaluate(async () => (await indexedDB.databases()).map((d) => d.name)), []);

    // The owner's table shows the first access done, and the device in the card.
    await pilote.attendre(async () => (await pilote.texte()).includes('Appareils secondaires connectés (1)'), 15_000, 'appareil absent');
    const comptes = await lireTable(pilote, 'comptes');
    assert.equal(comptes.find((c) => c.identifiant === 'awa').premier_acces, false);
    // The account table is drawn only once scrolled into view: its cell is read from the DOM.
    const premierAcces = () =>
      pilote.executer(
        `const l = [...document.querySelectorAll('.korvel-equipe-comptes tbody tr')].find((r) => r.querySelector('td')?.textContent === 'awa');
         return l?.querySelector('td[data-libelle="Premier accès"]')?.textContent ?? '';`,
      );
    await attendreValeur(premierAcces, (t) => t === 'Personnalisé', 5000, "le tableau des comptes n'a pas suivi");
    await capturerFenetre('lan-carte-appareil-bureau');
  });

  it("une fiche créée sur le téléphone arrive chez le propriétaire avec son entrée de journal, une suppression y laisse un marqueur", async () => {
    await telephone.evaluate((id) => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { moduleId: id } })), M4);
    await telephone.getByRole('button', { name: 'Ajouter Fiche contact' }).click();
    await telephone.getByLabel(/^Nom complet \/ Société/).fill('Mireille Okemba');
    await telephone.getByLabel(/^Téléphone \/ WhatsApp/).fill('+242 06 123 45 67');
    await telephone.getByLabel(/^Quartier \/ Zone/).fill('Poto-Poto');
    const debut = Date.now();
    await telephone.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await telephone.getByText('Enregistrement créé avec succès.').waitFor();
    const cree = await attendreValeur(
      () => lireTable(pilote, 'clients_immo'),
      (liste) => liste.some((e) => e.nom_complet === 'Mireille Okemba'),
      3000 + 2000,
      "la fiche du téléphone n'est pas arrivée",
    );
    const delai = Date.now() - debut;
    assert.ok(delai < 5000, `arrivée en ${delai} ms`);
    const fiche = cree.find((e) => e.nom_complet === 'Mireille Okemba');
    const journal = await lireTable(pilote, 'journal');
    assert.ok(journal.some((e) => e.utilisateur === 'awa' && e.action === 'CREATION' && e.cible === `clients_immo:${fiche.id}`));

    // A deletion on the phone: the record goes and a tombstone stays on the principal.
    // An example client no example lease refers to: deleting one a lease refers to is refused.
    const references = new Set((await lireTable(pilote, 'baux')).flatMap((b) => [b.locataire, b.proprietaire]));
    const exemple = cree.find((e) => e.est_exemple === true && !references.has(e.id));
    await telephone.evaluate(() => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { moduleId: 'module4' } })));
    await telephone.getByLabel(`Sélectionner ${exemple.nom_complet}`).check();
    await telephone.getByRole('button', { name: 'Supprimer (1)' }).click();
    await telephone.getByRole('button', { name: 'Confirmer la suppression' }).click();
    await attendreValeur(
      async () => (await lireMeta(pilote, 'tombstones_sync')) ?? [],
      (liste) => liste.some((t) => t.id === exemple.id && t.deleted_by === 'awa'),
      5000,
      'pas de marqueur de suppression',
    );
    assert.ok(!(await lireTable(pilote, 'clients_immo')).some((e) => e.id === exemple.id));
  });

  it("un bail et un encaissement envoyés du téléphone arrivent chez le propriétaire, l'encaissement « À vérifier » au nom de la collaboratrice ; un encaissement sur un bail inconnu y est refusé", async () => {
    // No rent screen on the phone yet: the changes go sealed through a session of the same device
    // (its key read from the phone's storage), as its queue sends them.
    const appareil = JSON.parse(await telephone.evaluate(() => localStorage.getItem('korvel-wifi-device')));
    const session = new TelephoneLan(`http://127.0.0.1:${adresse.port}`).adopter(appareil);
    assert.equal((await session.connecter('awa', '975310', 'personnel2')).statut, 200);
    const envoyer = async (corps) => session.requete('POST', '/api/wifi/mutate', corps);
    const bail = {
      id: 'BAIL-LAN', locataire: 'L1', proprietaire: 'P1', bien: 'BIEN1', type_bail: 'Habitation', date_debut: '01/12/2026', frequence: 'Mensuel',
      jour_echeance: 5, loyer: 250000, charges: 0, revisions: [], mois_caution: 2, mois_avance: 2, taux_honoraires: 10, etat: 'Actif',
    };
    const paiement = (id, bailId) => ({
      id, bail: bailId, date_paiement: '05/12/2026', montant: 250000, nature: 'Loyer et charges', mode: 'MTN Mobile Money',
      reference_operateur: `REF-${id}`, etat: 'À vérifier', encaisse_par: 'awa',
    });
    for (const [op, table, record] of [['op-bail-lan', 'baux', bail], ['op-enc-lan', 'encaissements', paiement('ENC-LAN', 'BAIL-LAN')], ['op-enc-inconnu', 'encaissements', paiement('ENC-INCONNU', 'BAIL-404')]]) {
      const r = await envoyer({ op_uuid: op, type: 'upsert', table, record });
      assert.equal(r.statut, 200, JSON.stringify(r.corps));
    }
    const refusee = await envoyer({ op_uuid: 'op-comptes', type: 'upsert', table: 'comptes', record: { id: 'pirate' } });
    assert.deepEqual([refusee.statut, refusee.corps.code], [400, 'table_inconnue']);
    const encaissements = await attendreValeur(
      () => lireTable(pilote, 'encaissements'),
      (liste) => liste.some((e) => e.id === 'ENC-LAN'),
      5000,
      "l'encaissement du téléphone n'est pas arrivé",
    );
    // Beside the examples' leases and payments.
    const sansExemples = (liste) => liste.filter((e) => !e.est_exemple);
    assert.deepEqual(sansExemples(encaissements).map((e) => [e.id, e.etat, e.montant]), [['ENC-LAN', 'À vérifier', 250000]]);
    assert.deepEqual(sansExemples(await lireTable(pilote, 'baux')).map((b) => b.id), ['BAIL-LAN']);
    const journal = await attendreValeur(
      () => lireTable(pilote, 'journal'),
      (liste) => liste.some((e) => e.action === 'REFUS_MODIFICATION_WIFI'),
      5000,
      "pas d'entrée de refus",
    );
    assert.ok(journal.some((e) => e.utilisateur === 'awa' && e.action === 'CREATION' && e.cible === 'encaissements:ENC-LAN'));
    const refus = journal.find((e) => e.action === 'REFUS_MODIFICATION_WIFI');
    assert.deepEqual([refus.utilisateur, refus.cible], ['awa', 'encaissements:ENC-INCONNU']);
    assert.match(refus.details, /Le bail « BAIL-404 » n'existe pas/);
    // The server took the refused payment; the owner's next publication takes it back from the phones.
    await attendreValeur(
      async () => (await session.requete('GET', '/api/wifi/snapshot')).corps.tables.encaissements.filter((e) => !e.est_exemple).map((e) => e.id),
      (ids) => ids.length === 1 && ids[0] === 'ENC-LAN',
      5000,
      'le serveur garde l’encaissement refusé',
    );
    assert.equal((await session.requete('POST', '/api/wifi/logout', {})).statut, 200);
  });

  /** On the phone: opens Mireille's contact in its form and types a district. */
  async function modifierSurLeTelephone(quartier) {
    await telephone.evaluate(() => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { moduleId: 'module4' } })));
    await telephone.getByRole('cell', { name: /^Mireille Oke/ }).click();
    await telephone.getByRole('button', { name: 'Modifier' }).click();
    await telephone.getByLabel(/^Quartier \/ Zone/).fill(quartier);
  }
  const mireille = async () => (await lireTable(pilote, 'clients_immo')).find((e) => e.nom_complet === 'Mireille Okemba');

  it('hors ligne, la modification attend dans la file, le bandeau passe à l’orange, puis elle arrive au retour du réseau', async () => {
    await contexte.setOffline(true);
    await modifierSurLeTelephone('Bacongo');
    await telephone.getByRole('button', { name: 'Mettre à jour' }).click();
    await telephone.getByText('Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.').waitFor();
    await bandeau().getByText('Hors ligne (brouillons locaux actifs) · Awa Diallo (Gestionnaire)').waitFor();
    assert.equal(await bandeau().locator('strong').textContent(), ' · 1 opération(s) en attente');
    assert.equal(await bandeau().evaluate((e) => getComputedStyle(e).backgroundColor), 'rgb(180, 83, 9)');
    assert.equal((await mireille()).ville_quartier, 'Poto-Poto');
    await capturerTelephone('lan-bandeau-hors-ligne-telephone');
    await telephone.evaluate(() => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { ecran: 'accueil' } })));
    await telephone.getByRole('heading', { name: /^Tableau de bord/ }).waitFor();
    assert.equal(await carteCollaborateur(), 'Hors ligne');
    await capturerTelephone('lan-tableau-de-bord-hors-ligne-telephone');
    await contexte.setOffline(false);
    await attendreValeur(mireille, (e) => e.ville_quartier === 'Bacongo', 15_000, "la modification en attente n'est pas arrivée");
    await bandeau().getByText('Connecté au Wi-Fi équipe · Awa Diallo (Gestionnaire)').waitFor();
    assert.equal(await carteCollaborateur(), 'Wi-Fi synchronisé');
    assert.equal(await bandeau().locator('strong').count(), 0);
    assert.equal(await bandeau().evaluate((e) => getComputedStyle(e).backgroundColor), 'rgb(29, 63, 145)');
  });

  it("hors ligne, un encaissement saisi sur le téléphone attend dans la file puis arrive chez le propriétaire « À vérifier », en un tirage, journalisé au nom de la collaboratrice", async () => {
    const record = {
      id: 'ENC-HORS-LIGNE', bail: 'BAIL-LAN', date_paiement: '05/01/2027', montant: 175000, nature: 'Loyer et charges', mode: 'Airtel Money',
      operateur: 'Airtel Money', reference_operateur: 'AM-2701-0042', numero_payeur: '+242 05 532 18 40', nom_payeur: 'Mme Nkounkou', encaisse_par: 'awa', etat: 'À vérifier',
    };
    await contexte.setOffline(true);
    // No rent screen yet: the payment goes through the function the module screens submit with,
    // the shell's own (found from the banner up the component tree), and so through its queue.
    const reponse = await telephone.evaluate(async (r) => {
      const element = document.querySelector('.korvel-lan-bandeau');
      const cle = Object.keys(element).find((k) => k.startsWith('__reactFiber$'));
      let fibre = element[cle];
      while (fibre && !fibre.memoizedProps?.secondaire?.soumettre) fibre = fibre.return;
      const { ok, horsLigne } = await fibre.memoizedProps.secondaire.soumettre({ type: 'upsert', table: 'encaissements', record: r });
      return { ok, horsLigne };
    }, record);
    assert.deepEqual(reponse, { ok: true, horsLigne: true });
    await bandeau().getByText(/1 opération\(s\) en attente/).waitFor();
    assert.ok(!(await lireTable(pilote, 'encaissements')).some((e) => e.id === record.id));

    await contexte.setOffline(false);
    // The queue empties at the phone's next synchronisation; one pull of the owner's window (every 2 s) brings it.
    await attendreValeur(() => bandeau().locator('strong').count(), (n) => n === 0, 15_000, 'la file du téléphone ne se vide pas');
    const envoye = Date.now();
    const arrives = await attendreValeur(
      () => lireTable(pilote, 'encaissements'),
      (liste) => liste.some((e) => e.id === record.id),
      5000,
      "l'encaissement hors ligne n'est pas arrivé",
    );
    const delai = Date.now() - envoye;
    assert.ok(delai < 5000, `arrivé en ${delai} ms`);
    const arrive = arrives.find((e) => e.id === record.id);
    assert.deepEqual([arrive.etat, arrive.montant, arrive.est_exemple], ['À vérifier', 175000, false]);
    const journal = await attendreValeur(
      () => lireTable(pilote, 'journal'),
      (liste) => liste.some((e) => e.cible === `encaissements:${record.id}`),
      5000,
      "pas d'entrée de journal",
    );
    const entree = journal.find((e) => e.cible === `encaissements:${record.id}`);
    assert.deepEqual([entree.utilisateur, entree.action], ['awa', 'CREATION']);
    assert.equal(entree.details, 'version=1; montant=175000; mode=Airtel Money; reference=AM-2701-0042; etat=À vérifier');
  });

  it('un conflit de version ouvre le dialogue ; garder la version locale la range au-dessus de la version distante', async () => {
    await modifierSurLeTelephone('Moungali');
    await modifierSurLeMaitre(pilote, 'Mireille Okemba', 'ville_quartier', 'Talangaï');
    const distante = await attendreValeur(mireille, (e) => e.ville_quartier === 'Talangaï', 5000, 'modification du maître absente');
    // The principal's save is published at once, before the phone sends its own.
    await new Promise((r) => setTimeout(r, 1500));
    await telephone.getByRole('button', { name: 'Mettre à jour' }).click();
    await telephone.getByRole('heading', { name: 'Conflit de synchronisation (1 restant)' }).waitFor();
    await capturerTelephone('lan-conflit-telephone');
    await telephone.getByRole('button', { name: 'Garder ma version locale' }).click();
    const gardee = await attendreValeur(mireille, (e) => e.ville_quartier === 'Moungali', 10_000, 'la version locale gardée est absente');
    assert.ok(gardee.version_enregistrement > distante.version_enregistrement, `${gardee.version_enregistrement} ≤ ${distante.version_enregistrement}`);
  });

  it('une modification faite sur le maître arrive sur le téléphone sans retélécharger toutes les fiches', async () => {
    // The exchanges are sealed: the test opens them with the session key the phone holds.
    const { cle } = JSON.parse(await telephone.evaluate(() => sessionStorage.getItem('korvel-wifi-secondary-channel')));
    const reponses = [];
    const ecouter = (r) => {
      if (!r.url().includes('/api/wifi/canal') || r.status() !== 200) return;
      reponses.push(
        r.body().then((corps) => {
          const { requete, reponse } = ouvrirEchange(cle, r.url(), r.request().postDataBuffer(), corps);
          return requete.chemin.startsWith('/api/wifi/snapshot') && reponse.statut === 200 ? [requete.chemin, reponse.corps] : null;
        }),
      );
    };
    telephone.on('response', ecouter);
    await modifierSurLeMaitre(pilote, 'Mireille Okemba', 'nom_complet', 'Mireille Okemba-Ngoma');
    await telephone.evaluate(() => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { moduleId: 'module4' } })));
    await telephone.getByText('Mireille Okemba-Ngoma').first().waitFor({ timeout: 15_000 });
    telephone.off('response', ecouter);
    const recues = (await Promise.all(reponses)).filter((e) => e !== null);
    assert.ok(recues.length > 0);
    for (const [url, corps] of recues) {
      assert.match(url, /\?depuis=\d+$/);
      assert.equal(typeof corps.depuis, 'number', url);
      assert.ok(Object.values(corps.tables).flat().length <= 2, `${Object.values(corps.tables).flat().length} fiches reçues`);
    }
    assert.ok(recues.some(([, c]) => c.tables.clients_immo.some((e) => e.nom_complet === 'Mireille Okemba-Ngoma')));
  });

  it("révoquer l'appareil renvoie le téléphone à l'écran pour rejoindre avec le message du serveur", async () => {
    await pilote.executer(`window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { ecran: 'equipe' } }));`);
    await pilote.attendreTexte('Révoquer cet appareil');
    await pilote.cliquer('Révoquer cet appareil');
    await pilote.attendreTexte('Appareil « awa (Navigateur collaborateur) » déconnecté et révoqué immédiatement.');
    await pilote.attendreTexte('Appareils secondaires connectés (0)');
    await telephone.getByRole('heading', { name: "Rejoindre l'équipe" }).waitFor({ timeout: 15_000 });
    await telephone.getByText('Session révoquée par le Propriétaire.').waitFor();
    const journal = await lireTable(pilote, 'journal');
    assert.ok(journal.some((e) => e.action === 'REVOCATION_APPAREIL_WIFI' && e.cible === 'awa (Navigateur collaborateur)'));
    assert.deepEqual(suivi.erreurs.filter((e) => !/Failed to load resource|ERR_INTERNET_DISCONNECTED|net::/.test(e)), []);
    await contexte.close();
  });
});

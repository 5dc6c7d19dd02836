// What a listener on the office Wi-Fi gets from the LAN share: the owner's window (build/korvel)
// and a phone Chromium go through join, first access, login, a snapshot, a change and a logout
// while a proxy in the test records every byte between them. The recording holds no credential
// digest, no token, no salt and none of the agency's known values; each API request replayed as
// recorded is refused, and nothing changes on the principal.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { createConnection, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { lancerChromium } from '../outils/chromium.mjs';
import { KORVEL } from '../outils/korvel.mjs';
import { activerPartage, attendreValeur, creerCollaborateur, initialiserProprietaire, lireTable } from '../outils/partage-lan.mjs';
import { PiloteWebDriver, environnementProfil } from '../outils/webdriver.mjs';

const HOTE = 'korvel-lan.test';

/** A TCP proxy on 127.0.0.1 to `port`, keeping both directions of every connection. */
function proxyEnregistreur(port) {
  const connexions = [];
  const serveur = createServer((client) => {
    const enregistree = { client: [], serveur: [] };
    connexions.push(enregistree);
    const amont = createConnection({ host: '127.0.0.1', port });
    client.on('data', (d) => enregistree.client.push(d));
    amont.on('data', (d) => enregistree.serveur.push(d));
    client.pipe(amont);
    amont.pipe(client);
    client.on('error', () => amont.destroy());
    amont.on('error', () => client.destroy());
  });
  return new Promise((ok) =>
    serveur.listen(0, '127.0.0.1', () =>
      ok({
        port: serveur.address().port,
        connexions: () => connexions.map((c) => ({ client: Buffer.concat(c.client), serveur: Buffer.concat(c.serveur) })),
        fermer: () => new Promise((fin) => serveur.close(fin)),
      }),
    ),
  );
}

/** Sends bytes as they were recorded, straight to the server; its status code. */
function rejouer(port, octets) {
  return new Promise((ok, echec) => {
    const recu = [];
    const s = createConnection({ host: '127.0.0.1', port }, () => s.end(octets));
    s.setTimeout(30_000, () => s.destroy(new Error('délai dépassé')));
    s.on('data', (d) => recu.push(d));
    s.on('end', () => ok(Number(Buffer.concat(recu).toString('latin1').slice(9, 12))));
    s.on('error', echec);
  });
}

describe("partage Wi-Fi local : ce qu'une écoute du Wi-Fi enregistre", { timeout: 600_000 }, () => {
  let profil;
  let pilote;
  let navigateur;

  before(async () => {
    profil = mkdtempSync(join(tmpdir(), 'korvel-bureau-ecoute-'));
    pilote = await PiloteWebDriver.demarrer({ ...environnementProfil(profil), KORVEL_HOTES_LAN: HOTE });
    await pilote.ouvrir(KORVEL);
    navigateur = await lancerChromium({ argumentsEnPlus: [`--host-resolver-rules=MAP ${HOTE} 127.0.0.1`] });
  });
  after(async () => {
    await navigateur?.close();
    await pilote?.arreter();
    if (profil) rmSync(profil, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
  });

  it("l'enregistrement ne contient ni empreinte, ni jeton, ni sel, ni donnée, et rien ne se rejoue", async () => {
    await initialiserProprietaire(pilote, { exemples: true });
    const port = await activerPartage(pilote);
    const lien = await creerCollaborateur(pilote, { nom: 'Awa Diallo', identifiant: 'awa', motDePasse: 'initial1', pin: '246810', role: 'gestionnaire' });
    const initial = (await lireTable(pilote, 'comptes')).find((c) => c.identifiant === 'awa');
    const proxy = await proxyEnregistreur(port);
    const adresse = lien.replace(/^http:\/\/[^/]+/, `http://${HOTE}:${proxy.port}`);

    const contexte = await navigateur.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
    const telephone = await contexte.newPage();
    await telephone.goto(adresse);
    await telephone.getByRole('button', { name: "Valider le code d'invitation" }).click();
    await telephone.getByLabel('Mot de passe initial (remis par le Propriétaire) *').fill('initial1');
    await telephone.getByLabel('Code PIN initial à 6 chiffres *').fill('246810');
    await telephone.getByLabel('Nouveau mot de passe personnel (6+ car.) *').fill('personnel2');
    await telephone.getByLabel('Confirmer le nouveau mot de passe *').fill('personnel2');
    await telephone.getByLabel('Nouveau PIN (6 chiffres) *').fill('975310');
    await telephone.getByLabel('Confirmer le nouveau PIN *').fill('975310');
    await telephone.getByRole('button', { name: "Enregistrer mes accès et ouvrir l'application" }).click();
    await telephone.locator('.korvel-lan-bandeau').getByText('Connecté au Wi-Fi équipe · Awa Diallo (Gestionnaire)').waitFor({ timeout: 180_000 });
    const jeton = await telephone.evaluate(() => sessionStorage.getItem('korvel-wifi-secondary-token'));
    assert.match(jeton, /^[0-9a-f]{64}$/);
    // A change: a contact created on the phone, which the owner receives.
    await telephone.evaluate(() => window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { moduleId: 'module4' } })));
    await telephone.getByRole('button', { name: 'Ajouter Fiche contact' }).click();
    await telephone.getByLabel(/^Nom complet \/ Société/).fill('Mireille Okemba');
    await telephone.getByLabel(/^Téléphone \/ WhatsApp/).fill('+242 06 123 45 67');
    await telephone.getByLabel(/^Quartier \/ Zone/).fill('Poto-Poto');
    await telephone.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await telephone.getByText('Enregistrement créé avec succès.').waitFor();
    await attendreValeur(() => lireTable(pilote, 'clients_immo'), (l) => l.some((e) => e.nom_complet === 'Mireille Okemba'), 10_000, 'fiche absente');
    await telephone.locator('.korvel-lan-bandeau').getByRole('button', { name: 'Déconnexion' }).click();
    await telephone.getByRole('heading', { name: "Rejoindre l'équipe" }).waitFor();
    await contexte.close();
    await proxy.fermer();

    const connexions = proxy.connexions();
    const enregistrement = Buffer.concat(connexions.flatMap((c) => [c.client, c.serveur])).toString('latin1');
    const api = connexions.filter((c) => /^POST \/api\/wifi\//.test(c.client.toString('latin1')));
    assert.ok(api.some((c) => c.client.toString('latin1').startsWith('POST /api/wifi/canal')), 'aucune requête de session enregistrée');
    const compte = (await lireTable(pilote, 'comptes')).find((c) => c.identifiant === 'awa');
    assert.equal(compte.premier_acces, false);
    const clients = await lireTable(pilote, 'clients_immo');
    const secrets = {
      'empreinte du PIN initial': initial.pin_hash_hex,
      'empreinte du mot de passe initial': initial.mot_de_passe_hash_hex,
      'sel initial': initial.sel_hex,
      'nouvelle empreinte du PIN': compte.pin_hash_hex,
      'nouvelle empreinte du mot de passe': compte.mot_de_passe_hash_hex,
      'nouveau sel': compte.sel_hex,
      jeton: jeton,
      'secret de l’invitation': /#cle=([0-9a-f]{32})/.exec(lien)[1],
      'nom saisi': 'Mireille Okemba',
      'téléphone saisi': '+242 06 123 45 67',
    };
    const lisible = (texte, valeur) => texte.includes(valeur) || texte.includes(Buffer.from(valeur, 'utf8').toString('latin1'));
    for (const [nom, valeur] of Object.entries(secrets)) {
      assert.ok(typeof valeur === 'string' && valeur.length >= 6, `${nom} : ${valeur}`);
      assert.ok(!lisible(enregistrement, valeur), `${nom} lisible dans l'enregistrement`);
    }
    // The agency's records as the snapshots carried them. (The example records' texts also ship
    // inside the application's own files, which stay plain: they are looked for in the API only.)
    const echangesApi = Buffer.concat(api.flatMap((c) => [c.client, c.serveur])).toString('latin1');
    for (const fiche of clients.filter((e) => e.est_exemple).slice(0, 5)) {
      for (const champ of ['nom_complet', 'telephone', 'id']) {
        if (typeof fiche[champ] === 'string' && fiche[champ].length >= 6) assert.ok(!lisible(echangesApi, fiche[champ]), `${fiche.id}.${champ} lisible`);
      }
    }

    // Each API request, replayed: refused (the challenge request only hands a new sealed one).
    const avant = { clients: clients.length, journal: (await lireTable(pilote, 'journal')).length };
    for (const c of api) {
      const ligne = c.client.toString('latin1').split('\r\n')[0];
      const statut = await rejouer(port, c.client);
      if (ligne.startsWith('POST /api/wifi/defi')) assert.equal(statut, 200, ligne);
      else assert.ok(statut >= 400 && statut < 500, `${ligne} rejouée : ${statut}`);
    }
    // Two pull cycles later the principal has nothing new.
    await new Promise((r) => setTimeout(r, 5000));
    assert.equal((await lireTable(pilote, 'clients_immo')).length, avant.clients);
    assert.equal((await lireTable(pilote, 'journal')).length, avant.journal);
  });
});

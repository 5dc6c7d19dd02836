// The real window: a fresh profile starts on the owner initialisation; after the owner is
// created, a restart of the application shows the lock screen (session storage does not survive
// it) and the data is still there.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { KORVEL, dossierCaptures } from '../outils/korvel.mjs';
import { fenetreSurProfilNeuf } from '../outils/webdriver.mjs';

describe('fenêtre : initialisation puis verrouillage au redémarrage', () => {
  let fenetre;
  let pilote;

  before(async () => {
    fenetre = await fenetreSurProfilNeuf(KORVEL, 'korvel-verrou-');
    pilote = fenetre.pilote;
  });
  after(async () => {
    await fenetre?.fermer();
  });

  it("montre l'initialisation sur un profil neuf et crée le Propriétaire", async () => {
    await pilote.attendreTexte("Initialisation de l'appareil maître");
    writeFileSync(join(dossierCaptures(), 'bureau-initialisation-1200x800.png'), await pilote.capture());
    await pilote.saisir('Identifiant du Propriétaire *', 'Gérant');
    await pilote.saisir('Code PIN personnel (6 chiffres) *', '482916');
    await pilote.saisir('Pays et devise (CFA / RDC hors ligne) *', 'SN');
    await pilote.cliquer('Configurer ma structure');
    await pilote.saisir('Nom de votre structure', 'Agence Teranga');
    await pilote.cliquer('Créer le compte et démarrer');
    await pilote.attendreTexte('Tableau de bord — Agence Teranga');
    assert.match(await pilote.texte(), /Sénégal · FCFA · Session : Gérant \(Propriétaire\)/);
  });

  it('se verrouille au redémarrage, et retrouve ses données après le déverrouillage', async () => {
    await pilote.fermer();
    await pilote.ouvrir(KORVEL);
    await pilote.attendreTexte("Déverrouiller l'application");
    const page = await pilote.texte();
    assert.match(page, /Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales\./);
    assert.equal(await pilote.executer("return sessionStorage.getItem('korvel-session-uid')"), null);
    writeFileSync(join(dossierCaptures(), 'bureau-verrou-1200x800.png'), await pilote.capture());
    await pilote.saisir('Compte *', 'gérant');
    await pilote.saisir('Code PIN (6 chiffres) *', '482916');
    await pilote.cliquer("Déverrouiller l'application");
    await pilote.attendreTexte('Tableau de bord — Agence Teranga');
  });
});

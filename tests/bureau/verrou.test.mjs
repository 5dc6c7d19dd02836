// The real window: a fresh profile starts on the owner initialisation; after the owner is
// created, a restart of the application shows the lock screen (session storage does not survive
// it) and the data is still there.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { KORVEL, dossierCaptures } from '../outils/korvel.mjs';
import { fenetreSurProfilNeuf } from '../outils/webdriver.mjs';

const texte = (pilote) => pilote.executer('return document.body.innerText');

/** Types into a field found by its label text, as React expects (the value setter, then input). */
function saisir(pilote, libelle, valeur) {
  return pilote.executer(
    `const l = [...document.querySelectorAll('label')].find((e) => e.firstElementChild?.textContent === arguments[0]);
     const champ = l.querySelector('input, select');
     const proto = champ.tagName === 'SELECT' ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(proto, 'value').set.call(champ, arguments[1]);
     champ.dispatchEvent(new Event(champ.tagName === 'SELECT' ? 'change' : 'input', { bubbles: true }));`,
    [libelle, valeur],
  );
}

function cliquer(pilote, intitule) {
  return pilote.executer(`[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0]).click();`, [intitule]);
}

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
    await pilote.attendre(async () => (await texte(pilote)).includes("Initialisation de l'appareil maître"), 15_000, 'pas d’initialisation');
    writeFileSync(join(dossierCaptures(), 'bureau-initialisation-1200x800.png'), await pilote.capture());
    await saisir(pilote, 'Identifiant du Propriétaire *', 'Gérant');
    await saisir(pilote, 'Code PIN personnel (6 chiffres) *', '482916');
    await saisir(pilote, 'Pays et devise (CFA / RDC hors ligne) *', 'SN');
    await cliquer(pilote, 'Configurer ma structure');
    await saisir(pilote, 'Nom de votre structure', 'Agence Teranga');
    await cliquer(pilote, 'Créer le compte et démarrer');
    await pilote.attendre(async () => (await texte(pilote)).includes('Tableau de bord — Agence Teranga'), 15_000, 'pas de tableau de bord');
    assert.match(await texte(pilote), /Sénégal · FCFA · Session : Gérant \(Propriétaire\)/);
  });

  it('se verrouille au redémarrage, et retrouve ses données après le déverrouillage', async () => {
    await pilote.fermer();
    await pilote.ouvrir(KORVEL);
    await pilote.attendre(async () => (await texte(pilote)).includes("Déverrouiller l'application"), 15_000, 'pas d’écran de verrouillage');
    const page = await texte(pilote);
    assert.match(page, /Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales\./);
    assert.equal(await pilote.executer("return sessionStorage.getItem('korvel-session-uid')"), null);
    writeFileSync(join(dossierCaptures(), 'bureau-verrou-1200x800.png'), await pilote.capture());
    await saisir(pilote, 'Compte *', 'gérant');
    await saisir(pilote, 'Code PIN (6 chiffres) *', '482916');
    await cliquer(pilote, "Déverrouiller l'application");
    await pilote.attendre(async () => (await texte(pilote)).includes('Tableau de bord — Agence Teranga'), 15_000, 'données perdues');
  });
});

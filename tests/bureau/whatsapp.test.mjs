// The real window: "WhatsApp" on a record view hands the host's opener (replaced here by a script
// that writes down its arguments, through KORVEL_OUVREUR) the exact click-to-chat link of the
// record summary, with no recipient so that the user picks the contact.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { KORVEL } from '../outils/korvel.mjs';
import { PiloteWebDriver, environnementProfil } from '../outils/webdriver.mjs';

const M4 = 'Répertoire propriétaires bailleurs, locataires, acquéreurs et démarcheurs';
// The contact directory's fields in definition order, with their labels: the summary's lines.
const CHAMPS_M4 = [
  ['code_contact', 'Code fiche'],
  ['nom_complet', 'Nom complet / Société'],
  ['profil_contact', 'Profil'],
  ['telephone', 'Téléphone / WhatsApp'],
  ['ville_quartier', 'Quartier / Zone'],
  ['budget_recherche', 'Critère / Budget'],
  ['date_inscription', 'Date fiche'],
  ['statut', 'Statut'],
  ['observations', "Pièce d'identité, préférences, solvabilité & historique visites"],
];

describe('fenêtre : partage WhatsApp d’une fiche', { timeout: 120_000 }, () => {
  let profil;
  let pilote;
  let trace;

  before(async () => {
    profil = mkdtempSync(join(tmpdir(), 'korvel-bureau-whatsapp-'));
    trace = join(profil, 'ouvreur.txt');
    const ouvreur = join(profil, 'ouvreur.sh');
    writeFileSync(ouvreur, `#!/bin/sh\nprintf '%s\\n' "$@" >> '${trace}'\n`);
    chmodSync(ouvreur, 0o755);
    pilote = await PiloteWebDriver.demarrer({ ...environnementProfil(profil), KORVEL_OUVREUR: ouvreur });
    await pilote.ouvrir(KORVEL);
  });
  after(async () => {
    await pilote?.arreter();
    if (profil) rmSync(profil, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
  });

  it("remet à l'ouvreur de l'hôte le lien exact du récapitulatif, sans destinataire", async () => {
    await pilote.attendreTexte("Initialisation de l'appareil maître");
    await pilote.saisir('Identifiant du Propriétaire *', 'Gérant');
    await pilote.saisir('Code PIN personnel (6 chiffres) *', '482916');
    await pilote.cliquer('Configurer ma structure');
    await pilote.saisir('Nom de votre structure', 'Agence Teranga');
    await pilote.cliquer('Créer le compte et démarrer');
    await pilote.attendreTexte('Charger des exemples (5 modules)');
    await pilote.cliquer('Charger des exemples (5 modules)');
    await pilote.attendre(async () => !(await pilote.texte()).includes('Charger des exemples'), 15_000, 'exemples non chargés');
    await pilote.executer(
      `[...document.querySelectorAll('nav[aria-label="Navigation principale"] button')].find((b) => b.textContent.trim().startsWith(arguments[0])).click();`,
      [M4],
    );
    await pilote.attendreTexte('CLI-IMM-001');
    await pilote.executer(
      `const ligne = [...document.querySelectorAll('tr')].find((r) => r.textContent.includes('CLI-IMM-001'));
       [...ligne.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Ouvrir').click();`,
    );
    await pilote.attendreTexte('Fiche Fiche contact — CLI-IMM-001');
    const fiche = await pilote.executerAsync(`
      const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
      await new Promise((ok) => (r.onsuccess = ok));
      const g = r.result.transaction('clients_immo').objectStore('clients_immo').getAll();
      await new Promise((ok) => (g.onsuccess = ok));
      r.result.close();
      return g.result.find((e) => e.code_contact === 'CLI-IMM-001');`);
    await pilote.cliquer('WhatsApp');
    await pilote.attendreTexte('WhatsApp ouvert avec le récapitulatif de la fiche.');
    await pilote.attendre(async () => existsSync(trace), 10_000, "l'ouvreur n'a pas été lancé");

    const lignes = ['*Agence Teranga — Fiche contact*'];
    for (const [cle, libelle] of CHAMPS_M4) {
      const valeur = fiche[cle];
      if (valeur !== undefined && valeur !== null && String(valeur).trim() !== '') lignes.push(`- ${libelle} : ${valeur}`);
    }
    const attendu = `https://wa.me/?text=${encodeURIComponent(lignes.join('\n'))}`;
    assert.equal(readFileSync(trace, 'utf8'), `${attendu}\n`);
  });
});

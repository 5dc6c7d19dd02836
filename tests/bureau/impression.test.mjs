// Printing from the real window. WebKit ignores print() in a view controlled by automation, so
// WebDriver only prepares the profile and takes the measures (where to click, what each screen
// looks like); the application is then started again on its own, with the system print dialog
// answering itself into a PDF file, and driven with the real pointer and keyboard.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { KORVEL, arreterProcessus, dossierCaptures } from '../outils/korvel.mjs';
import { environnementProfil, fenetreSurProfilNeuf } from '../outils/webdriver.mjs';
import { attendreImage, cliquerDans, imageFenetre, imageStable, png, taper, trouverFenetre } from '../outils/x11.mjs';
import { motsDuPdf, policesDuPdf } from '../outils/pdf.mjs';

const TITRE_FENETRE = 'KORVEL Agence Immobilière Pro';
const M1 = 'Transactions immobilières, baux, encaissements loyers, ventes et honoraires';
const PIN = '482916';

/**
 * Centre, in window pixels, of the first element matching `selecteur` whose text starts with
 * `texte`; the element is clicked afterwards when `cliquer` is set.
 */
function viser(pilote, selecteur, texte, cliquer) {
  return pilote.executer(
    `const e = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim().startsWith(arguments[1]));
     const r = e.getBoundingClientRect();
     if (arguments[2]) e.click();
     return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];`,
    [selecteur, texte, cliquer],
  );
}

describe('impression depuis la vraie fenêtre, sans automatisation', { timeout: 150_000 }, () => {
  let fenetre;
  let application;
  let sortie = '';
  let pdf;
  // One step a screen: what the window looks like, where to click on it, what to type there.
  const etapes = [];

  before(async () => {
    fenetre = await fenetreSurProfilNeuf(KORVEL, 'korvel-bureau-impression-');
    const { pilote } = fenetre;
    await pilote.attendreTexte("Initialisation de l'appareil maître");
    await pilote.saisir('Identifiant du Propriétaire *', 'Gérant');
    await pilote.saisir('Code PIN personnel (6 chiffres) *', PIN);
    await pilote.cliquer('Configurer ma structure');
    await pilote.saisir('Nom de votre structure', 'Agence Teranga');
    await pilote.cliquer('Créer le compte et démarrer');
    await pilote.attendreTexte('Charger des exemples (5 modules)');
    await pilote.cliquer('Charger des exemples (5 modules)');
    await pilote.attendre(async () => !(await pilote.texte()).includes('Charger des exemples'), 15_000, 'exemples non chargés');

    // The same path as the user will take after a restart, measured on the way.
    await pilote.fermer();
    await pilote.ouvrir(KORVEL);
    const id = await trouverFenetre(TITRE_FENETRE);
    const etape = async (nom, selecteur, texte, { cliquer = true, clavier = null } = {}) => {
      await pilote.capture();
      const image = await imageStable(id);
      etapes.push({ nom, image, point: await viser(pilote, selecteur, texte, cliquer), clavier });
    };
    await pilote.attendreTexte("Déverrouiller l'application");
    await etape("l'écran de verrouillage", 'input[type=password]', '', { cliquer: false, clavier: PIN });
    await pilote.saisir('Code PIN (6 chiffres) *', PIN);
    await pilote.cliquer("Déverrouiller l'application");
    await pilote.attendreTexte('Tableau de bord — Agence Teranga');
    await etape('le tableau de bord', 'nav[aria-label="Navigation principale"] button', M1);
    await pilote.attendreTexte('3 éléments');
    await etape('la liste du module', 'button', 'Aperçu');
    await pilote.attendreTexte('Enregistrer PDF');
    await etape("l'aperçu A4", '[role=dialog] button', 'Imprimer', { cliquer: false });
    await pilote.arreter();
  });

  after(async () => {
    if (application) await arreterProcessus(application);
    await fenetre?.fermer();
  });

  it("imprime l'état de la liste depuis l'aperçu, au clavier et à la souris", async () => {
    pdf = join(fenetre.profil, 'impression.pdf');
    application = spawn(KORVEL, [], {
      env: { ...environnementProfil(fenetre.profil), KORVEL_IMPRESSION_PDF: pdf },
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    application.stdout.on('data', (morceau) => (sortie += morceau));
    const terminee = new Promise((resoudre, rejeter) => {
      const delai = setTimeout(() => rejeter(new Error(`pas de fin d'impression ; sortie : ${sortie}`)), 30_000);
      application.stdout.on('data', () => sortie.includes('impression-terminee') && (clearTimeout(delai), resoudre()));
      application.on('exit', (code) => (clearTimeout(delai), rejeter(new Error(`korvel terminé (${code})`))));
    });
    terminee.catch(() => {});
    const id = await trouverFenetre(TITRE_FENETRE, application.pid);

    for (const { nom, image, point, clavier } of etapes) {
      await attendreImage(id, image, 20_000, nom);
      cliquerDans(id, point);
      if (clavier) taper(id, clavier, 'Return');
    }
    await terminee;
    writeFileSync(join(dossierCaptures(), 'bureau-impression-apercu-1200x800.png'), png(imageFenetre(id)));
    assert.ok(existsSync(pdf), 'pas de PDF imprimé');
  });

  it("le PDF imprimé est l'état en A4, sans rien de l'interface autour", () => {
    assert.ok(pdf && existsSync(pdf), 'pas de PDF imprimé');
    execFileSync('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', '-singlefile', pdf, join(dossierCaptures(), 'bureau-impression-page1')], { timeout: 20_000 });
    // The list is landscape: the dialog was given an A4 sheet turned.
    const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8', timeout: 10_000 });
    assert.match(info, /^Page size:\s+842(\.\d+)? x 595(\.\d+)? pts \(A4\)$/m);
    assert.match(info, /^Pages:\s+1$/m);
    // The frame's document was printed, not the window's.
    assert.match(info, new RegExp(`^Title:\\s+État — ${M1}$`, 'm'));
    const texte = motsDuPdf(pdf);
    // The printed page carries the document faces, whatever fonts the machine has.
    const polices = policesDuPdf(pdf);
    assert.ok(polices.length > 0 && polices.every((p) => /Roboto/.test(p.nom) && p.incorporee), JSON.stringify(polices));
    for (const attendu of [
      'Agence Teranga',
      `ÉTAT — ${M1.toUpperCase()}`,
      'Locataire / Acquéreur',
      'Reste à percevoir',
      'M. Gildas Nkounkou (cadre télécoms)',
      'TOTAL (3)',
      '7 050 000 FCFA',
      'Fait à Brazzaville',
    ]) {
      assert.ok(texte.includes(attendu), `« ${attendu} » absent du PDF : ${texte}`);
    }
    // Neither the window around the preview nor the preview's own sheet notes.
    for (const absent of ['Masquer menu', 'Mandats de propriétaires', 'Tableau de bord', 'Enregistrer PDF', 'Plein écran', '9 colonnes']) {
      assert.ok(!texte.includes(absent), `« ${absent} » dans le PDF : ${texte}`);
    }
  });
});

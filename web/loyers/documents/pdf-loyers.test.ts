// Real PDFs of every rent document, rendered by pdfmake in Node and read back with poppler; the QR
// code is decoded from the drawn page by zbar. Each kind is also drawn once as PNG under
// build/screenshots/ to be looked at.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { bail, paiement } from '../essai.test-outil';
import { contenuAvis, contenuQuittance, contenuRecu, contenuRecuProvisoire, contenuRelance, etatDesImpayes, type ResultatContenu } from './contenu';
import type { ContenuDocument } from './document-emis';
import { ACOMPTE, BAILLEUR, SIGNATURE, SOLDE, biens, clients, numerote, source, structure } from './essai-documents.test-outil';
import { genererPdfDocumentLoyer, genererPdfEtatImpayes, texteVerification } from './pdf-loyers';

const dossier = mkdtempSync(join(tmpdir(), 'korvel-pdf-loyers-'));
const captures = join(process.cwd(), 'build', 'screenshots');
mkdirSync(captures, { recursive: true });
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

function contenu(r: ResultatContenu, numero: string, date: string): ContenuDocument {
  if (!r.ok) throw new Error(r.message);
  return numerote(r.demande.contenu, numero, date);
}

/** Writes the PDF, draws its first page as PNG under build/screenshots/ and returns its words. */
function lire(base64: string, nom: string): string {
  const chemin = join(dossier, `${nom}.pdf`);
  writeFileSync(chemin, Buffer.from(base64, 'base64'));
  execFileSync('pdftoppm', ['-png', '-r', '80', '-f', '1', '-l', '1', '-singlefile', chemin, join(captures, `loyers-${nom}`)]);
  return execFileSync('pdftotext', ['-raw', chemin, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ').trim();
}

/** The text of the QR codes zbar finds on the first page drawn at 200 dpi. */
function qrDe(base64: string): string {
  const chemin = join(dossier, 'qr.pdf');
  writeFileSync(chemin, Buffer.from(base64, 'base64'));
  execFileSync('pdftoppm', ['-png', '-r', '200', '-f', '1', '-l', '1', '-singlefile', chemin, join(dossier, 'qr')]);
  return execFileSync('zbarimg', ['--quiet', '--raw', join(dossier, 'qr.png')], { encoding: 'utf8' }).trim();
}

const sansEspaces = (t: string) => t.replace(/\s+/g, ' ');

describe('documents de loyer relus dans le PDF', () => {
  it('reçu d’un paiement partiel : « Ce reçu ne vaut pas quittance. », le reste, jamais « Quittance de loyer »', async () => {
    const c = contenu(contenuRecu(source([SIGNATURE, ACOMPTE], '10/02/2027'), 'E2'), 'R-AGE-2027-0003', '10/02/2027');
    const texte = lire(await genererPdfDocumentLoyer(c, undefined, 'ABCDEFGHJK'), 'recu');
    expect(texte).toContain('REÇU DE PAIEMENT');
    expect(texte).toContain('Ce reçu ne vaut pas quittance.');
    expect(texte).toContain('Reste à payer 150 000 FCFA');
    expect(texte).toContain('Réf. : R-AGE-2027-0003');
    expect(texte).not.toMatch(/quittance de loyer/i);
  });

  it('quittance : loyer et charges à part, somme en lettres, paiements, code et QR lisible ; réimprimée à l’identique', async () => {
    const c = contenu(contenuQuittance(source([SIGNATURE, ACOMPTE, SOLDE], '20/02/2027'), 2), 'Q-AGE-2027-0001', '20/02/2027');
    const pdf = await genererPdfDocumentLoyer(c, undefined, 'K7M2Q9XRTA');
    const texte = lire(pdf, 'quittance');
    expect(texte).toContain('QUITTANCE DE LOYER');
    expect(texte).toContain('Loyer 230 000 FCFA');
    expect(texte).toContain('Charges 20 000 FCFA');
    expect(texte).toContain('Total réglé 250 000 FCFA');
    expect(texte).toContain('Arrêté à la somme de deux cent cinquante mille francs CFA.');
    expect(texte).toContain(`en qualité de mandataire du bailleur ${BAILLEUR}`);
    expect(texte).toContain('10/02/2027 Espèces ESP-0042 100 000 FCFA');
    expect(texte).toContain('20/02/2027 Airtel Money AM-77812 150 000 FCFA');
    expect(texte).toContain('Code de vérification : K7M2Q9XRTA');
    expect(texte).toContain('Fait à Brazzaville, le 20/02/2027');
    expect(texte).not.toContain('Ce reçu ne vaut pas quittance.');
    expect(qrDe(pdf)).toBe(texteVerification('Q-AGE-2027-0001', 'K7M2Q9XRTA'));
    expect(lire(await genererPdfDocumentLoyer(structuredClone(c), undefined, 'K7M2Q9XRTA'), 'quittance-bis')).toBe(texte);
  });

  it.each([
    ['avis', () => contenu(contenuAvis(source([SIGNATURE, ACOMPTE], '25/02/2027')), 'AV-AGE-2027-0012', '25/02/2027'), ["AVIS D'ÉCHÉANCE", 'Solde antérieur 150 000 FCFA', 'Total à payer 400 000 FCFA', "Date d'échéance 05/03/2027", 'Modalités de paiement']],
    ['relance', () => contenu(contenuRelance(source([SIGNATURE], '15/03/2027'), 2), 'RL-AGE-2027-0002', '15/03/2027'), ['LETTRE DE RELANCE', 'Deuxième rappel', 'Échéances concernées', '05/02/2027 250 000 FCFA 0 FCFA 250 000 FCFA 38 j', 'huit jours']],
    [
      'mise-en-demeure',
      () => contenu(contenuRelance(source([SIGNATURE], '15/03/2027', { bail: bail({ loyer: 230000, charges: 20000, type_bail: 'Commercial / Professionnel' }) }), 3), 'MD-AGE-2027-0001', '15/03/2027'),
      ['MISE EN DEMEURE', 'La présente lettre vaut mise en demeure.', 'Clause non respectée', "un mois à compter de la réception", 'cinq cent mille francs CFA'],
    ],
  ] as const)('%s', async (nom, fabriquer, attendus) => {
    const texte = lire(await genererPdfDocumentLoyer(fabriquer(), undefined, 'ZXCVBNMLKJ'), nom);
    for (const t of attendus) expect(texte).toContain(sansEspaces(t));
    expect(texte).toContain('Code de vérification : ZXCVBNMLKJ');
  });

  it('reçu provisoire : titre, attente de validation, ni numéro ni code', async () => {
    const c = contenuRecuProvisoire(source([SIGNATURE], '10/02/2027'), paiement('E9', '10/02/2027', 100000, { etat: 'À vérifier', encaisse_par: 'Agent terrain' }));
    const texte = lire(await genererPdfDocumentLoyer(c), 'recu-provisoire');
    expect(texte).toContain('REÇU PROVISOIRE');
    expect(texte).toContain('en attente de validation');
    expect(texte).not.toContain('Réf. :');
    expect(texte).not.toContain('Code de vérification');
  });

  it('état des impayés : tranches, sous-totaux par bailleur et total', async () => {
    const autre = bail({ id: 'B2', locataire: 'L2', proprietaire: 'P2', bien: 'BIEN2', loyer: 400000, date_debut: '01/01/2027' });
    const etat = etatDesImpayes({ baux: [bail({ loyer: 230000, charges: 20000 }), autre], encaissements: [SIGNATURE], clients, biens, aLaDate: '15/03/2027' });
    const texte = lire(await genererPdfEtatImpayes(etat, structure), 'etat-impayes');
    expect(texte).toContain('ÉTAT DES IMPAYÉS');
    for (const t of ['0–30 jours', '31–60 jours', '61–90 jours', 'Plus de 90 jours']) expect(texte).toContain(t);
    expect(texte).toContain(`Sous-total ${BAILLEUR}`);
    expect(texte).toMatch(/TOTAL \(2 baux\).*1 700 000 FCFA/);
  });
});

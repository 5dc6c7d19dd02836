// The owner's documents read back from real PDFs: the management statement's figures, chart and
// verification code, the deposit statement's deductions and deadline, and their WhatsApp texts.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { decompteRestitution } from '../depots';
import { periodeDuMois } from '../gerance';
import { indexerEncaissements } from '../imputation';
import { jour, paiement } from '../essai.test-outil';
import type { OperationProprietaire } from '../operations-proprietaires';
import { contenuDecompteCaution, contenuReleveGerance } from './contenu-gerance';
import { codeDeVerification, empreinteDocument } from './registre';
import { BAIL, biens, clients, numerote, structure } from './essai-documents.test-outil';
import { genererPdfDocumentLoyer, texteVerification } from './pdf-loyers';
import { lienWhatsAppDocument, texteWhatsAppDocument } from './whatsapp-loyers';

const dossier = mkdtempSync(join(tmpdir(), 'korvel-pdf-gerance-'));
const captures = join(process.cwd(), 'build', 'screenshots');
mkdirSync(captures, { recursive: true });
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

function lire(base64: string, nom: string, dpi = '80'): { texte: string; png: string } {
  const chemin = join(dossier, `${nom}.pdf`);
  writeFileSync(chemin, Buffer.from(base64, 'base64'));
  const png = join(captures, `loyers-${nom}`);
  execFileSync('pdftoppm', ['-png', '-r', dpi, '-f', '1', '-l', '1', '-singlefile', chemin, png]);
  return { texte: execFileSync('pdftotext', ['-raw', chemin, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ').trim(), png: `${png}.png` };
}

const proprietaires = new Map(clients);
proprietaires.set('P1', { ...clients.get('P1'), telephone: '+33 6 12 34 56 78' });
const CAUTION = paiement('C1', '01/12/2026', 500000, { nature: 'Caution' });
const payes = [CAUTION, paiement('E1', '05/02/2027', 300000), paiement('E2', '20/02/2027', 250000)];
const depense: OperationProprietaire = { id: 'O1', proprietaire: 'P1', bien: 'BIEN1', date: '10/02/2027', sorte: 'Dépense pour le compte du propriétaire', montant: 20000, mode: 'Espèces', note: 'Plomberie', etat: 'Enregistrée' };

describe("documents du propriétaire relus dans le PDF", { timeout: 90_000 }, () => {
  it('relevé de gérance : 550 000 encaissés à 10 %, 20 000 de dépense → 55 000 d’honoraires, 475 000 à reverser, code et QR', async () => {
    const demande = contenuReleveGerance({ proprietaire: 'P1', baux: [BAIL], index: indexerEncaissements(payes), operations: [depense], periode: periodeDuMois({ annee: 2027, mois: 2 }), clients: proprietaires, biens, structure });
    expect(demande.bail).toBeUndefined();
    const c = numerote(demande.contenu, 'RG-AGE-2027-0001', '01/03/2027');
    expect(c.releve?.serie.at(-1)).toEqual({ libelle: '02/2027', du: 250000, encaisse: 550000 });
    const code = codeDeVerification(empreinteDocument(c));
    const pdf = await genererPdfDocumentLoyer(c, undefined, code);
    const { texte } = lire(pdf, 'releve-gerance');
    for (const attendu of [
      'RELEVÉ DE GÉRANCE',
      'Propriétaire : Albert Ngoma — période du 01/02/2027 au 28/02/2027',
      'Loyers et charges encaissés 550 000 FCFA',
      'Honoraires de gestion -55 000 FCFA',
      'Dépenses pour votre compte -20 000 FCFA',
      'Solde à reverser 475 000 FCFA',
      'Plomberie : 20 000 FCFA',
      'détenus pour les locataires 500 000 FCFA',
      'Appelé Encaissé',
      `Code de vérification : ${code}`,
      'RG-AGE-2027-0001',
    ]) expect(texte).toContain(attendu);
    const chemin = join(dossier, 'qr.pdf');
    writeFileSync(chemin, Buffer.from(pdf, 'base64'));
    // The verification corner sits beside the signature, on the last page.
    const pages = /Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [chemin], { encoding: 'utf8' }))![1]!;
    execFileSync('pdftoppm', ['-png', '-r', '200', '-f', pages, '-l', pages, '-singlefile', chemin, join(dossier, 'qr')]);
    expect(execFileSync('zbarimg', ['--quiet', '--raw', join(dossier, 'qr.png')], { encoding: 'utf8' }).trim()).toBe(texteVerification(c.numero, code));
    const message = texteWhatsAppDocument(c, code).replace(/[^\S\n]/g, ' ');
    expect(message).toContain('Bonjour Albert Ngoma,');
    expect(message).toContain('*Solde à reverser : 475 000 FCFA*');
    expect(lienWhatsAppDocument(c, code)).toMatch(/^https:\/\/wa\.me\/33612345678\?text=/);
  });

  it("relevé d'un propriétaire sans bail : il le dit, tout à zéro", async () => {
    const demande = contenuReleveGerance({ proprietaire: 'P2', baux: [BAIL], index: indexerEncaissements(payes), operations: [], periode: periodeDuMois({ annee: 2027, mois: 2 }), clients, biens, structure });
    const { texte } = lire(await genererPdfDocumentLoyer(numerote(demande.contenu, 'RG-AGE-2027-0002', '01/03/2027'), undefined, 'ABCDEFGHJK'), 'releve-sans-bail');
    expect(texte).toContain("Ce propriétaire n'a aucun bail.");
    expect(texte).toContain('Solde à reverser 0 FCFA');
  });

  it('décompte du dépôt : 500 000 détenus, 40 000 retenus, sortie le 31/05 → 460 000 à restituer avant le 30/06', async () => {
    const bail = { ...BAIL, date_sortie: '31/05/2027' };
    const d = decompteRestitution(bail, indexerEncaissements(payes).get('B1'), [], { retenues: [{ motif: 'Peinture du séjour', montant: 40000 }], deduireImpayes: false, aLaDate: jour('02/06/2027'), delaiMois: 1 });
    const r = contenuDecompteCaution(d, { bail, clients, biens, structure });
    if (!r.ok) throw new Error(r.message);
    expect(r.demande.bail?.id).toBe('B1');
    const c = numerote(r.demande.contenu, 'DG-AGE-2027-0001', '02/06/2027');
    const { texte } = lire(await genererPdfDocumentLoyer(c, undefined, 'K7M2Q9XRTA'), 'decompte-caution');
    for (const attendu of [
      'DÉCOMPTE DE RESTITUTION DU DÉPÔT DE GARANTIE',
      'Dépôt de garantie détenu 500 000 FCFA',
      'Peinture du séjour 40 000 FCFA',
      'Montant à restituer 460 000 FCFA',
      'Date limite de restitution 30/06/2027',
      'Code de vérification : K7M2Q9XRTA',
    ]) expect(texte).toContain(attendu);
    expect(texteWhatsAppDocument(c, 'K7M2Q9XRTA').replace(/[^\S\n]/g, ' ')).toContain('*Montant à restituer : 460 000 FCFA* au plus tard le 30/06/2027');
    const sansMotif = decompteRestitution(bail, indexerEncaissements(payes).get('B1'), [], { retenues: [{ motif: ' ', montant: 40000 }], deduireImpayes: false, aLaDate: jour('02/06/2027'), delaiMois: 1 });
    expect(contenuDecompteCaution(sansMotif, { bail, clients, biens, structure })).toEqual({ ok: false, message: 'Retenue n° 1 : le motif est obligatoire.' });
  });
});

// Real PDFs rendered by pdfmake in Node and read back with poppler (pdfinfo, pdftotext).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { definitionParId } from '../core/catalogue';
import type { Enregistrement } from '../core/definition';
import { structureParDefaut } from '../core/parametres';
import { miseEnPageParDefaut } from './mise-en-page';
import { genererPdfBase64 } from './pdf';
import { construireRequeteDocument, requeteFicheVierge, type RequeteDocument } from './requete';

const dossier = mkdtempSync(join(tmpdir(), 'korvel-pdf-'));
const module1 = definitionParId('module1');
const structure = { ...structureParDefaut(), nomOrganisme: 'Agence Émeraude', signataireNom: 'Jean Mabiala', signataireTitre: 'M.' };
const jour = new Date(2026, 11, 13);

function dossierImmo(i: number, valeurs: Record<string, unknown> = {}): Enregistrement {
  return {
    id: `id-${String(i).padStart(4, '0')}-xyz`, op_uuid: 'o', version_enregistrement: 1, cree_le: '', modifie_le: '', est_exemple: false, est_formation: false,
    numero_dossier: `DOS-${i}`, date_operation: '01/12/2026', nom_client: `Client ${i}`, type_transaction: 'Location mensuelle / Bail',
    montant_total: 1000 * i, reste_a_payer: 10 * i, ...valeurs,
  };
}

/**
 * Renders and reads back: the text of each page as words in drawing order, every run of spaces
 * and line breaks (the no-break group separator included) made one space, so that the checks
 * hold whatever the line layout.
 */
async function lire(r: RequeteDocument, nom: string): Promise<{ info: string; texte: string; pages: string[] }> {
  const { base64 } = await genererPdfBase64(r);
  const chemin = join(dossier, `${nom}.pdf`);
  writeFileSync(chemin, Buffer.from(base64, 'base64'));
  const pages = execFileSync('pdftotext', ['-raw', chemin, '-'], { encoding: 'utf8' })
    .split('\f')
    .map((p) => p.replace(/\s+/g, ' ').trim())
    .filter((p) => p !== '');
  return { info: execFileSync('pdfinfo', [chemin], { encoding: 'utf8' }), texte: pages.join(' '), pages };
}

function liste(cibles: Enregistrement[], orientation: 'portrait' | 'landscape', titre = 'État — Transactions') {
  return construireRequeteDocument({ definition: module1, structure, cibles, titre, orientation, typeDocument: 'liste', miseEnPage: miseEnPageParDefaut(), maintenant: jour });
}

describe('PDF relus par poppler', () => {
  it.each([
    ['portrait', '595.28 x 841.89', 'A4 Portrait'],
    ['landscape', '841.89 x 595.28', 'A4 Paysage'],
  ] as const)('état en %s : taille, titre, en-têtes, totaux, pied, signature', async (orientation, taille, format) => {
    const { info, texte } = await lire(liste([dossierImmo(1), dossierImmo(2)], orientation), `etat-${orientation}`);
    expect(info).toMatch(new RegExp(`Page size:\\s+${taille} pts`));
    expect(texte).toContain('ÉTAT — TRANSACTIONS');
    for (const entete of ['N° bail / dossier', 'Date dossier', 'Total dossier']) expect(texte).toContain(entete);
    expect(texte).toContain('TOTAL (2)');
    expect(texte).toMatch(/TOTAL \(2\)( \S+)* 3 000 FCFA/);
    expect(texte).toContain(`${format} · Page 1 sur 1`);
    expect(texte).toContain('Fait à Brazzaville, le 13/12/2026');
    expect(texte).toContain('Le Responsable');
    expect(texte).toContain('Signature et cachet');
    expect(texte).toContain('M. Jean Mabiala');
    expect(texte).toContain('Agence Émeraude');
    expect(texte).toContain('Date : 13/12/2026');
  });

  it('un état de 200 lignes répète sa ligne d’en-tête sur chaque page et numérote « Page N sur M »', async () => {
    const cibles = Array.from({ length: 200 }, (_, i) => dossierImmo(i + 1));
    const { pages } = await lire(liste(cibles, 'portrait'), 'etat-200');
    expect(pages.length).toBeGreaterThan(2);
    pages.forEach((page, i) => {
      expect(page).toContain('Locataire / Acquéreur');
      expect(page).toContain(`A4 Portrait · Page ${i + 1} sur ${pages.length}`);
    });
    expect(pages.at(-1)).toContain('TOTAL (200)');
    expect(pages[0]).not.toContain('TOTAL (200)');
    expect(pages.filter((p) => p.includes('ÉTAT — TRANSACTIONS'))).toHaveLength(1);
  });

  it('« Page 1 sur 2 » quand le tableau déborde d’une page', async () => {
    const cibles = Array.from({ length: 30 }, (_, i) => dossierImmo(i + 1));
    const { pages } = await lire(liste(cibles, 'portrait'), 'etat-30');
    expect(pages).toHaveLength(2);
    expect(pages[0]).toContain('Page 1 sur 2');
    expect(pages[1]).toContain('Page 2 sur 2');
  });

  it('fiche : « — » pour une valeur vide, « 0 FCFA » pour un montant vide, référence', async () => {
    const e = dossierImmo(7, { nom_client: '   ', montant_total: '', prix_unitaire: undefined });
    const r = construireRequeteDocument({ definition: module1, structure, cibles: [e], titre: 'Dossier immo', orientation: 'portrait', typeDocument: 'fiche', miseEnPage: miseEnPageParDefaut(), maintenant: jour });
    const { texte } = await lire(r, 'fiche');
    expect(texte).toContain('DOSSIER IMMO');
    expect(texte).toContain('Réf. : DOS-7');
    expect(texte).toContain('Locataire / Acquéreur —');
    expect(texte).toContain('Total dossier 0 FCFA');
    expect(texte).toContain('Rubrique');
    expect(texte).toContain('Information enregistrée');
  });

  it('fiche vierge paysage : en-têtes, dix lignes, ni signature ni référence', async () => {
    const { info, texte } = await lire(requeteFicheVierge(module1, structure, 'landscape', jour), 'vierge');
    expect(info).toContain('841.89 x 595.28');
    expect(texte).toContain('FICHE DE SAISIE VIERGE');
    for (const t of ['Repère', 'Reporté', 'Réf. app']) expect(texte).toContain(t);
    expect(texte.match(/\[ ?\]/g)).toHaveLength(10);
    expect(texte).not.toContain('Fait à');
    expect(texte).not.toContain('Réf. :');
  });

  it('signature et cachet importés ; une image illisible est laissée de côté', async () => {
    // A 1×1 PNG.
    const png = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';
    const avec = { ...structure, apposerSignature: true, signatureDataUrl: png, apposerCachet: true, cachetDataUrl: 'data:image/png;base64,AAAAAAAAAAAAAAAA', afficherLogo: true };
    const r = { ...liste([dossierImmo(1)], 'portrait'), structure: avec };
    const { texte } = await lire(r, 'signature');
    expect(texte).toContain('Signature importée');
    expect(texte).not.toContain('Signature et cachet');
  });
});

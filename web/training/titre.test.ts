// Certificates and diplomas rendered by the real generator in Node and read back with poppler;
// the publisher's images as the build renders them from their drawings.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { IMAGES_EDITEUR } from './images-editeur';
import { genererTitreBase64, nomFichierTitre, type RequeteTitre } from './titre';

const dossier = mkdtempSync(join(tmpdir(), 'korvel-titres-'));
const NOM_M1 = 'Transactions immobilières, baux, encaissements loyers, ventes et honoraires';

const CERTIFICAT: RequeteTitre = {
  typeTitre: 'certificat',
  apprenant: 'Awa Ndiaye',
  moduleNom: NOM_M1,
  note: 16,
  dateReussite: '11/12/2026',
  dateDelivrance: '11/12/2026',
  reference: 'CERT-IMM-MODULE1-4460',
};
const DIPLOME: RequeteTitre = { typeTitre: 'diplome', apprenant: 'Awa Ndiaye', dateReussite: '13/12/2026', dateDelivrance: '13/12/2026', reference: 'DIPL-IMM-0712' };

async function rendre(r: RequeteTitre): Promise<{ chemin: string; info: string; mots: string }> {
  const chemin = join(dossier, nomFichierTitre(r));
  writeFileSync(chemin, Buffer.from(await genererTitreBase64(r), 'base64'));
  const mots = execFileSync('pdftotext', ['-raw', chemin, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ').trim();
  return { chemin, info: execFileSync('pdfinfo', [chemin], { encoding: 'utf8' }), mots };
}

/** Width and height from a PNG data address's header. */
function taillePng(dataUrl: string): [number, number] {
  const octets = Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64');
  expect(octets.subarray(1, 4).toString('latin1')).toBe('PNG');
  return [octets.readUInt32BE(16), octets.readUInt32BE(20)];
}

describe('titres officiels en PDF', () => {
  it.each([
    ['logo', [292, 147]],
    ['signature', [460, 356]],
    ['cachet', [440, 442]],
  ] as const)("image de l'éditeur %s : PNG de %j pixels", (nom, taille) => {
    expect(IMAGES_EDITEUR[nom]).toMatch(/^data:image\/png;base64,/);
    expect(taillePng(IMAGES_EDITEUR[nom])).toEqual(taille);
  });

  it.each([
    ['certificat', CERTIFICAT, 'Certificat-KORVEL-CERT-IMM-MODULE1-4460.pdf'],
    ['diplôme', DIPLOME, 'Diplome-KORVEL-DIPL-IMM-0712.pdf'],
  ] as const)('nom du fichier du %s', (_t, r, nom) => expect(nomFichierTitre(r)).toBe(nom));

  it('certificat : A4 portrait, une page, textes et images', async () => {
    const { chemin, info, mots } = await rendre(CERTIFICAT);
    expect(info).toMatch(/Page size:\s+595\.28 x 841\.89 pts \(A4\)/);
    expect(info).toMatch(/Pages:\s+1\n/);
    for (const attendu of [
      'KORVEL',
      "Logiciels de gestion hors ligne pour les entreprises d'Afrique francophone",
      'WhatsApp officiel : non communiqué',
      'Réf. : CERT-IMM-MODULE1-4460',
      'Réussite : 11/12/2026',
      'Délivré le : 11/12/2026',
      'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE',
      'Décerné à Awa Ndiaye',
      `KORVEL certifie que Awa Ndiaye a réussi avec succès le module « ${NOM_M1} » de la formation officielle à l'utilisation de KORVEL Agence Immobilière Pro, avec la note vérifiée de 16/20 (seuil requis : 14/20).`,
      'Application métier KORVEL Agence Immobilière Pro (v1.0.1)',
      `Module validé ${NOM_M1} — Note 16/20`,
      'Date de réussite / Date de délivrance 11/12/2026 / 11/12/2026',
      'Fait à Brazzaville, le 11/12/2026 POUR KORVEL La Direction',
      'Direction de la formation KORVEL',
      "KORVEL — Logiciels de gestion hors ligne pour les entreprises d'Afrique francophone · non communiqué",
      'Réf. CERT-IMM-MODULE1-4460 · Page 1 / 1',
    ]) {
      expect(mots).toContain(attendu);
    }
    // The logo, the signature and the stamp, each at its own pixel size.
    const liste = execFileSync('pdfimages', ['-list', chemin], { encoding: 'utf8' });
    // Opaque images carry no soft mask: the generator copies them without decoding a pixel.
    expect(liste).not.toContain('smask');
    const images = liste
      .split('\n')
      .slice(2)
      .map((l) => l.trim().split(/\s+/))
      .filter((c) => c[2] === 'image')
      .map((c) => `${c[3]}x${c[4]}`);
    expect(images.sort()).toEqual(['292x147', '440x442', '460x356']);
  });

  it('diplôme : titre, parcours complet, version, sans module ni note', async () => {
    const { info, mots } = await rendre(DIPLOME);
    expect(info).toMatch(/Pages:\s+1\n/);
    expect(info).toMatch(/Page size:\s+595\.28 x 841\.89 pts/);
    for (const attendu of [
      'DIPLÔME OFFICIEL KORVEL DE FIN DE FORMATION',
      'Décerné à Awa Ndiaye',
      "KORVEL certifie que Awa Ndiaye a complété et réussi avec succès l'ensemble des 5 modules de la formation officielle à l'utilisation de l'application métier KORVEL Agence Immobilière Pro (v1.0.1).",
      'Parcours validé Intégralité des 5 modules métier',
      'Fait à Brazzaville, le 13/12/2026',
      'Réf. DIPL-IMM-0712 · Page 1 / 1',
    ]) {
      expect(mots).toContain(attendu);
    }
    expect(mots).not.toContain('Module validé');
  });

  it('un certificat sans module ni note imprime un nom vide et 0/20', async () => {
    const { mots } = await rendre({ ...CERTIFICAT, moduleNom: undefined, note: undefined, reference: 'CERT-IMM-X-0001' });
    expect(mots).toContain('a réussi avec succès le module « » de la formation officielle');
    expect(mots).toContain('avec la note vérifiée de 0/20');
  });
});

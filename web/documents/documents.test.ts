// Orientation and layout stores, alignment rules, document requests, PDF description details,
// the HTML print rendition and the preview's zoom rules.
import { describe, expect, it } from 'vitest';
import { definitionParId } from '../core/catalogue';
import type { Enregistrement } from '../core/definition';
import { structureParDefaut } from '../core/parametres';
import { nombrePages, sousTitre, zoomAjuste, zoomPas } from './apercu';
import { CLE_ORIENTATIONS, ecrireOrientation, lireOrientations, orientationsParDefaut, paddingHorizontalPt, reinitialiserOrientations, type StockageCles } from './geometrie';
import { construireHtmlImpression, echapperHtml } from './impression';
import {
  alignementParDefaut, chargerMiseEnPage, CLE_MISES_EN_PAGE, enregistrerMiseEnPage, miseEnPageParDefaut, modifierCellule, modifierColonne, modifierDensite,
  nettoyerMiseEnPage, nombrePersonnalisations, reinitialiserMiseEnPage, resoudreAlignement,
} from './mise-en-page';
import { avecExtensionPdf, construireDefinitionPdf, margesVerticales, taillePoliceTableau } from './pdf';
import { colonnesRapport, construireRequeteDocument, messageExport, messageFicheVierge, requeteFicheVierge } from './requete';

function memoire(initial: Record<string, string> = {}): StockageCles & { donnees: Record<string, string> } {
  const donnees = { ...initial };
  return {
    donnees,
    getItem: (c) => donnees[c] ?? null,
    setItem: (c, v) => void (donnees[c] = v),
    removeItem: (c) => void delete donnees[c],
  };
}
const casse: StockageCles = {
  getItem: () => {
    throw new Error('refusé');
  },
  setItem: () => {
    throw new Error('refusé');
  },
  removeItem: () => {
    throw new Error('refusé');
  },
};

describe('orientations mémorisées', () => {
  it.each([
    ['absente', undefined, {}],
    ['illisible', '{pas du json', {}],
    ['tableau', '[1,2]', {}],
    ['une valeur inconnue', JSON.stringify({ fiche: 'landscape', liste: 'diagonale', vierge: 'portrait' }), { fiche: 'landscape', vierge: 'portrait' }],
  ])('valeur %s', (_, texte, attendu) => {
    const s = memoire(texte === undefined ? {} : { [CLE_ORIENTATIONS]: texte });
    expect(lireOrientations(s)).toEqual({ ...orientationsParDefaut(), ...attendu });
  });

  it('écrire une sorte règle aussi « derniere » ; réinitialiser efface', () => {
    const s = memoire();
    expect(ecrireOrientation('fiche', 'landscape', s)).toEqual({ ...orientationsParDefaut(), fiche: 'landscape', derniere: 'landscape' });
    expect(JSON.parse(s.donnees[CLE_ORIENTATIONS]!)).toEqual({ fiche: 'landscape', liste: 'landscape', vierge: 'landscape', contrat: 'portrait', derniere: 'landscape' });
    expect(reinitialiserOrientations(s)).toEqual(orientationsParDefaut());
    expect(s.donnees[CLE_ORIENTATIONS]).toBeUndefined();
  });

  it('un stockage qui refuse tout ne fait jamais échouer', () => {
    expect(lireOrientations(casse)).toEqual(orientationsParDefaut());
    expect(ecrireOrientation('liste', 'portrait', casse).liste).toBe('portrait');
    expect(reinitialiserOrientations(casse)).toEqual(orientationsParDefaut());
  });
});

describe('alignement par défaut', () => {
  it.each([
    ['montant_total', 'calcule', 'right'], ['prix_unitaire', 'montant', 'right'], ['quantite', 'entier', 'right'], ['taux_x', 'decimal', 'right'],
    ['nb_pieces', 'calcule', 'right'], ['marge_unitaire', 'calcule', 'left'], ['frais_dossier', 'texte', 'right'], ['note', 'texte', 'left'],
    ['date_operation', 'date', 'center'], ['statut', 'statut', 'center'], ['numero_dossier', 'texte', 'center'], ['code_bien', 'texte', 'center'],
    ['id', 'texte', 'center'], ['id-client', 'texte', 'center'], ['identite', 'texte', 'left'], ['idx', 'texte', 'left'], ['id_x', 'texte', 'left'],
    ['etat_lieux', 'texte', 'center'], ['nom_client', 'texte', 'left'], ['observations', 'textarea', 'left'],
  ])('%s (%s) → %s', (cle, type, attendu) => {
    expect(alignementParDefaut(cle, type)).toBe(attendu);
  });
});

describe('mise en page des tableaux', () => {
  it('nettoyage des membres invalides', () => {
    expect(
      nettoyerMiseEnPage({
        densiteGlobale: 'serree',
        colonnes: { a: { h: 'justify', v: 'top' }, b: { h: 'x' }, c: 'droite', d: { pad: 'confort', autre: 1 } },
        cellules: { 'r1::a': { h: 'right', v: 'bottom', pad: 'compact' }, 'r2::a': null },
      }),
    ).toEqual({ densiteGlobale: 'normal', colonnes: { a: { v: 'top' }, d: { pad: 'confort' } }, cellules: { 'r1::a': { h: 'right', v: 'bottom', pad: 'compact' } } });
    expect(nettoyerMiseEnPage('x')).toEqual(miseEnPageParDefaut());
  });

  it('colonne puis cellule : la cellule gagne pour elle seule, l’en-tête suit la colonne', () => {
    let m = modifierColonne(miseEnPageParDefaut(), 'nom_client', { h: 'right', pad: 'compact' });
    m = modifierCellule(m, 'r1', 'nom_client', { h: 'center' });
    m = modifierDensite(m, 'confort');
    expect(resoudreAlignement(m, 'r1', 'nom_client', 'texte')).toEqual({ h: 'center', v: 'middle', pad: 'compact' });
    expect(resoudreAlignement(m, 'r2', 'nom_client', 'texte')).toEqual({ h: 'right', v: 'middle', pad: 'compact' });
    expect(resoudreAlignement(m, '__header__', 'nom_client', 'texte').h).toBe('right');
    expect(resoudreAlignement(m, 'r1', 'montant_total', 'calcule')).toEqual({ h: 'right', v: 'middle', pad: 'confort' });
    expect(nombrePersonnalisations(m)).toBe(3);
  });

  it('stockage par module, réinitialisation, magasin illisible', () => {
    const s = memoire({ [CLE_MISES_EN_PAGE]: JSON.stringify({ module2: { densiteGlobale: 'compact' } }) });
    enregistrerMiseEnPage('module1', modifierColonne(miseEnPageParDefaut(), 'a', { v: 'top' }), s);
    expect(chargerMiseEnPage('module1', s).colonnes).toEqual({ a: { v: 'top' } });
    expect(chargerMiseEnPage('module2', s).densiteGlobale).toBe('compact');
    expect(nombrePersonnalisations(reinitialiserMiseEnPage('module1', s))).toBe(0);
    expect(chargerMiseEnPage('module2', s).densiteGlobale).toBe('compact');
    expect(chargerMiseEnPage('module1', memoire({ [CLE_MISES_EN_PAGE]: '{' }))).toEqual(miseEnPageParDefaut());
    expect(chargerMiseEnPage('module1', casse)).toEqual(miseEnPageParDefaut());
    expect(enregistrerMiseEnPage('module1', { densiteGlobale: 'confort' }, casse).densiteGlobale).toBe('confort');
  });
});

const module1 = definitionParId('module1');
const structure = structureParDefaut();
function fiche(i: number, valeurs: Record<string, unknown> = {}): Enregistrement {
  return {
    id: `abcdefgh-${i}`, op_uuid: '', version_enregistrement: 1, cree_le: '', modifie_le: '', est_exemple: false, est_formation: false,
    numero_dossier: `DOS-${i}`, montant_total: 100 * i, reste_a_payer: 'x', ...valeurs,
  };
}
const demande = (cibles: Enregistrement[], orientation: 'portrait' | 'landscape', typeDocument: 'fiche' | 'liste' = 'liste') =>
  construireRequeteDocument({ definition: module1, structure, cibles, titre: 'T', orientation, typeDocument, miseEnPage: miseEnPageParDefaut(), maintenant: new Date(2026, 0, 5) });

describe('requêtes de documents', () => {
  it('un seul dossier : pas de totaux, une référence', () => {
    const r = demande([fiche(1)], 'portrait');
    expect(r.ligneTotaux).toBeUndefined();
    expect(r.reference).toBe('DOS-1');
    expect(demande([fiche(1, { numero_dossier: '' })], 'portrait').reference).toBe('abcdefgh');
    expect(r.dateDocument).toBe('05/01/2026');
    expect(r.signable).toBe(true);
  });

  it('deux dossiers : « TOTAL (2) » et les sommes des montants', () => {
    const r = demande([fiche(1), fiche(2)], 'portrait');
    expect(r.reference).toBeUndefined();
    expect(r.ligneTotaux).toEqual(['TOTAL (2)', '', '', '', '300 FCFA', '0 FCFA']);
    expect(r.alignements).toEqual(['center', 'center', 'left', 'left', 'right', 'right']);
    expect(r.alignementsCellules?.[1]?.[4]).toEqual({ h: 'right', v: 'middle', pad: 'normal' });
  });

  it('colonnes : 6 en portrait, jusqu’à 9 en paysage sans texte long', () => {
    expect(colonnesRapport(module1, 'portrait')).toEqual(module1.colonnes.slice(0, 6));
    expect(colonnesRapport(module1, 'landscape')).toEqual([...module1.colonnes, 'date_echeance', 'bien_concerne', 'quantite']);
  });

  it('fiche paysage d’un nombre impair de champs : dernière paire de droite vide', () => {
    const r = demande([fiche(1)], 'landscape', 'fiche');
    expect(module1.champs.length % 2).toBe(0);
    const impair = { ...module1, champs: module1.champs.slice(0, 13) };
    const ri = construireRequeteDocument({ definition: impair, structure, cibles: [fiche(1)], titre: 'T', orientation: 'landscape', typeDocument: 'fiche', miseEnPage: miseEnPageParDefaut() });
    expect(r.entetes).toEqual(['Rubrique', 'Information', 'Rubrique', 'Information']);
    expect(ri.lignes).toHaveLength(7);
    expect(ri.lignes[6]?.slice(2)).toEqual(['', '']);
    expect(ri.largeursColonnes).toEqual(['19%', '31%', '19%', '31%']);
  });

  it('fiche vierge : champs saisis, lignes numérotées, ni signature ni référence', () => {
    const r = requeteFicheVierge(module1, structure, 'portrait');
    expect(r.entetes).toEqual(['Repère', 'N° bail / dossier', 'Date dossier', 'Échéance / remise clés', 'Locataire / Acquéreur', 'Opération', 'Reporté', 'Réf. app']);
    expect(r.lignes).toHaveLength(12);
    expect(r.lignes[11]).toEqual(['12', '', '', '', '', '', '[ ]', '']);
    expect(r.signable).toBe(false);
    expect(requeteFicheVierge(module1, structure, 'landscape').lignes).toHaveLength(10);
  });

  it.each([
    [{ ok: true, message: 'Fichier enregistré dans : /x' }, 'portrait', 'Fichier enregistré dans : /x (Portrait (A4 vertical))', 'Fichier enregistré dans : /x (Portrait (A4 vertical))'],
    [{ ok: true }, 'landscape', 'Export PDF terminé (Paysage (A4 horizontal)).', 'Fiche vierge PDF générée (Paysage (A4 horizontal)).'],
    [{ ok: false }, 'landscape', "Échec de l'export PDF.", 'Échec fiche vierge.'],
  ] as const)('messages %#', (r, o, exporte, vierge) => {
    expect(messageExport(r, o)).toBe(exporte);
    expect(messageFicheVierge(r, o)).toBe(vierge);
  });
});

describe('description PDF', () => {
  it.each([
    ['landscape', 8, 8], ['landscape', 7, 8.5], ['portrait', 6, 8.2], ['portrait', 5, 9], ['portrait', 0, 9],
  ] as const)('police %s, %i en-têtes → %f', (o, n, f) => {
    expect(taillePoliceTableau(o, n)).toBe(f);
  });

  it('marges, bande, largeurs ignorées si leur nombre diffère, pied', () => {
    expect([paddingHorizontalPt('compact', 'portrait'), paddingHorizontalPt('normal', 'portrait'), paddingHorizontalPt('confort', 'portrait')]).toEqual([3.5, 4.5, 7]);
    expect(paddingHorizontalPt('normal', 'landscape')).toBe(5);
    expect(margesVerticales({ h: 'left', v: 'top', pad: 'confort' })).toEqual([0, 8]);
    expect(margesVerticales({ h: 'left', v: 'bottom', pad: 'compact' })).toEqual([3, 0]);
    expect(margesVerticales({ h: 'left', v: 'middle', pad: 'confort' })).toEqual([4, 4]);
    expect(margesVerticales({ h: 'left', v: 'middle', pad: 'normal' })).toBeNull();
    const r = { ...demande([fiche(1), fiche(2)], 'landscape'), largeursColonnes: ['50%', '50%'] };
    const d = construireDefinitionPdf(r) as { content: { canvas?: { w?: number }[]; table?: { widths: unknown[] } }[]; footer: (n: number, m: number) => { columns: { text: string }[] } };
    expect(d.content[0]?.canvas?.map((c) => c.w)).toEqual([582, 204]);
    expect(d.content[4]?.table?.widths).toEqual(Array(9).fill('*'));
    expect(d.footer(1, 2).columns[1]?.text).toBe('A4 Paysage · Page 1 sur 2');
    const p = construireDefinitionPdf(demande([fiche(1)], 'portrait')) as { content: { canvas?: { w?: number }[] }[] };
    expect(p.content[0]?.canvas?.map((c) => c.w)).toEqual([399, 140]);
  });

  it('cellules : alignement et marges verticales du triplet, lignes paires remplies, totaux sans émulation', () => {
    let m = modifierCellule(miseEnPageParDefaut(), 'abcdefgh-2', 'nom_client', { v: 'top', h: 'center' });
    m = modifierColonne(m, 'numero_dossier', { v: 'bottom', pad: 'confort' });
    const r = construireRequeteDocument({ definition: module1, structure, cibles: [fiche(1), fiche(2)], titre: 'T', orientation: 'portrait', typeDocument: 'liste', miseEnPage: m });
    type Cellule = { text: string; alignment?: string; margin?: number[]; fillColor?: string; bold?: boolean };
    const corps = (construireDefinitionPdf(r) as { content: { table?: { body: Cellule[][] } }[] }).content[4]!.table!.body;
    expect(corps[0]![0]).toMatchObject({ text: 'N° bail / dossier', alignment: 'center', margin: [0, 8, 0, 0], fillColor: '#1D3F91', bold: true });
    expect(corps[1]![2]).toEqual({ text: '' });
    expect(corps[2]![2]).toMatchObject({ alignment: 'center', margin: [0, 0, 0, 5], fillColor: '#F8FAFC' });
    expect(corps[3]![0]).toEqual({ text: 'TOTAL (2)', bold: true, fillColor: '#E4E7EC', alignment: 'center' });
  });

  it.each([['etat', 'etat.pdf'], ['etat.pdf', 'etat.pdf'], ['etat.PDF', 'etat.PDF']])('%s → %s', (nom, attendu) => {
    expect(avecExtensionPdf(nom)).toBe(attendu);
  });
});

describe('rendu HTML pour impression', () => {
  it('échappe les textes des fiches et des réglages', () => {
    expect(echapperHtml('<b>"A" & B</b>')).toBe('&lt;b&gt;&quot;A&quot; &amp; B&lt;/b&gt;');
    const r = {
      ...demande([fiche(1, { nom_client: '<script>alert(1)</script>' }), fiche(2)], 'landscape'),
      titre: 'Tom & "Jerry"',
      structure: { ...structure, nomOrganisme: '<img src=x onerror=alert(1)>', afficherLogo: true, logoDataUrl: 'data:image/png;base64,AA"onload="x' },
    };
    const html = construireHtmlImpression(r);
    expect(html).not.toContain('<script>alert');
    expect(html).not.toContain('<img src=x');
    expect(html).toContain('&lt;script&gt;alert(1)&lt;/script&gt;');
    expect(html).toContain('<title>Tom &amp; &quot;Jerry&quot;</title>');
    expect(html).toContain('src="data:image/png;base64,AA&quot;onload=&quot;x"');
    expect(html).toContain('@page{size:A4 landscape;margin:10mm;@bottom-right{content:"Page " counter(page) " / " counter(pages);');
    expect(html).toContain('<span>A4 Paysage</span>');
    expect(html).not.toContain('Page 1 / 1');
    expect(html).toContain('<tr class="tot">');
  });
});

describe('aperçu', () => {
  it('pages, pas de zoom et bornes, ajustements', () => {
    expect([nombrePages(17, 'portrait'), nombrePages(0, 'portrait'), nombrePages(21, 'landscape')]).toEqual([2, 1, 3]);
    expect(zoomPas(1, 1)).toBe(1.12);
    expect(zoomPas(0.25, -1)).toBe(0.2);
    expect(zoomPas(1.95, 1)).toBe(2);
    const m = { largeurScene: 2000, hauteurScene: 600, largeurFeuille: 794, hauteurAjustee: 1123 };
    expect(zoomAjuste('width', 0.5, m)).toBe(1);
    expect(zoomAjuste('page', 1, m)).toBe(0.5165);
    expect(zoomAjuste('width', 0.998, { ...m, largeurScene: 810 })).toBe(0.998);
    expect(zoomAjuste('page', 1, { ...m, hauteurScene: 10 })).toBe(0.2137);
    expect(sousTitre('portrait', 6)).toBe('Format Portrait (A4 vertical) (210 × 297 mm) · 6 colonnes');
    expect(sousTitre('landscape', 0)).toBe('Format Paysage (A4 horizontal) (297 × 210 mm)');
  });
});

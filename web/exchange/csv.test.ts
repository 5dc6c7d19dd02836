// CSV cells, lines and imports, checked against the module definitions and Python's csv module.
import { execFileSync } from 'node:child_process';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { baseNeuve } from '../core/base-essai';
import { definitionParTable } from '../core/catalogue';
import { lireEntreesRecentes } from '../core/journal';
import { TEXTE_LIMITES_FICHE } from '../core/limites';
import { decouperLigne, decouperLignes, MESSAGES_CSV, nomFichierCsv, texteCellule, texteCsv } from './csv';
import { poser, tout } from './essai-outils.test-outil';
import { enregistrerLotLocal, importerCsv, messageProgres } from './import-csv';

const CAISSE = definitionParTable('caisse_immo')!;
const octets = (texte: string) => new TextEncoder().encode(texte);
const pasDePause = () => Promise.resolve();

/** Imports into memory: the values of every saved line. */
async function importer(texte: string | Uint8Array, peutEcrire = true) {
  const lignes: Record<string, unknown>[] = [];
  const r = await importerCsv(typeof texte === 'string' ? octets(texte) : texte, CAISSE, {
    peutEcrire,
    pause: pasDePause,
    enregistrerLot: async (lot) => (lignes.push(...lot), lot.length),
  });
  return { ...r, lignes };
}

describe('cells through export and import', () => {
  // [stored text, expected cell in the file]
  const CAS: [string, string][] = [
    ['a;b', '"a;b"'],
    ['il a dit "oui"', '"il a dit ""oui"""'],
    ['ligne 1\r\nligne 2', '"ligne 1\r\nligne 2"'],
    ['ligne 1\nligne 2', '"ligne 1\nligne 2"'],
    ['un, deux', 'un, deux'],
    ['=SOMME(A1:A9)', "'=SOMME(A1:A9)"],
    ['+33 6', "'+33 6"],
    ['@cmd', "'@cmd"],
    ['-12', '-12'],
    ['-x', "'-x"],
    ["'déjà", "'déjà"],
    ["'=1", "''=1"],
    ["''\t!", "'''\t!"],
    ['Été à Brazzaville', 'Été à Brazzaville'],
    ['', ''],
  ];

  it.each(CAS)('%j is written as %j and read back unchanged', async (valeur, cellule) => {
    const texte = texteCsv(CAISSE, [{ observations: valeur, libelle_operation: 'L' }]);
    const derniere = texte.split('\r\n').slice(1).join('\r\n');
    expect(derniere.endsWith(`;${cellule}`)).toBe(true);
    const { lignes } = await importer(texte);
    expect(lignes).toHaveLength(1);
    // Cells are trimmed on import, as any cell of the file.
    expect(lignes[0]!['observations']).toBe(valeur.trim());
  });

  it.each([
    ['1 250 000', 1250000],
    ['1\u00a0250\u00a0000', 1250000],
    ['1\u202f250\u202f000', 1250000],
    ['12,5', 12.5],
    ['douze', 0],
    ['', 0],
    ["'=1", 0],
  ])('amount cell %j imports as %d', async (cellule, nombre) => {
    const { lignes } = await importer(`Montant;Motif & dossier\r\n${cellule};x`);
    expect(lignes[0]!['montant']).toBe(nombre);
  });

  it('writes numbers, booleans and missing values as plain text', () => {
    expect([texteCellule(1250000), texteCellule(-12), texteCellule(true), texteCellule(undefined), texteCellule(null)]).toEqual(['1250000', '-12', 'true', '', '']);
  });
});

describe('file layout and header matching', () => {
  it('exports BOM, labels in definition order, CR LF and no final line break', () => {
    const texte = texteCsv(CAISSE, [{ numero_piece: 'CAI-1', montant: 5 }, { numero_piece: 'CAI-2' }]);
    expect(texte.startsWith('\ufeffN° pièce caisse;Date opération;Type opération;Motif & dossier;Montant;')).toBe(true);
    expect(texte.split('\r\n')).toHaveLength(3);
    expect(texte.endsWith('\n')).toBe(false);
    expect(nomFichierCsv(CAISSE, new Date(2026, 11, 1))).toBe('module5-01-12-2026.csv');
  });

  it.each([
    ['labels in capitals', 'MONTANT;MOTIF & DOSSIER;STATUT\n5;Loyer;Validée'],
    ['keys', 'montant;libelle_operation;statut\r\n5;Loyer;Validée'],
    ['a comma file', 'Montant,Motif & dossier,Statut\n5,Loyer,Validée\n'],
    ['a BOM and blank lines between', '\ufeffmontant;libelle_operation;statut\n\n  \n5;Loyer;Validée\n\n'],
  ])('%s', async (_cas, texte) => {
    const { lignes, message } = await importer(texte);
    expect(message).toBe('1 ligne(s) importée(s) depuis le fichier CSV.');
    expect(lignes[0]).toMatchObject({ montant: 5, libelle_operation: 'Loyer', statut: 'Validée', est_exemple: false });
    // Automatic values fill what the file left empty.
    expect(lignes[0]!['numero_piece']).toMatch(/^CAI-\d{4}-\d{4}$/);
    expect(lignes[0]!['date_operation']).toMatch(/^\d\d\/\d\d\/\d{4}$/);
  });

  it.each([
    ['a header and blank lines only', 'Montant;Motif\n\n \r\n', MESSAGES_CSV.vide],
    ['an empty file', '', MESSAGES_CSV.vide],
    ['a Latin-1 file', new Uint8Array([0x4d, 0x6f, 0x74, 0x69, 0x66, 0x0a, 0xc9, 0x74, 0xe9]), MESSAGES_CSV.illisible],
  ])('%s: %s', async (_cas, contenu, message) => {
    const r = await importer(contenu as string | Uint8Array);
    expect(r.message).toBe(message);
    expect(r.lignes).toEqual([]);
  });

  it('a reader is refused before the file is read', async () => {
    expect((await importer('Montant\n1', false)).message).toBe(MESSAGES_CSV.refus);
  });

  it('ragged lines take the cells they have', async () => {
    const { lignes } = await importer('Montant;Motif & dossier;Statut\n5\n6;a;b;c;d');
    expect(lignes.map((l) => [l['montant'], l['libelle_operation'], l['statut']])).toEqual([[5, undefined, undefined], [6, 'a', 'b']]);
  });

  it('splits lines as the reader does: quotes anywhere switch, delimiters inside quotes stay', () => {
    expect(decouperLigne(' a ;"b;c";d"e;f"g;""', ';')).toEqual(['a', 'b;c', 'de;fg', '']);
    expect(decouperLignes('a;"x\r\ny"\r\n\r\nb')).toEqual(['a;"x\r\ny"', 'b']);
  });

  it("Python's csv module reads the same cells from an exported file", () => {
    const valeurs = ['a;b', 'il a dit "oui"', 'l1\r\nl2', 'un, deux', '=1+1', '-12', ''];
    const texte = texteCsv(CAISSE, valeurs.map((v) => ({ observations: v, libelle_operation: v })));
    const script = 'import csv,sys,json,io\nt=sys.stdin.buffer.read().decode("utf-8-sig")\nprint(json.dumps(list(csv.reader(io.StringIO(t,newline=""),delimiter=";"))))';
    const python = JSON.parse(execFileSync('python3', ['-c', script], { input: Buffer.from(texte, 'utf8') }).toString()) as string[][];
    const ici = decouperLignes(texte.slice(1)).map((l) => decouperLigne(l, ';'));
    expect(python).toEqual(ici);
    expect(python.slice(1).map((l) => l[8])).toEqual(valeurs.map((v) => texteCellule(v)));
  });
});

describe('import into the database', () => {
  beforeEach(baseNeuve);

  it('saves each line as a new record of version 1 with its CREATION entry, in batches, reporting progress', async () => {
    const lignes = Array.from({ length: 450 }, (_, i) => `${i};Motif ${i}`);
    const progres: string[] = [];
    const r = await importerCsv(octets(`Montant;Motif & dossier\n${lignes.join('\n')}`), CAISSE, {
      peutEcrire: true,
      pause: pasDePause,
      enregistrerLot: enregistrerLotLocal('caisse_immo', 'gerant', false),
      progres: (n, total) => progres.push(messageProgres(n, total)),
    });
    expect(r.message).toBe('450 ligne(s) importée(s) depuis le fichier CSV.');
    expect(progres).toEqual([0, 100, 200, 300, 400, 450].map((n) => `Import CSV : ${n} / 450 lignes`));
    const stockes = await tout('caisse_immo');
    expect(stockes).toHaveLength(450);
    expect(new Set(stockes.map((e) => e['id'])).size).toBe(450);
    expect(stockes.every((e) => e['version_enregistrement'] === 1 && e['est_formation'] === false && e['cree_le'] === e['modifie_le'])).toBe(true);
    const journal = await lireEntreesRecentes(1000);
    expect(journal.filter((e) => e.action === 'CREATION')).toHaveLength(450);
  });

  describe('in one millisecond', () => {
    const instant = new Date(2026, 4, 12, 9, 30, 1, 942);
    const numero = (n: number) => `CAI-2026-${String((Number(String(instant.getTime()).slice(-4)) + n) % 10_000).padStart(4, '0')}`;
    beforeEach(() => {
      // Only the clock: the database's own timers keep running.
      vi.useFakeTimers({ toFake: ['Date'] });
      vi.setSystemTime(instant);
    });
    afterEach(() => {
      vi.useRealTimers();
    });

    it('gives every line its own automatic code, none of the stored ones, and keeps the codes the file gives', async () => {
      await poser('caisse_immo', [{ id: 'ancien', numero_piece: numero(0) }, { id: 'autre', numero_piece: numero(2) }]);
      const lignes = ['1;', '2;', `3;${numero(3)}`, '4;', '5;', `6;${numero(0)}`];
      const r = await importerCsv(octets(`Montant;N° pièce caisse\n${lignes.join('\n')}`), CAISSE, {
        peutEcrire: true,
        pause: pasDePause,
        enregistrerLot: enregistrerLotLocal('caisse_immo', 'gerant', false),
        existants: await tout('caisse_immo'),
      });
      expect(r.message).toBe('6 ligne(s) importée(s) depuis le fichier CSV.');
      const codes = (await tout('caisse_immo')).filter((e) => typeof e['montant'] === 'number').sort((a, b) => Number(a['montant']) - Number(b['montant'])).map((e) => e['numero_piece']);
      expect(codes).toEqual([numero(1), numero(3), numero(3), numero(4), numero(5), numero(0)]);
    });
  });

  it('never takes the example or training flag, nor the id, from the file', async () => {
    await importerCsv(octets('id;est_exemple;est_formation;Montant\nx;true;true;5'), CAISSE, { peutEcrire: true, pause: pasDePause, enregistrerLot: enregistrerLotLocal('caisse_immo', 'gerant', false) });
    const [e] = await tout('caisse_immo');
    expect(e).toMatchObject({ est_exemple: false, est_formation: false, montant: 5 });
    expect(e!['id']).not.toBe('x');
  });

  it('leaves out a line whose record would be beyond the bounds of a record, and says so', async () => {
    const r = await importerCsv(octets(`Montant;Observations\n1;court\n2;${'x'.repeat(262_000)}\n3;${'é'.repeat(140_000)}`), CAISSE, { peutEcrire: true, pause: pasDePause, enregistrerLot: enregistrerLotLocal('caisse_immo', 'gerant', false) });
    expect(r.message).toBe(`1 ligne(s) importée(s) depuis le fichier CSV. 2 ligne(s) hors limites (${TEXTE_LIMITES_FICHE}) écartée(s).`);
    expect((await tout('caisse_immo')).map((e) => e['montant'])).toEqual([1]);
  });

  it('in training mode writes training records and no journal entry', async () => {
    await importerCsv(octets('Montant\n1\n2'), CAISSE, { peutEcrire: true, pause: pasDePause, enregistrerLot: enregistrerLotLocal('caisse_immo', 'gerant', true) });
    expect((await tout('caisse_immo')).map((e) => e['est_formation'])).toEqual([true, true]);
    expect(await lireEntreesRecentes(10)).toEqual([]);
  });
});

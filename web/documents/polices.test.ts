// The document faces as @font-face rules: the generator's own Roboto files, inline.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { chargerPolices, FAMILLE_DOCUMENTS, reglesPolices } from './polices';

const dossierPolices = join(dirname(createRequire(import.meta.url).resolve('pdfmake/package.json')), 'build', 'fonts', 'Roboto');

function faces(css: string) {
  return [...css.matchAll(/@font-face\{font-family:"([^"]+)";font-style:(\w+);font-weight:([\d ]+);src:url\(data:font\/ttf;base64,([A-Za-z0-9+/=]+)\) format\("truetype"\)\}/g)]
    .map(([, famille, style, graisse, base64]) => ({ famille, style, graisse, octets: Buffer.from(base64!, 'base64') }));
}

describe('polices des documents', () => {
  it('quatre faces Roboto, octet pour octet celles des PDF, le gras servi par la face medium', async () => {
    const css = reglesPolices(await chargerPolices());
    const lues = faces(css);
    expect(lues.map((f) => [f.famille, f.style, f.graisse])).toEqual([
      [FAMILLE_DOCUMENTS, 'normal', '100 499'],
      [FAMILLE_DOCUMENTS, 'normal', '500 900'],
      [FAMILLE_DOCUMENTS, 'italic', '100 499'],
      [FAMILLE_DOCUMENTS, 'italic', '500 900'],
    ]);
    // The rules are the whole text: nothing else slipped in between.
    expect(css.match(/@font-face/g)).toHaveLength(4);
    ['Roboto-Regular.ttf', 'Roboto-Medium.ttf', 'Roboto-Italic.ttf', 'Roboto-MediumItalic.ttf'].forEach((fichier, i) => {
      expect(lues[i]!.octets.equals(readFileSync(join(dossierPolices, fichier)))).toBe(true);
    });
  });

  it('une face absente est dessinée avec la régulière ; un contenu qui n’est pas du base64 est écarté', () => {
    const css = reglesPolices({ 'Roboto-Regular.ttf': 'AAEAAA==', 'Roboto-Italic.ttf': 'x) ; } body{color:red' });
    const lues = faces(css);
    expect(lues.map((f) => [f.style, f.graisse, f.octets.toString('base64')])).toEqual([
      ['normal', '100 499', 'AAEAAA=='],
      ['normal', '500 900', 'AAEAAA=='],
      ['italic', '500 900', 'AAEAAA=='],
    ]);
    expect(css).not.toContain('color:red');
  });
});

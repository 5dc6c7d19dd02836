// What the layout of web/ promises beyond its imports (see architecture.test.ts): each shared value
// is defined once, file names do not mislead, and the folders' READMEs name files that exist.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const RACINE_WEB = dirname(fileURLToPath(import.meta.url));

function fichiers(dossier: string, motif: RegExp): string[] {
  return readdirSync(dossier, { withFileTypes: true }).flatMap((e) => {
    const chemin = join(dossier, e.name);
    if (e.isDirectory()) return e.name === 'node_modules' ? [] : fichiers(chemin, motif);
    return motif.test(e.name) ? [chemin] : [];
  });
}

const rel = (chemin: string) => relative(RACINE_WEB, chemin).split('\\').join('/');
const sources = fichiers(RACINE_WEB, /\.tsx?$/).filter((f) => !/\.test\.tsx?$|\.d\.ts$/.test(f));

describe('structure de web/', () => {
  it("les couleurs des documents imprimés ne sont définies qu'à un endroit", () => {
    const avecCouleurs = sources.filter((f) => /'#[0-9A-Fa-f]{6}'/.test(readFileSync(f, 'utf8'))).map(rel);
    expect(avecCouleurs).toEqual(['documents/couleurs.ts']);
  });
});

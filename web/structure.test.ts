// What the layout of web/ promises beyond its imports (see architecture.test.ts): each shared value
// is defined once, file names do not mislead, and the folders' READMEs name files that exist.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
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

/** Names of files that differ only by a plural `s` or by their folder mislead the reader. */
function quasiJumeaux(chemins: string[]): string[][] {
  const parRacine = new Map<string, string[]>();
  for (const c of chemins) {
    const racine = (c.split('/').pop() ?? c).replace(/\.tsx?$/, '').replace(/s$/, '');
    parRacine.set(racine, [...(parRacine.get(racine) ?? []), c]);
  }
  return [...parRacine.values()].filter((g) => g.length > 1);
}

describe('noms de fichiers', () => {
  it('aucun fichier ne porte le nom, ou le pluriel, d’un autre', () => {
    expect(quasiJumeaux(sources.map(rel))).toEqual([]);
    expect(quasiJumeaux(['core/enregistrement.ts', 'core/enregistrements.ts', 'ui/a.ts', 'core/sauvegarde.ts', 'exchange/sauvegarde.ts'])).toEqual([
      ['core/enregistrement.ts', 'core/enregistrements.ts'],
      ['core/sauvegarde.ts', 'exchange/sauvegarde.ts'],
    ]);
  });

  it('les README nomment des fichiers qui existent', () => {
    const racineDepot = join(RACINE_WEB, '..');
    const absents: string[] = [];
    for (const readme of fichiers(RACINE_WEB, /^README\.md$/)) {
      for (const ligne of readFileSync(readme, 'utf8').split('\n')) {
        // A table row whose first cell is a folder names that folder's files.
        const dossier = /^\|\s*`([\w/]+)\/`\s*\|/.exec(ligne)?.[1] ?? '';
        for (const m of ligne.matchAll(/`([\w./-]+\.(?:tsx?|css|json|mjs|md|cpp|hpp))`/g)) {
          const nom = m[1] as string;
          const candidats = [join(dirname(readme), dossier, nom), join(RACINE_WEB, nom), join(racineDepot, nom)];
          if (!candidats.some((c) => existsSync(c))) absents.push(`${rel(readme)} : ${nom}`);
        }
      }
    }
    expect(absents).toEqual([]);
  });
});

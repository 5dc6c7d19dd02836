// The folder matrix of web/README.md, enforced: every relative import of a web/ file must land in
// its own folder or in one the README allows, the allowed graph has no cycle, and the logic of the
// business folders never imports React.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const RACINE_WEB = dirname(fileURLToPath(import.meta.url));

/** Folder → folders it may import, read from the README's table. */
function matriceDuReadme(): Map<string, Set<string>> {
  const matrice = new Map<string, Set<string>>();
  for (const ligne of readFileSync(join(RACINE_WEB, 'README.md'), 'utf8').split('\n')) {
    const cellules = ligne.split('|').map((c) => c.trim());
    const dossier = /^`([a-z/]+)\/`$/.exec(cellules[1] ?? '')?.[1];
    if (!dossier || cellules.length < 5) continue;
    const permis = [...(cellules[3] ?? '').matchAll(/`([a-z/]+)\/`/g)].map((m) => m[1] as string);
    matrice.set(dossier, new Set(permis));
  }
  return matrice;
}

function fichiersSources(dossier: string): string[] {
  return readdirSync(dossier, { withFileTypes: true }).flatMap((e) => {
    const chemin = join(dossier, e.name);
    if (e.isDirectory()) return e.name === 'node_modules' ? [] : fichiersSources(chemin);
    return /\.(ts|tsx)$/.test(e.name) ? [chemin] : [];
  });
}

/** Every module specifier of a file: static and dynamic imports and re-exports. */
function specificateurs(texte: string): string[] {
  const sansCommentaires = texte.replace(/\/\*[\s\S]*?\*\//g, '').replace(/^\s*\/\/.*$/gm, '');
  return [...sansCommentaires.matchAll(/(?:\bfrom\s*|\bimport\s*\(?\s*)['"]([^'"]+)['"]/g)].map((m) => m[1] as string);
}

/** The top folder of web/ a path belongs to (`medias/logos` for the logos), or '' at the root. */
function dossierDe(chemin: string, dossiers: string[]): string {
  const rel = relative(RACINE_WEB, chemin).split('\\').join('/');
  return dossiers.find((d) => rel.startsWith(`${d}/`)) ?? '';
}

describe('architecture de web/', () => {
  const matrice = matriceDuReadme();
  const dossiers = [...matrice.keys()].sort((a, b) => b.length - a.length);
  const fichiers = fichiersSources(RACINE_WEB);

  it('le README décrit les dossiers qui existent', () => {
    expect(matrice.get('core')).toEqual(new Set());
    expect(matrice.size).toBeGreaterThanOrEqual(8);
    const presents = new Set(fichiers.map((f) => dossierDe(f, dossiers)).filter(Boolean));
    for (const d of presents) expect(matrice.has(d), `dossier ${d} absent du README`).toBe(true);
  });

  it('chaque import respecte la matrice du README', () => {
    const violations: string[] = [];
    for (const fichier of fichiers) {
      const source = dossierDe(fichier, dossiers);
      if (source === '') continue; // the entry files may import any folder
      for (const importe of specificateurs(readFileSync(fichier, 'utf8'))) {
        if (!importe.startsWith('.')) continue;
        const cible = dossierDe(resolve(dirname(fichier), importe), dossiers);
        if (cible === source || matrice.get(source)?.has(cible)) continue;
        violations.push(`${relative(RACINE_WEB, fichier)} → ${importe} (${source}/ → ${cible || 'racine'}/)`);
      }
    }
    expect(violations).toEqual([]);
  });

  it('la matrice est sans cycle', () => {
    const etat = new Map<string, 'encours' | 'fini'>();
    const chemin: string[] = [];
    const visiter = (d: string): void => {
      if (etat.get(d) === 'fini') return;
      if (etat.get(d) === 'encours') throw new Error(`cycle : ${[...chemin, d].join(' → ')}`);
      etat.set(d, 'encours');
      chemin.push(d);
      for (const suivant of matrice.get(d) ?? []) visiter(suivant);
      chemin.pop();
      etat.set(d, 'fini');
    };
    for (const d of matrice.keys()) visiter(d);
  });

  // Hooks of ui/ and shell/ are .ts files that need React; the other folders keep it to their screens.
  const LOGIQUE_SANS_REACT = new Set(['security', 'documents', 'exchange', 'training', 'lan', 'loyers']);
  it('core/ et la logique (.ts) des autres dossiers métier restent sans React', () => {
    const fautifs = fichiers.filter((f) => {
      const dossier = dossierDe(f, dossiers);
      const logique = dossier === 'core' || (f.endsWith('.ts') && LOGIQUE_SANS_REACT.has(dossier));
      return logique && specificateurs(readFileSync(f, 'utf8')).some((s) => s === 'react' || s.startsWith('react-dom') || s.endsWith('.tsx'));
    });
    expect(fautifs.map((f) => relative(RACINE_WEB, f))).toEqual([]);
  });
});

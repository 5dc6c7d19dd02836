// The layer table of host/README.md, enforced: every `#include "..."` of the host's own code lands
// in its own folder or in one the table allows, the table allows no cycle, and no two files (a
// `.cpp` counted with its header) include each other, directly or around a loop.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const HOTE = fileURLToPath(new URL('../host', import.meta.url));

/** Folder ('.' for the root) → folders and root headers it may include, from the README's table. */
function tableDuReadme(): Map<string, Set<string>> {
  const table = new Map<string, Set<string>>();
  for (const ligne of readFileSync(join(HOTE, 'README.md'), 'utf8').split('\n')) {
    const cellules = ligne.split('|').map((c) => c.trim());
    const dossier = /^`(\.|[a-z/]+)\/`$/.exec(cellules[1] ?? '')?.[1];
    if (!dossier || cellules.length < 5) continue;
    const permis = [...(cellules[3] ?? '').matchAll(/`([\w/.]+?)\/?`/g)].map((m) => m[1] as string);
    table.set(dossier, new Set(permis));
  }
  return table;
}

function sources(dossier: string): string[] {
  return readdirSync(dossier, { withFileTypes: true }).flatMap((e) => {
    const chemin = join(dossier, e.name);
    if (e.isDirectory()) return ['tests', 'bench'].includes(e.name) ? [] : sources(chemin);
    return /\.(cpp|hpp)$/.test(e.name) ? [chemin] : [];
  });
}

const rel = (chemin: string) => relative(HOTE, chemin).split('\\').join('/');
const inclusions = (fichier: string) => [...readFileSync(fichier, 'utf8').matchAll(/^#include "([^"]+)"/gm)].map((m) => m[1] as string);

/** The folder of a path under host/ that the table names (the longest), '.' for the root. */
function dossierDe(chemin: string, dossiers: string[]): string {
  return dossiers.find((d) => d !== '.' && chemin.startsWith(`${d}/`)) ?? '.';
}

/** A cycle of the graph, as the nodes around it, or null. */
function cycle(graphe: Map<string, Set<string>>): string[] | null {
  const etat = new Map<string, 'ouvert' | 'ferme'>();
  const pile: string[] = [];
  const visiter = (n: string): string[] | null => {
    if (etat.get(n) === 'ferme') return null;
    if (etat.get(n) === 'ouvert') return [...pile.slice(pile.indexOf(n)), n];
    etat.set(n, 'ouvert');
    pile.push(n);
    for (const v of graphe.get(n) ?? []) {
      const c = visiter(v);
      if (c) return c;
    }
    pile.pop();
    etat.set(n, 'ferme');
    return null;
  };
  for (const n of graphe.keys()) {
    const c = visiter(n);
    if (c) return c;
  }
  return null;
}

describe('couches de host/', () => {
  const table = tableDuReadme();
  const dossiers = [...table.keys()].sort((a, b) => b.length - a.length);
  const fichiers = sources(HOTE).map(rel);

  it('le README décrit les dossiers qui existent, sans cycle', () => {
    expect(table.get('commun')).toBeDefined();
    for (const f of fichiers) expect(table.has(dossierDe(f, dossiers)), f).toBe(true);
    const graphe = new Map([...table].map(([d, permis]) => [d, new Set([...permis].filter((p) => table.has(p)))]));
    expect(cycle(graphe)).toBeNull();
  });

  it('chaque inclusion respecte la table', () => {
    const violations: string[] = [];
    for (const f of fichiers) {
      const source = dossierDe(f, dossiers);
      if (source === '.') continue; // the root puts everything together
      const permis = table.get(source) ?? new Set();
      for (const inclus of inclusions(join(HOTE, f))) {
        const cible = dossierDe(inclus, dossiers);
        const ok = cible === source || permis.has(cible) || (cible === '.' && permis.has(inclus));
        if (!ok) violations.push(`${f} → ${inclus}`);
      }
    }
    expect(violations).toEqual([]);
  });

  it("aucun fichier n'en inclut un autre qui, de proche en proche, l'inclut", () => {
    const unite = (chemin: string) => chemin.replace(/\.(cpp|hpp)$/, '');
    const graphe = new Map<string, Set<string>>();
    for (const f of fichiers) {
      const u = unite(f);
      const voisins = graphe.get(u) ?? new Set<string>();
      for (const inclus of inclusions(join(HOTE, f))) if (unite(inclus) !== u) voisins.add(unite(inclus));
      graphe.set(u, voisins);
    }
    expect(cycle(graphe)).toBeNull();
  });
});

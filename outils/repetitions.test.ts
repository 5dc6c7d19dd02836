// The browser tests and the benchmarks keep their shared steps in one place each: the set-up and
// tear-down of tests/outils/banc-navigateur.mjs, the PASS/FAIL lines and page start-up of
// bench/commun/banc.mjs.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const RACINE = fileURLToPath(new URL('..', import.meta.url));

function scripts(dossier: string): string[] {
  return readdirSync(dossier, { withFileTypes: true }).flatMap((e) => {
    const chemin = join(dossier, e.name);
    if (e.isDirectory()) return scripts(chemin);
    return /\.mjs$/.test(e.name) ? [chemin] : [];
  });
}

const contenant = (dossier: string, motif: RegExp) =>
  scripts(join(RACINE, dossier))
    .filter((f) => motif.test(readFileSync(f, 'utf8')))
    .map((f) => relative(RACINE, f).split('\\').join('/'));

describe('étapes partagées des tests et des bancs', () => {
  it('aucun test du navigateur ne lance lui-même Chromium ni le serveur', () => {
    expect(contenant('tests/navigateur', /\blancerChromium\(|\bdemarrerNavigateur\(|\bchromium\.launch\(/)).toEqual([]);
  });

  it('les bancs impriment PASS/FAIL et servent leur page par bench/commun', () => {
    expect(contenant('bench', /'PASS' : 'FAIL'|createServer\(|const mediane = /)).toEqual(['bench/commun/banc.mjs', 'bench/demarrage-commun.mjs']);
  });
});

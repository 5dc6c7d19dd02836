// What the benchmark launchers share: medians, the PASS/FAIL lines with the bars missed, and the
// benchmark page of a folder (its page.ts built by Vite into one module, served on 127.0.0.1)
// opened in Chromium.
import { createServer } from 'node:http';
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

export const mediane = (v) => {
  const t = [...v].sort((a, b) => a - b);
  const m = t.length >> 1;
  return t.length % 2 ? t[m] : (t[m - 1] + t[m]) / 2;
};
export const centile = (v, p) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.ceil((p / 100) * v.length) - 1)];

/** PASS or FAIL for a figure against its upper bound. */
export const verdict = (valeur, borne) => (valeur <= borne ? 'PASS' : 'FAIL');

/**
 * The PASS/FAIL lines of one benchmark, in columns (`largeurs`: name and value), and at the end the
 * bars missed, with exit status 1 when there is any.
 */
export function bornes({ largeurs = [60, 16] } = {}) {
  const echecs = [];
  return {
    echecs,
    ligne(nom, valeur, borne, ok) {
      if (!ok) echecs.push(nom);
      console.log(`${ok ? 'PASS' : 'FAIL'}  ${nom.padEnd(largeurs[0])} ${valeur.padStart(largeurs[1])}   (borne ${borne})`);
    },
    terminer() {
      if (echecs.length === 0) return;
      console.log(`Bornes manquées : ${echecs.join(', ')}`);
      process.exitCode = 1;
    },
  };
}

/**
 * Builds `page.ts` of the benchmark folder `ici` into build/bench-`nom` and serves it, with a page
 * that loads it and the workers it starts (assets/), on 127.0.0.1. `routes(chemin, res)` may answer
 * a request first (it returns true when it did).
 */
export async function servirBanc(ici, nom, { routes } = {}) {
  const sortie = fileURLToPath(new URL(`../../build/bench-${nom}`, import.meta.url));
  await build({
    configFile: false,
    logLevel: 'warn',
    root: ici,
    build: { outDir: sortie, emptyOutDir: true, minify: true, lib: { entry: join(ici, 'page.ts'), formats: ['es'], fileName: () => 'banc.js' } },
  });
  const fichiers = {
    '/': ['text/html', '<!doctype html><meta charset="utf-8"><title>banc</title><script type="module" src="banc.js"></script>'],
    '/banc.js': ['text/javascript', await readFile(join(sortie, 'banc.js'), 'utf8')],
  };
  for (const fichier of await readdir(join(sortie, 'assets')).catch(() => [])) {
    fichiers[`/assets/${fichier}`] = ['text/javascript', await readFile(join(sortie, 'assets', fichier), 'utf8')];
  }
  const serveur = createServer((req, res) => {
    const chemin = new URL(req.url, 'http://x').pathname;
    if (routes?.(chemin, res)) return;
    const f = fichiers[chemin];
    res.writeHead(f ? 200 : 404, { 'content-type': f?.[0] ?? 'text/plain' });
    res.end(f?.[1] ?? '');
  });
  await new Promise((r) => serveur.listen(0, '127.0.0.1', r));
  const port = serveur.address().port;
  return { adresse: `http://127.0.0.1:${port}/`, port, arreter: () => new Promise((r) => serveur.close(r)) };
}

/** A new page at `adresse`, once the benchmark's global `globale` exists; page errors are printed. */
export async function ouvrirBanc(navigateur, adresse, globale, { delai = 1_800_000 } = {}) {
  const page = await navigateur.newPage();
  page.on('pageerror', (e) => console.error(String(e)));
  page.setDefaultTimeout(delai);
  await page.goto(adresse);
  await page.waitForFunction((g) => g in globalThis, globale);
  return page;
}

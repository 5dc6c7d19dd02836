// Builds a small test page with Vite and serves it on 127.0.0.1 with the interface icons, for
// screens tested on their own (outside the application's shell) and for benchmarks.
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { readFile } from 'node:fs/promises';
import { readFileSync } from 'node:fs';
import { dirname, extname, join, normalize } from 'node:path';
import { build } from 'vite';
import { RACINE } from './korvel.mjs';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };

function dossierIcones() {
  const require = createRequire(import.meta.url);
  return join(dirname(require.resolve('lucide-static/package.json')), 'icons');
}

/** `racine` holds index.html; the page is built into `sortie` and served from there. */
export async function servirPageVite(racine, sortie) {
  await build({ configFile: false, logLevel: 'warn', root: racine, base: './', build: { outDir: sortie, emptyOutDir: true, modulePreload: false } });
  const correspondance = JSON.parse(readFileSync(join(RACINE, 'web/icones/correspondance.json'), 'utf8'));
  const serveur = createServer(async (req, res) => {
    const chemin = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    let fichier;
    const icone = /^\/icones\/([\w-]+)\.svg$/.exec(chemin);
    if (icone && correspondance[icone[1]]) fichier = join(dossierIcones(), `${correspondance[icone[1]]}.svg`);
    else fichier = join(sortie, normalize(chemin === '/' ? '/index.html' : chemin).replace(/^(\.\.[/\\])+/, ''));
    try {
      const contenu = await readFile(fichier);
      res.writeHead(200, { 'content-type': TYPES[extname(fichier)] ?? 'application/octet-stream' });
      res.end(contenu);
    } catch {
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('');
    }
  });
  await new Promise((r) => serveur.listen(0, '127.0.0.1', r));
  return { adresse: `http://127.0.0.1:${serveur.address().port}/`, arreter: () => new Promise((r) => serveur.close(r)) };
}

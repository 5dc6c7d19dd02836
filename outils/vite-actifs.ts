// Build step for the files that are not modules: interface icons (taken from an open icon set and
// renamed to our names), the application logo, its PNG renditions and the build report; and the
// `?png` imports of our own SVG drawings, rendered to PNG data addresses at their drawn size.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, relative, sep } from 'node:path';
import type { Plugin } from 'vite';
import { pngOpaque } from './png-opaque';

const LOGO_SVG = 'medias/logos/logo-agence-immobiliere-hdr.svg';
const LOGO_PNG = 'medias/logos/logo-agence-immobiliere-512.png';
const RAPPORT = 'KORVEL_GATE_PASS.json';
const TAILLE_PNG = 512;

function dossierIconesSource(): string {
  const require = createRequire(import.meta.url);
  return join(dirname(require.resolve('lucide-static/package.json')), 'icons');
}

/** Renders the logo once: the three PNG keys share one content. */
export function rendrePng(cheminSvg: string): Buffer {
  return execFileSync('rsvg-convert', ['-w', String(TAILLE_PNG), '-h', String(TAILLE_PNG), '-f', 'png', cheminSvg], {
    maxBuffer: 16 * 1024 * 1024,
  });
}

/** Renders an SVG drawing at the size it declares (its width and height attributes). */
export function rendrePngTailleDessin(cheminSvg: string): Buffer {
  return execFileSync('rsvg-convert', ['-f', 'png', cheminSvg], { maxBuffer: 16 * 1024 * 1024 });
}

const SUFFIXE_PNG = '?png';

/**
 * `import image from './dessin.svg?png'` gives the drawing as a `data:image/png;base64,…` text:
 * the PDF generator embeds only PNG or JPEG, and the images travel inside the script that uses
 * them, so nothing is fetched when a document is made. The PNG is opaque (drawn over white): the
 * generator then embeds its compressed data as it is instead of decoding every pixel of an alpha
 * channel at each document. Runs in the build and under Vitest alike.
 */
export function imagesPng(): Plugin {
  return {
    name: 'korvel-images-png',
    enforce: 'pre',
    async resolveId(source, importeur) {
      if (!source.endsWith('.svg' + SUFFIXE_PNG)) return null;
      const resolu = await this.resolve(source.slice(0, -SUFFIXE_PNG.length), importeur, { skipSelf: true });
      return resolu ? resolu.id + SUFFIXE_PNG : null;
    },
    load(id) {
      if (!id.endsWith('.svg' + SUFFIXE_PNG)) return null;
      const chemin = id.slice(0, -SUFFIXE_PNG.length);
      this.addWatchFile(chemin);
      const donnees = `data:image/png;base64,${pngOpaque(rendrePngTailleDessin(chemin)).toString('base64')}`;
      return `export default ${JSON.stringify(donnees)};`;
    },
  };
}

function fichiersSous(dossier: string): string[] {
  return readdirSync(dossier).flatMap((nom) => {
    const chemin = join(dossier, nom);
    return statSync(chemin).isDirectory() ? fichiersSous(chemin) : [chemin];
  });
}

export interface EntreeRapport {
  chemin: string;
  taille: number;
  sha256: string;
}

export function rapportConstruction(sortie: string): { produit: string; fichiers: EntreeRapport[] } {
  const fichiers = fichiersSous(sortie)
    .map((chemin) => relative(sortie, chemin).split(sep).join('/'))
    .filter((chemin) => chemin !== RAPPORT)
    .sort()
    .map((chemin) => {
      const octets = readFileSync(join(sortie, chemin));
      return { chemin: '/' + chemin, taille: octets.length, sha256: createHash('sha256').update(octets).digest('hex') };
    });
  return { produit: 'KORVEL Agence Immobilière Pro', fichiers };
}

export function actifsKorvel(options: { racineWeb: string; sortie: string }): Plugin {
  return {
    name: 'korvel-actifs',
    apply: 'build',
    generateBundle() {
      const correspondance = JSON.parse(
        readFileSync(join(options.racineWeb, 'icones', 'correspondance.json'), 'utf8'),
      ) as Record<string, string>;
      const source = dossierIconesSource();
      for (const [nom, origine] of Object.entries(correspondance)) {
        this.emitFile({ type: 'asset', fileName: `icones/${nom}.svg`, source: readFileSync(join(source, `${origine}.svg`)) });
      }
      const cheminLogo = join(options.racineWeb, LOGO_SVG);
      const logo = readFileSync(cheminLogo);
      this.emitFile({ type: 'asset', fileName: 'favicon.svg', source: logo });
      this.emitFile({ type: 'asset', fileName: LOGO_SVG, source: logo });
      const png = rendrePng(cheminLogo);
      for (const fileName of ['icon-256.png', 'icon-512.png', LOGO_PNG]) {
        this.emitFile({ type: 'asset', fileName, source: png });
      }
    },
    closeBundle() {
      const rapport = rapportConstruction(options.sortie);
      writeFileSync(join(options.sortie, RAPPORT), JSON.stringify(rapport, null, 2) + '\n');
    },
  };
}

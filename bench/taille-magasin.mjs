// Size of the compiled-in asset store against the web build it packs, and of the executables.
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { BUILD } from '../tests/outils/korvel.mjs';

function tailleDossier(dossier) {
  return readdirSync(dossier, { withFileTypes: true }).reduce((total, entree) => {
    const chemin = join(dossier, entree.name);
    return total + (entree.isDirectory() ? tailleDossier(chemin) : statSync(chemin).size);
  }, 0);
}

const ko = (octets) => `${(octets / 1024).toFixed(1)} Kio`;
const web = tailleDossier(join(BUILD, 'web'));
const magasin = statSync(join(BUILD, 'host/assets/magasin/magasin.bin')).size;
console.log(`Construction web non compressée : ${ko(web)}`);
console.log(`Magasin d'actifs compressé : ${ko(magasin)} (${((100 * magasin) / web).toFixed(1)} % ; cible ≤ 40 %)`);
for (const executable of ['korvel', 'korvel-commandes']) {
  console.log(`build/${executable} : ${ko(statSync(join(BUILD, executable)).size)}`);
}

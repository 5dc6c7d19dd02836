// Cold start of the real window, from process start to the first frame painted with the
// application's content, against the floor of a bare WebKitGTK window painting a trivial page,
// measured in the same run (floor and real starts alternate). Each run starts with an empty
// profile, as on a first start. The graphics stack's shader cache is per machine: the very first
// start fills it (printed apart), the measured starts share it, as every start after the first
// one on a machine does.
// Run under a display: xvfb-run -a node bench/demarrage-fenetre.mjs   (KORVEL_BUILD names the build)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { KORVEL } from '../tests/outils/korvel.mjs';
import { ESSAIS, afficherBarre, alterner, unDemarrage, unPlancher, verifierPlancher } from './demarrage-commun.mjs';

// What the application may add to the floor before its first frame.
const MARGE_MS = 250;

verifierPlancher();
const cacheSysteme = mkdtempSync(join(tmpdir(), 'korvel-bench-cache-'));

async function unDemarrageFenetre() {
  const profil = mkdtempSync(join(tmpdir(), 'korvel-bench-'));
  try {
    return await unDemarrage(KORVEL, {
      KORVEL_MESURE_DEMARRAGE: '1',
      XDG_DATA_HOME: join(profil, 'd'),
      XDG_CACHE_HOME: cacheSysteme,
    });
  } finally {
    rmSync(profil, { recursive: true, force: true });
  }
}

try {
  const premier = await unDemarrageFenetre();
  await unPlancher(cacheSysteme);
  const mesures = await alterner(ESSAIS, () => unPlancher(cacheSysteme), unDemarrageFenetre);
  console.log(`Tout premier démarrage de la machine (cache graphique vide) : ${premier.toFixed(0)} ms`);
  afficherBarre("Démarrage à froid jusqu'au premier rendu", mesures, MARGE_MS);
} finally {
  rmSync(cacheSysteme, { recursive: true, force: true });
}

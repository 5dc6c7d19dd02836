// Storage benchmark in headless Chromium: builds page.ts, serves it on 127.0.0.1, runs the three
// measurements and prints medians and ratios, each against a bare read measured in the same run.
// Usage: node bench/stockage/lancer.mjs   (exit status 1 when a bar is missed)
//        MESURES=sauvegardes node bench/stockage/lancer.mjs   (only some of lecture, sauvegardes, journal)
import { fileURLToPath } from 'node:url';
import { lancerChromium } from '../../tests/outils/chromium.mjs';
import { bornes, ouvrirBanc, servirBanc } from '../commun/banc.mjs';

const serveur = await servirBanc(fileURLToPath(new URL('.', import.meta.url)), 'stockage');

const mesures = new Set((process.env.MESURES ?? 'lecture,sauvegardes,journal').split(','));
const navigateur = await lancerChromium();
const { ligne, terminer } = bornes({ largeurs: [58, 16] });
try {
  const page = await ouvrirBanc(navigateur, serveur.adresse, 'bancStockage', { delai: 600_000 });

  if (mesures.has('lecture')) {
    const l = await page.evaluate(() => globalThis.bancStockage.lecture(20000, 9));
    console.log(`getAll nu de 20 000 dossiers : ${l.nu.toFixed(1)} ms (médiane)`);
    ligne('lecture du module (magasin, filtre, tri, indicateurs)', `${l.module.toFixed(1)} ms ×${l.rapport.toFixed(2)}`, '×1,30', l.rapport <= 1.3);
    ligne('seconde lecture, magasin inchangé', `${l.seconde.toFixed(2)} ms`, '20 ms', l.seconde < 20);
    ligne('un caractère de recherche de plus', `${l.caractere.toFixed(2)} ms`, '30 ms', l.caractere < 30);
  }

  if (mesures.has('sauvegardes')) {
    const s = await page.evaluate(() => globalThis.bancStockage.sauvegardes(1000));
    console.log(`transaction nue (lecture, écriture, journal ; mêmes magasins, mêmes données) : ${s.nu.toFixed(2)} ms (médiane sur 1 000)`);
    ligne('enregistrement (2 000 tombstones, journal) / transaction nue', `${s.mediane.toFixed(2)} ms ×${s.rapport.toFixed(2)}`, '×1,50', s.rapport <= 1.5);
    ligne('enregistrement (2 000 tombstones, journal), médiane sur 1 000', `${s.mediane.toFixed(2)} ms`, '5 ms', s.mediane < 5);
    ligne('journal des 2 000 écritures intact', String(s.intact), 'true', s.intact);
    ligne('liste des 2 000 tombstones inchangée', String(s.tombstonesIntacts), 'true', s.tombstonesIntacts);
  }

  if (mesures.has('journal')) {
    const j = await page.evaluate(() => globalThis.bancStockage.journal(100000, 7));
    console.log(`lecture nue de 100 000 entrées par horodatage : ${j.nu.toFixed(1)} ms (médiane)`);
    ligne('verifier_journal sur 100 000 entrées', `${j.verification.toFixed(1)} ms ×${j.rapport.toFixed(2)}`, '×1,30', j.rapport <= 1.3 && j.intact);
  }
} finally {
  await navigateur.close();
  await serveur.arreter();
}
terminer();

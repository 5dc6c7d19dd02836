// Exchange benchmark in headless Chromium: builds page.ts, serves it on 127.0.0.1 and prints the
// medians of 5 runs with their bars; the backup bars are ratios against a floor measured in the
// same run (the key derivation alone plus a bare read or write of the same records).
// Usage: node bench/echange/lancer.mjs   (exit status 1 when a bar is missed)
//        MESURES=csv node bench/echange/lancer.mjs   (only some of sauvegarde, paquets, csv)
import { fileURLToPath } from 'node:url';
import { lancerChromium } from '../../tests/outils/chromium.mjs';
import { bornes, ouvrirBanc, servirBanc } from '../commun/banc.mjs';

const ici = fileURLToPath(new URL('.', import.meta.url));
const TOURS = 5;

// The backup's envelope writer starts workers from their own scripts under assets/.
const serveur = await servirBanc(ici, 'echange');

const mesures = new Set((process.env.MESURES ?? 'sauvegarde,paquets,csv').split(','));
const navigateur = await lancerChromium();
const { ligne, terminer } = bornes({ largeurs: [60, 22] });
const ms = (v) => `${v.toFixed(0)} ms`;
try {
  const page = await ouvrirBanc(navigateur, serveur.adresse, 'bancEchange');

  if (mesures.has('sauvegarde')) {
    const s = await page.evaluate((t) => globalThis.bancEchange.sauvegarde(10000, t), TOURS);
    console.log(`5 × 10 000 fiches ; fichier de ${(s.octets / 1e6).toFixed(1)} Mo. Dérivation PBKDF2 seule ${ms(s.derivation)}, lecture nue ${ms(s.lecture)}, écriture nue ${ms(s.ecriture)} (médianes)`);
    console.log(`  export : lecture et texte JSON ${ms(s.etapes.lecture)}, attente de la clé et AES-GCM ${ms(s.etapes.chiffrement)}, fichier en morceaux ${ms(s.etapes.fichier)} (${s.etapes.filsFichier} fil(s)), remise à l’enregistrement ${ms(s.etapes.enregistrement)} (médianes)`);
    const plancherExport = s.derivation + s.lecture;
    const plancherRestauration = s.derivation + s.ecriture;
    ligne('export de la sauvegarde / (dérivation + lecture nue)', `${ms(s.export)} ×${(s.export / plancherExport).toFixed(2)}`, '×1,50', s.export <= 1.5 * plancherExport);
    ligne('restauration / (dérivation + écriture nue)', `${ms(s.restauration)} ×${(s.restauration / plancherRestauration).toFixed(2)}`, '×1,50', s.restauration <= 1.5 * plancherRestauration);
  }

  if (mesures.has('paquets')) {
    const p = await page.evaluate((t) => globalThis.bancEchange.paquets(10000, 1000, t), TOURS);
    console.log(`import du paquet : « ${p.message} »`);
    ligne('import d’un paquet de 5 × 10 000 fiches dans une base égale', ms(p.import), '3 000 ms', p.import < 3000);
    ligne(`classement de 1 000 conflits (${p.trouves} trouvés)`, `${p.classement.toFixed(1)} ms`, '500 ms', p.classement < 500 && p.trouves === 1000);
  }

  if (mesures.has('csv')) {
    const c = await page.evaluate((t) => globalThis.bancEchange.csv(10000, 20000, t), TOURS);
    console.log(`import CSV : « ${c.message} »`);
    ligne('import CSV de 10 000 lignes', ms(c.import), '15 000 ms', c.import < 15000);
    ligne('plus longue tâche pendant les imports CSV', ms(c.tacheMax), '200 ms', c.tacheMax <= 200);
    ligne('export CSV de 20 000 fiches listées (texte et base64)', ms(c.export), '1 000 ms', c.export < 1000);
  }
} finally {
  await navigateur.close();
  await serveur.arreter();
}
terminer();

// Exchange benchmark in headless Chromium: builds page.ts, serves it on 127.0.0.1 and prints the
// medians of 5 runs with their bars; the backup bars are ratios against a floor measured in the
// same run (the key derivation alone plus a bare read or write of the same records).
// Usage: node bench/echange/lancer.mjs   (exit status 1 when a bar is missed)
//        MESURES=csv node bench/echange/lancer.mjs   (only some of sauvegarde, paquets, csv)
import { createServer } from 'node:http';
import { readdir, readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import { build } from 'vite';
import { lancerChromium } from '../../tests/outils/chromium.mjs';

const ici = fileURLToPath(new URL('.', import.meta.url));
const sortie = fileURLToPath(new URL('../../build/bench-echange', import.meta.url));
const TOURS = 5;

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
// The backup's envelope writer starts workers from their own scripts under assets/.
for (const nom of await readdir(join(sortie, 'assets')).catch(() => [])) {
  fichiers[`/assets/${nom}`] = ['text/javascript', await readFile(join(sortie, 'assets', nom), 'utf8')];
}
const serveur = createServer((req, res) => {
  const f = fichiers[new URL(req.url, 'http://x').pathname];
  res.writeHead(f ? 200 : 404, { 'content-type': f?.[0] ?? 'text/plain' });
  res.end(f?.[1] ?? '');
});
await new Promise((r) => serveur.listen(0, '127.0.0.1', r));
const adresse = `http://127.0.0.1:${serveur.address().port}/`;

const mesures = new Set((process.env.MESURES ?? 'sauvegarde,paquets,csv').split(','));
const navigateur = await lancerChromium();
const echecs = [];
const ms = (v) => `${v.toFixed(0)} ms`;
const ligne = (nom, valeur, borne, ok) => {
  if (!ok) echecs.push(nom);
  console.log(`${ok ? 'PASS' : 'FAIL'}  ${nom.padEnd(60)} ${valeur.padStart(22)}   (borne ${borne})`);
};
try {
  const page = await navigateur.newPage();
  page.on('pageerror', (e) => console.error(String(e)));
  await page.goto(adresse);
  await page.waitForFunction(() => 'bancEchange' in globalThis);
  page.setDefaultTimeout(1_800_000);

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
  serveur.close();
}
if (echecs.length) {
  console.log(`Bornes manquées : ${echecs.join(', ')}`);
  process.exitCode = 1;
}

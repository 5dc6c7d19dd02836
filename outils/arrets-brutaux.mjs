// The long crash campaign of the real window: N kills (20 by default) with SIGKILL at random
// moments of a burst of saves, each followed by a restart on the same profile and a check of the
// journal chain, the records and the confirmed saves. Needs a build and a display:
//   xvfb-run -a -s "-screen 0 1600x1000x24" node outils/arrets-brutaux.mjs [arrêts] [graine]
// Prints one line per kill and a summary; exits with 1 when a fault was found.
import { campagneArretsBrutaux } from '../tests/outils/arret-brutal.mjs';

const arrets = Number(process.argv[2] ?? 20);
const graine = Number(process.argv[3] ?? Date.now() % 1_000_000);
if (!Number.isInteger(arrets) || arrets < 1 || !Number.isInteger(graine)) {
  console.error('usage : node outils/arrets-brutaux.mjs [arrêts] [graine]');
  process.exit(2);
}
console.log(`Campagne d'arrêts brutaux : ${arrets} arrêts, graine ${graine}`);
const debut = Date.now();
const { tours, fautes } = await campagneArretsBrutaux({ arrets, graine, journal: (l) => console.log(l) });
const confirmees = tours.map((t) => t.confirmees).sort((a, b) => a - b);
const derniere = tours.at(-1);
console.log(
  `${tours.length} arrêts en ${Math.round((Date.now() - debut) / 1000)} s : ${confirmees.reduce((a, b) => a + b, 0)} enregistrements confirmés avant les arrêts ` +
    `(médiane ${confirmees[confirmees.length >> 1] ?? 0} par arrêt), ${derniere?.fiches ?? 0} fiches et ${derniere?.entrees ?? 0} entrées de journal à la fin, ${fautes.length} faute(s)`,
);
for (const f of fautes) console.log(`FAUTE ${f}`);
process.exit(fautes.length === 0 ? 0 : 1);

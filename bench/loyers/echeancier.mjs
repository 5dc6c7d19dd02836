// The rent cycle from memory, in Node: the Échéancier of a month over 2 000 leases × 24 months with
// 48 000 payments (payments indexed by lease, then every lease's row) against 150 ms, and one new
// payment (index updated, its lease's row recomputed, totals) against 16 ms; medians, PASS/FAIL.
// Usage: node bench/loyers/echeancier.mjs [--tours=N] [--paiements=N]   (exit status 1 when a bar is missed)
import { fileURLToPath } from 'node:url';
import { availableParallelism, loadavg } from 'node:os';
import { runnerImport } from 'vite';
import { bornes, mediane } from '../commun/banc.mjs';

const argument = (nom, defaut) => Number(process.argv.find((a) => a.startsWith(`--${nom}=`))?.split('=')[1] ?? defaut);

// The TypeScript rules are loaded as they are, through Vite's module runner (no build step).
const { module: banc } = await runnerImport(fileURLToPath(new URL('banc.ts', import.meta.url)), { configFile: false, logLevel: 'warn' });
const { mesurer } = banc;

const tours = argument('tours', 11);
const m = mesurer(tours, argument('paiements', 200));
const { ligne: borne, terminer } = bornes({ largeurs: [62, 10] });
// Figures without a bar are printed in the same columns, without a verdict.
const ligne = (nom, valeur, limite, ok) => (limite ? borne(nom, valeur, limite, ok) : console.log(`      ${nom.padEnd(62)} ${valeur.padStart(10)}`));
// On a shared machine the wall clock stretches with the queue of runnable processes; the
// processor time beside it is the work itself.
console.log(`charge de la machine : ${loadavg()[0].toFixed(1)} pour ${availableParallelism()} cœurs`);
console.log(`${m.lignes} lignes, dû ${m.totaux.du} FCFA, payé ${m.totaux.paye} FCFA, reste ${m.totaux.reste} FCFA`);
const ech = mediane(m.echeancier);
ligne(`échéancier du mois, depuis la mémoire (médiane de ${tours})`, `${ech.toFixed(1)} ms`, '150 ms', ech <= 150);
ligne('  le plus lent', `${Math.max(...m.echeancier).toFixed(1)} ms`);
ligne('  dont l’index des paiements par bail (médiane)', `${mediane(m.indexation).toFixed(1)} ms`);
ligne('  temps processeur (médiane)', `${mediane(m.echeancierCpu).toFixed(1)} ms`);
const rec = mediane(m.recalcul);
ligne(`un paiement de plus, son bail recalculé (médiane de ${m.recalcul.length})`, `${rec.toFixed(2)} ms`, '16 ms', rec <= 16);
ligne('  le plus lent', `${Math.max(...m.recalcul).toFixed(2)} ms`);
ligne(`impayés par locataire, tous les baux (médiane de ${m.impayes.length})`, `${mediane(m.impayes).toFixed(1)} ms`);
terminer();

// The register of issued documents from memory, in Node: 50 000 documents, the index built once
// with a search by the start of a number and one by a tenant's name against 150 ms, and the
// verification of a number and its code against 10 ms; medians, PASS/FAIL.
// Usage: node bench/loyers/registre.mjs [--tours=N] [--verifications=N]   (exit status 1 when a bar is missed)
import { fileURLToPath } from 'node:url';
import { availableParallelism, loadavg } from 'node:os';
import { runnerImport } from 'vite';
import { bornes, mediane } from '../commun/banc.mjs';

const argument = (nom, defaut) => Number(process.argv.find((a) => a.startsWith(`--${nom}=`))?.split('=')[1] ?? defaut);

// The TypeScript register is loaded as it is, through Vite's module runner (no build step).
const { module: banc } = await runnerImport(fileURLToPath(new URL('registre-banc.ts', import.meta.url)), { configFile: false, logLevel: 'warn' });

const tours = argument('tours', 11);
const m = banc.mesurer(tours, argument('verifications', 200));
const { ligne: borne, terminer } = bornes({ largeurs: [62, 10] });
const ligne = (nom, valeur, limite, ok) => (limite ? borne(nom, valeur, limite, ok) : console.log(`      ${nom.padEnd(62)} ${valeur.padStart(10)}`));
console.log(`charge de la machine : ${loadavg()[0].toFixed(1)} pour ${availableParallelism()} cœurs`);
console.log(`${m.documents} documents ; trouvés : ${m.trouves.prefixe} par début de numéro, ${m.trouves.nom} par nom`);
const ouverture = mediane(m.ouverture);
ligne(`registre indexé + deux recherches (médiane de ${tours})`, `${ouverture.toFixed(1)} ms`, '150 ms', ouverture <= 150);
ligne('  dont l’index (médiane)', `${mediane(m.indexation).toFixed(1)} ms`);
ligne('  le plus lent', `${Math.max(...m.ouverture).toFixed(1)} ms`);
ligne('  temps processeur (médiane)', `${mediane(m.ouvertureCpu).toFixed(1)} ms`);
const verification = mediane(m.verification);
ligne(`vérification d’un numéro et de son code (médiane de ${m.verification.length})`, `${verification.toFixed(3)} ms`, '10 ms', verification <= 10);
ligne('  la plus lente', `${Math.max(...m.verification).toFixed(3)} ms`);
terminer();

// The module screen with 20 000 rent files in module1, in headless Chromium: opening the module to
// its painted list (store read from disk, then already in memory), one search character to the
// list repainted, and scrolling the whole list, for the wide table and the phone table. Each figure
// is taken without throttling and again with Chromium's CPU throttling, so that a fast machine
// shows what a low-end laptop (2×, wide table) and a cheap phone (4×, phone table) would see;
// throttled, a traced full scroll counts its tasks over 50 ms and those without a major GC pause of
// the engine, whose timing the page does not choose: the bar is that none is left without one.
// Then a performance trace of the wide table's scroll splits its main-thread time into scripting,
// style, layout and paint.
// Usage: node bench/ecran-module.mjs [--tours=7] [--series=5] [--sans-trace] [--trace-seule] [--trace=fichier.json]
//        (prints medians; exit status 1 when a throttled scroll has a task over 50 ms without a
//        major GC pause)
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { lancerChromium } from '../tests/outils/chromium.mjs';
import { BUILD, RACINE } from '../tests/outils/korvel.mjs';
import { servirPageVite } from '../tests/outils/page-vite.mjs';
import { bornes, centile, mediane } from './commun/banc.mjs';

const option = (nom) => process.argv.find((a) => a.startsWith(`--${nom}`));
const TOURS = Number(option('tours')?.split('=')[1] ?? 7);
const PAS_DEFILEMENT = 1500;
const SERIES_DISQUE = Number(option('series')?.split('=')[1] ?? 5);
const IMAGES_TRACE = 120;

const ms = (n) => `${n.toFixed(1)} ms`;

const LARGE = { nom: 'table large 1280×800', taille: { width: 1280, height: 800 }, debits: [1, 2], bornes: { frappe: 50 } };
const TELEPHONE = { nom: 'table téléphone 390×844', taille: { width: 390, height: 844 }, debits: [1, 4], bornes: { frappe: 100 } };

/** Opening, search and scrolling of one table at one throttling rate. */
async function mesurerTable(navigateur, page, cdp, table, debit) {
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: debit });
  const lignes = [];
  // Unthrottled, the disk opening is held to its bar in every one of several series: one series's
  // median against its own store reads, since a single read of the store varies by ±150 ms itself.
  const series = debit === 1 ? SERIES_DISQUE : 1;
  const ecartsSeries = [];
  const nus = [];
  const froids = [];
  const chauds = [];
  for (let s = 0; s < series; s++) {
    const nusSerie = [];
    const froidsSerie = [];
    for (let i = 0; i < TOURS; i++) {
      nusSerie.push(await page.evaluate(() => window.mesures.getAllNu()));
      froidsSerie.push(await page.evaluate(() => window.mesures.ouvrir(true)));
      chauds.push(await page.evaluate(() => window.mesures.ouvrir(false)));
    }
    ecartsSeries.push(mediane(froidsSerie) - mediane(nusSerie));
    nus.push(...nusSerie);
    froids.push(...froidsSerie);
  }
  lignes.push(`getAll nu du magasin              ${ms(mediane(nus))} (médiane de ${nus.length})`);
  lignes.push(
    `ouverture, magasin lu du disque   ${ms(mediane(froids))}  (soit getAll + ${ms(mediane(froids) - mediane(nus))}` +
      (series > 1 ? ` ; par série de ${TOURS} : getAll + ${ecartsSeries.map((e) => e.toFixed(0)).join(' / ')} ms, la pire getAll + ${ms(Math.max(...ecartsSeries))} ; borne getAll + 150 ms dans chaque série)` : ')'),
  );
  lignes.push(`ouverture, magasin en mémoire     ${ms(mediane(chauds))}  (borne 150 ms)`);
  // A user types a moment after the list appears: the first character pays for what idle time has
  // not built of the search texts by then.
  const premiers = [];
  for (let i = 0; i < 3; i++) {
    await page.evaluate(() => window.mesures.ouvrir(true));
    await new Promise((r) => setTimeout(r, 500));
    premiers.push((await page.evaluate(() => window.mesures.frapper('m⌫')))[0]);
  }
  lignes.push(`premier caractère, 0,5 s après une ouverture du disque : ${premiers.map(ms).join(' / ')} (médiane ${ms(mediane(premiers))})`);
  const frappes = [];
  for (let i = 0; i < Math.max(1, TOURS >> 1); i++) {
    frappes.push(...(await page.evaluate(() => window.mesures.frapper('mabiala 12⌫⌫⌫⌫⌫⌫⌫⌫⌫⌫client 19⌫⌫⌫⌫⌫⌫⌫⌫⌫quartier 3'))));
  }
  const lentes = [...frappes].sort((a, b) => b - a).slice(0, 3).map(ms).join(', ');
  lignes.push(
    `un caractère de recherche         médiane ${ms(mediane(frappes))}, p95 ${ms(centile(frappes, 95))} sur ${frappes.length} (borne p95 ${table.bornes.frappe} ms) ; les plus lentes ${lentes}`,
  );
  // A full scroll is long under throttling: fewer runs than the other figures, the median of each.
  const defilements = [];
  for (let i = 0; i < Math.max(1, Math.min(TOURS, 3)); i++) defilements.push(await page.evaluate((pas) => window.mesures.defiler(pas), PAS_DEFILEMENT));
  const pires = defilements.map((d) => (d.longues.length ? Math.max(...d.longues) : 0));
  const nombres = defilements.map((d) => d.longues.length);
  const d = defilements[0];
  lignes.push(
    `défilement complet                ${d.images} images, tâches longues ${nombres.join(' / ')} (médiane ${mediane(nombres)}), la pire ${pires.map(ms).join(' / ')} (médiane ${ms(mediane(pires))} ; borne aucune > 50 ms), ${d.lignesMax} lignes dessinées au plus pendant le défilement, ${d.lignesArret} à l'arrêt`,
  );
  // Throttled, one more full scroll under a trace tells what each task over 50 ms was made of: the
  // engine's own major garbage collection, or the page's frame.
  const longues = debit > 1 ? await attribuerLongues(navigateur, page) : null;
  if (longues) lignes.push(longues.texte);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  return { lignes, longues };
}

/** Main-thread tasks over 50 ms of a traced full scroll: how many in all, and how many hold no major GC pause. */
async function attribuerLongues(navigateur, page) {
  await navigateur.startTracing(page, { categories: ['toplevel', 'devtools.timeline', 'v8'] });
  const d = await page.evaluate((pas) => window.mesures.defiler(pas), PAS_DEFILEMENT);
  const evenements = JSON.parse((await navigateur.stopTracing()).toString('utf8')).traceEvents;
  const principal = evenements.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  if (!principal) return { texte: 'défilement tracé : trace illisible', total: NaN, sansGc: NaN };
  const fil = evenements.filter((e) => e.pid === principal.pid && e.tid === principal.tid && e.ph === 'X' && typeof e.dur === 'number');
  const taches = fil.filter((e) => (e.name === 'ThreadControllerImpl::RunTask' || e.name === 'RunTask') && e.dur > 50000);
  const pauses = fil.filter((e) => e.name === 'MajorGC' || e.name === 'V8.GCFinalizeMC' || e.name === 'V8.GCFinalizeMCReduceMemory');
  const details = taches.map((t) => {
    const gc = pauses.filter((g) => g.ts >= t.ts && g.ts + g.dur <= t.ts + t.dur).reduce((m, g) => Math.max(m, g.dur), 0);
    return { duree: t.dur / 1000, gc: gc / 1000 };
  });
  const sansGc = details.filter((x) => x.gc === 0).length;
  const texte =
    details
      .slice(0, 10)
      .map((x) => (x.gc > 0 ? `${ms(x.duree)} dont GC majeur ${ms(x.gc)}` : ms(x.duree)))
      .join(', ') + (details.length > 10 ? ', …' : '');
  return {
    texte: `défilement tracé                  ${d.images} images, ${details.length} tâches > 50 ms, dont ${details.length - sansGc} avec un ramasse-miettes majeur du moteur et ${sansGc} sans${texte ? ` : ${texte}` : ''}`,
    total: details.length,
    sansGc,
  };
}

// Trace events of the renderer's main thread, by what DevTools calls them.
const GENRES = [
  ['style', /^(UpdateLayoutTree|RecalculateStyles|ParseAuthorStyleSheet|ScheduleStyleRecalculation)$/],
  ['mise en page', /^(Layout|UpdateLayer|IntersectionObserverController::computeIntersections|ComputeIntersections)$/],
  ['peinture', /^(PrePaint|Paint|PaintImage|Layerize|UpdateLayerTree|CompositeLayers|Commit|Decode Image|ImageDecodeTask|Rasterize|RasterTask)$/],
  [
    'script',
    /^(FunctionCall|EvaluateScript|v8\.compile|v8\.compileModule|v8\.evaluateModule|TimerFire|FireAnimationFrame|FireIdleCallback|EventDispatch|RunMicrotasks|V8\.Execute|v8\.run|v8\.callFunction|MajorGC|MinorGC|V8\.GC\w*|BlinkGC\.\w+|GCEvent|XHRReadyStateChange|v8\.produceCache|V8\.GCScavenger|V8\.GCCompactor|V8\.GCFinalizeMC|V8\.GCIncrementalMarking)$/,
  ],
];

/** Main-thread self time per kind of work, from a trace in the Chrome trace event format. */
function repartir(trace) {
  const evenements = trace.traceEvents ?? trace;
  const principal = evenements.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  if (!principal) return null;
  const fil = evenements
    .filter((e) => e.pid === principal.pid && e.tid === principal.tid && e.ph === 'X' && typeof e.dur === 'number')
    // Thread time, where the trace has it: what the main thread computed, not how long a loaded
    // machine or the throttling kept it waiting.
    .map((e) => ({ name: e.name, ts: e.ts, dur: e.dur, cout: typeof e.tdur === 'number' ? e.tdur : e.dur }))
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const totaux = new Map();
  const pile = [];
  const genre = (nom) => GENRES.find(([, motif]) => motif.test(nom))?.[0];
  const fermer = (jusqua) => {
    while (pile.length && pile.at(-1).fin <= jusqua) pile.pop();
  };
  for (const e of fil) {
    fermer(e.ts);
    // Self time: a child's duration is taken from the nearest parent that has a kind.
    const g = genre(e.name) ?? pile.at(-1)?.genre ?? 'autre';
    const parent = pile.at(-1);
    if (parent) totaux.set(parent.genre, (totaux.get(parent.genre) ?? 0) - e.cout / 1000);
    totaux.set(g, (totaux.get(g) ?? 0) + e.cout / 1000);
    pile.push({ fin: e.ts + e.dur, genre: g });
  }
  return totaux;
}

/** A trace of the wide table scrolling IMAGES_TRACE frames, at 2× throttling. */
async function tracerDefilement(navigateur, page, cdp) {
  await page.evaluate(() => window.mesures.ouvrir(false));
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 2 });
  await page.evaluate(() => window.mesures.frapper('⌫'.repeat(40)));
  await page.evaluate(() => window.scrollTo(0, 0));
  await navigateur.startTracing(page, {
    categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'blink', 'cc', 'gpu', 'disabled-by-default-v8.gc'],
  });
  const d = await page.evaluate(({ pas, images }) => window.mesures.defiler(pas, images), { pas: PAS_DEFILEMENT, images: IMAGES_TRACE });
  const tampon = await navigateur.stopTracing();
  const fichier = option('trace=')?.slice('--trace='.length);
  if (fichier) writeFileSync(fichier, tampon);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  const totaux = repartir(JSON.parse(tampon.toString('utf8')));
  if (!totaux) return ['trace illisible (pas de fil principal du rendu)'];
  const ordre = ['script', 'style', 'mise en page', 'peinture', 'autre'];
  const parImage = (n) => `${(n / d.images).toFixed(2)} ms/image`;
  const total = ordre.reduce((s, g) => s + Math.max(0, totaux.get(g) ?? 0), 0);
  return [
    `trace du défilement, 2× : ${d.images} images de ${PAS_DEFILEMENT} px, temps de calcul du fil principal ${ms(total)} (${parImage(total)})`,
    ...ordre.map((g) => `  ${g.padEnd(14)} ${ms(Math.max(0, totaux.get(g) ?? 0)).padStart(10)}  ${parImage(Math.max(0, totaux.get(g) ?? 0))}`),
  ];
}

const { ligne, terminer } = bornes({ largeurs: [72, 24] });
const serveur = await servirPageVite(join(RACINE, 'tests/navigateur/banc-module'), join(BUILD, 'banc-module'));
const navigateur = await lancerChromium();
try {
  for (const table of [LARGE, TELEPHONE]) {
    const contexte = await navigateur.newContext({ viewport: table.taille });
    const page = await contexte.newPage();
    page.setDefaultTimeout(1800000);
    page.on('pageerror', (e) => console.error(String(e)));
    await page.goto(`${serveur.adresse}?module=module1&dossiers=20000&banc=1`);
    await page.waitForFunction(() => window.banc?.pret, null, { timeout: 1800000 });
    const cdp = await contexte.newCDPSession(page);
    // The store has just been written and nothing is compiled yet: a few openings that are not
    // counted let the database settle and warm the code, as for a user's second opening onwards.
    for (let i = 0; i < 3; i++) {
      await page.evaluate(() => window.mesures.getAllNu());
      await page.evaluate(() => window.mesures.ouvrir(true));
    }
    console.log(`— ${table.nom}, 20 000 dossiers`);
    if (!option('trace-seule')) {
      for (const debit of table.debits) {
        const { lignes, longues } = await mesurerTable(navigateur, page, cdp, table, debit);
        console.log(`  ${debit === 1 ? 'sans ralentissement' : `processeur ralenti ${debit}×`}`);
        for (const l of lignes) console.log(`    ${l}`);
        if (longues) {
          ligne(
            `${table.nom}, ${debit}× : défilement complet, tâches > 50 ms sans ramasse-miettes majeur`,
            `${longues.sansGc} (sur ${longues.total})`,
            'aucune',
            longues.sansGc === 0,
          );
        }
      }
    }
    if (table === LARGE && !option('sans-trace')) for (const l of await tracerDefilement(navigateur, page, cdp)) console.log(`  ${l}`);
    await contexte.close();
  }
} finally {
  await navigateur.close();
  await serveur.arreter();
}
terminer();

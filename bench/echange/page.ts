// Exchange measurements inside headless Chromium against its real IndexedDB and Web Crypto:
// backups against their floor (the key derivation alone plus a bare read or write of the same
// records, measured in the same run), package imports and conflict classification, CSV import
// (with the longest main-thread task) and export.
import { dansTransaction, requete } from '../../web/core/base';
import { CATALOGUE } from '../../web/core/catalogue';
import { MAGASINS_MODULES } from '../../web/core/magasins';
import { nouvelUuid, octetsAleatoires } from '../../web/core/crypto';
import { texteVersBase64 } from '../../web/core/fichiers';
import { structureParDefaut } from '../../web/core/parametres';
import { texteCsv } from '../../web/exchange/csv';
import { enregistrerLotLocal, importerCsv } from '../../web/exchange/import-csv';
import { classer, construirePaquet, importerPaquet } from '../../web/exchange/paquets';
import { exporterSauvegarde, ITERATIONS_SAUVEGARDE, restaurerSauvegarde, type EnregistrerPieces } from '../../web/exchange/sauvegarde-chiffree';
import { baseVide, fiche, mediane } from '../commun/donnees';

const PHRASE = 'phrase-du-banc';

function jeu(n: number): Record<string, Record<string, unknown>[]> {
  return Object.fromEntries(CATALOGUE.map((d) => [d.table, Array.from({ length: n }, (_, i) => fiche(d, i))]));
}

async function ecrireNu(donnees: Record<string, Record<string, unknown>[]>): Promise<void> {
  await dansTransaction([...MAGASINS_MODULES], 'readwrite', async (tx) => {
    for (const table of MAGASINS_MODULES) {
      const m = tx.objectStore(table);
      m.clear();
      for (const e of donnees[table]!) m.put(e);
    }
    await requete(tx.objectStore(MAGASINS_MODULES[0]!).count());
  });
}

function lireNu(): Promise<unknown[]> {
  return dansTransaction([...MAGASINS_MODULES], 'readonly', (tx) => Promise.all(MAGASINS_MODULES.map((t) => requete(tx.objectStore(t).getAll()))));
}

async function derivation(): Promise<void> {
  const base = await crypto.subtle.importKey('raw', new TextEncoder().encode(PHRASE), 'PBKDF2', false, ['deriveKey']);
  await crypto.subtle.deriveKey({ name: 'PBKDF2', hash: 'SHA-256', salt: octetsAleatoires(16) as BufferSource, iterations: ITERATIONS_SAUVEGARDE }, base, { name: 'AES-GCM', length: 256 }, false, ['encrypt']);
}

async function chrono(f: () => Promise<unknown>): Promise<number> {
  const t = performance.now();
  await f();
  return performance.now() - t;
}

export async function sauvegarde(n: number, tours: number) {
  await baseVide();
  const donnees = jeu(n);
  await ecrireNu(donnees);
  // The save copies each piece into memory made ready before the measures (as a disk cache
  // would take it): what a save costs beyond that is not the export's.
  let fichier = new Uint8Array(0);
  let longueur = 0;
  const garder: EnregistrerPieces = async (nom, _type, pieces) => {
    longueur = 0;
    for await (const piece of pieces) {
      if (longueur + piece.length > fichier.length) {
        const plus = new Uint8Array(Math.max(longueur + piece.length, Math.ceil(fichier.length * 1.5), 1 << 26));
        plus.set(fichier.subarray(0, longueur));
        fichier = plus;
      }
      fichier.set(piece, longueur);
      longueur += piece.length;
    }
    return { ok: true, chemin: nom, message: '' };
  };
  // A first export, not measured, sizes that memory; every page of it is then written once.
  await exporterSauvegarde(structureParDefaut(), PHRASE, garder);
  fichier.fill(0);
  performance.clearMeasures('korvel-export-sauvegarde');
  const r = { derivation: [] as number[], lecture: [] as number[], ecriture: [] as number[], export: [] as number[], restauration: [] as number[], octets: 0 };
  for (let t = 0; t < tours; t++) {
    r.derivation.push(await chrono(derivation));
    r.lecture.push(await chrono(lireNu));
    r.export.push(await chrono(() => exporterSauvegarde(structureParDefaut(), PHRASE, garder)));
    // The file's text as a file choice would give it, outside the measure.
    const texte = new TextDecoder().decode(fichier.subarray(0, longueur));
    r.octets = texte.length;
    r.ecriture.push(await chrono(() => ecrireNu(donnees)));
    r.restauration.push(await chrono(() => restaurerSauvegarde(texte, PHRASE, 'banc')));
  }
  const etapes = performance.getEntriesByName('korvel-export-sauvegarde').map((e) => (e as PerformanceMeasure).detail as Record<string, number>);
  const etape = (cle: string) => mediane(etapes.map((e) => e[cle]!));
  return {
    derivation: mediane(r.derivation),
    lecture: mediane(r.lecture),
    ecriture: mediane(r.ecriture),
    export: mediane(r.export),
    restauration: mediane(r.restauration),
    octets: r.octets,
    etapes: { lecture: etape('lecture'), chiffrement: etape('chiffrement'), fichier: etape('fichier'), enregistrement: etape('enregistrement'), filsFichier: etape('filsFichier') },
  };
}

export async function paquets(n: number, conflits: number, tours: number) {
  await baseVide();
  await ecrireNu(jeu(n));
  const texte = JSON.stringify(await construirePaquet(), null, 2);
  const imports: number[] = [];
  let message = '';
  for (let t = 0; t < tours; t++) imports.push(await chrono(async () => (message = (await importerPaquet(texte, 'banc')).message)));
  const d = CATALOGUE[0]!;
  const locaux = Array.from({ length: conflits }, (_, i) => fiche(d, i));
  const entrants = locaux.map((e) => ({ ...e, observations: 'modifiée ailleurs', op_uuid: nouvelUuid() }));
  const classements: number[] = [];
  let trouves = 0;
  for (let t = 0; t < tours; t++) {
    const debut = performance.now();
    trouves = classer(locaux, entrants, d.table).conflits.length;
    classements.push(performance.now() - debut);
  }
  return { import: mediane(imports), message, classement: mediane(classements), trouves };
}

export async function csv(lignes: number, exportes: number, tours: number) {
  const d = CATALOGUE[4]!;
  const fichier = new TextEncoder().encode(texteCsv(d, Array.from({ length: lignes }, (_, i) => fiche(d, i))));
  const imports: number[] = [];
  const taches: number[] = [];
  let message = '';
  for (let t = 0; t < tours; t++) {
    await baseVide();
    const longues: number[] = [];
    const observateur = new PerformanceObserver((liste) => longues.push(...liste.getEntries().map((e) => e.duration)));
    observateur.observe({ type: 'longtask' });
    imports.push(await chrono(async () => (message = (await importerCsv(fichier, d, { peutEcrire: true, enregistrerLot: enregistrerLotLocal(d.table, 'banc', false) })).message)));
    await new Promise((r) => setTimeout(r, 50));
    observateur.disconnect();
    taches.push(Math.max(0, ...longues));
  }
  const liste = Array.from({ length: exportes }, (_, i) => fiche(d, i));
  const exports: number[] = [];
  for (let t = 0; t < tours; t++) exports.push(await chrono(async () => texteVersBase64(texteCsv(d, liste))));
  return { import: mediane(imports), tacheMax: Math.max(...taches), message, export: mediane(exports) };
}

(globalThis as Record<string, unknown>).bancEchange = { sauvegarde, paquets, csv };


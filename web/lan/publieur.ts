// How the principal hands its LAN server what the collaborators may see: the whole snapshot when
// the share starts (or whenever the server does not hold the page's last publication: a restarted
// host, a failed call), then only the changes since the last publication, so that one saved record
// costs one record on the way to the host instead of tens of thousands. Publications never overlap:
// each builds on the one before it.
import { demarrerServeur, publierChangements, publierSnapshot, type StatutLan } from './commandes';
import { lireSourcesSnapshot, storesPublies, texteChangements, texteSnapshot, type EtatPublie, type SourcesSnapshot } from './snapshot';

export interface MesurePublication {
  construction: number;
  transmission: number;
  /** Records written or removed by a partial publication; null for a whole one. */
  fiches: number | null;
}

let publie: EtatPublie | null = null;
let precedente: Promise<unknown> = Promise.resolve();

/**
 * A whole snapshot carries the last revision the page saw, so that a host whose state file was
 * lost never counts again from below it (phones would take a newer snapshot for an older one).
 */
function texteEntier(sources: SourcesSnapshot, revisionVue: number): string {
  const texte = texteSnapshot(sources);
  return revisionVue > 0 ? `${texte.slice(0, -1)},"revision":${revisionVue}}` : texte;
}

function retenir(nom: string, sources: SourcesSnapshot, stores = storesPublies(sources)): void {
  publie = nom ? { nom, stores } : null;
}

async function unePublication(revisionVue: number): Promise<MesurePublication> {
  const debut = performance.now();
  const sources = await lireSourcesSnapshot();
  const base = publie;
  if (base) {
    const changements = texteChangements(sources, base);
    const construit = performance.now();
    try {
      const r = await publierChangements(base.nom, changements.texte);
      retenir(r.publication, sources, changements.stores);
      if (publie) return { construction: construit - debut, transmission: performance.now() - construit, fiches: changements.fiches };
    } catch {
      // The server does not build on that publication any more: publish whole below.
      publie = null;
    }
  }
  const texte = texteEntier(sources, revisionVue);
  const construit = performance.now();
  const r = await publierSnapshot(texte);
  retenir(r.publication, sources);
  return { construction: construit - debut, transmission: performance.now() - construit, fiches: null };
}

function enFile<T>(travail: () => Promise<T>): Promise<T> {
  const suite = precedente.then(travail, travail);
  precedente = suite.catch(() => undefined);
  return suite;
}

/** Publishes what changed since the last publication (everything the first time). */
export function publier(revisionVue = 0): Promise<MesurePublication> {
  return enFile(() => unePublication(revisionVue));
}

/** Starts the server with the whole snapshot; the next publication builds on it. */
export function demarrerAvecSnapshot(revisionVue = 0): Promise<StatutLan> {
  return enFile(async () => {
    publie = null;
    const sources = await lireSourcesSnapshot();
    const statut = await demarrerServeur(texteEntier(sources, revisionVue));
    retenir(statut.publication, sources);
    return statut;
  });
}

/**
 * The server holds records this page never published (a phone's change the pull refused): the
 * next publication is whole, which puts the page's records in their place. Queued, so that a
 * publication under way does not remember its state over this.
 */
export function publierEntierEnsuite(): void {
  void enFile(async () => {
    publie = null;
  });
}

/** The share stopped or the page starts over: the next publication is whole. */
export function oublierPublication(): void {
  publie = null;
}

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { baseNeuve } from './base-essai';
import { dansTransaction, requete } from './base';
import { sha256HexSynchrone } from './crypto';
import {
  ajouterEntreesAuJournal, EMPREINTE_INITIALE, empreinteEntree, horodatageSuivant, journaliser, lireEntreesRecentes, verifier_journal, verifierParLots,
  type EntreeJournal,
} from './journal';

beforeEach(baseNeuve);
afterEach(() => vi.useRealTimers());

const enOrdre = async () =>
  (await dansTransaction('journal', 'readonly', (tx) => requete(tx.objectStore('journal').index('horodatage').getAll()))) as EntreeJournal[];
const remplacer = (entree: EntreeJournal) =>
  dansTransaction('journal', 'readwrite', (tx) => requete(tx.objectStore('journal').put(entree)));
const retirer = (id: string) => dansTransaction('journal', 'readwrite', (tx) => requete(tx.objectStore('journal').delete(id)));

async function cinqEntrees(): Promise<EntreeJournal[]> {
  await journaliser('proprietaire', 'INITIALISATION', 'appareil_maitre', 'Agence du Plateau');
  await journaliser('proprietaire', 'MAJ_PARAMETRES', 'structure', 'Agence du Plateau');
  await journaliser('proprietaire', 'AJOUT_COLLABORATEUR', 'marie', 'gestionnaire');
  await journaliser('marie', 'INVITATION_VALIDEE', '123456', '15min_ok');
  await journaliser('proprietaire', 'ARRET_WIFI_LOCAL', 'serveur_lan', 'arrete');
  return enOrdre();
}

describe('journaliser', () => {
  it('chains the first entry from 64 zeros and each next one from the one before', async () => {
    const [premiere, seconde] = await cinqEntrees();
    expect(premiere!.hash_precedent).toBe(EMPREINTE_INITIALE);
    expect(EMPREINTE_INITIALE).toBe('0'.repeat(64));
    expect(premiere!.hash_courant).toBe(
      sha256HexSynchrone(`${'0'.repeat(64)}|${premiere!.horodatage}|proprietaire|INITIALISATION|appareil_maitre|Agence du Plateau`),
    );
    expect(seconde!.hash_precedent).toBe(premiere!.hash_courant);
    expect(premiere!.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(premiere!.horodatage).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  });

  it('stamps entries written in the same millisecond one millisecond apart, in writing order', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-11-28T09:15:02.318Z'));
    const ecrites = await Promise.all(['A', 'B', 'C', 'D'].map((d) => journaliser('u', 'MAJ_PARAMETRES', 'structure', d)));
    expect(ecrites.map((e) => [e.details, e.horodatage])).toEqual([
      ['A', '2026-11-28T09:15:02.318Z'],
      ['B', '2026-11-28T09:15:02.319Z'],
      ['C', '2026-11-28T09:15:02.320Z'],
      ['D', '2026-11-28T09:15:02.321Z'],
    ]);
    vi.setSystemTime(new Date('2026-11-28T09:15:02.100Z'));
    expect((await journaliser('u', 'MAJ_PARAMETRES', 'structure', 'E')).horodatage).toBe('2026-11-28T09:15:02.322Z');
    expect(await verifier_journal()).toEqual({ intact: true, total: 5 });
  });

  it('appends a batch after the last entry, chained and stamped in order, and an empty batch writes nothing', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-11-28T09:15:02.318Z'));
    const avant = await journaliser('u', 'MAJ_PARAMETRES', 'structure', 'avant');
    const lot = ['A', 'B', 'C'].map((d) => ({ utilisateur: 'marie', action: 'CREATION' as const, cible: `biens:${d}`, details: 'version=1' }));
    const ecrites = await dansTransaction('journal', 'readwrite', (tx) => ajouterEntreesAuJournal(tx, lot));
    expect(await dansTransaction('journal', 'readwrite', (tx) => ajouterEntreesAuJournal(tx, []))).toEqual([]);
    expect(ecrites.map((e) => [e.cible, e.horodatage])).toEqual([
      ['biens:A', '2026-11-28T09:15:02.319Z'],
      ['biens:B', '2026-11-28T09:15:02.320Z'],
      ['biens:C', '2026-11-28T09:15:02.321Z'],
    ]);
    expect(ecrites.map((e) => e.hash_precedent)).toEqual([avant.hash_courant, ecrites[0]!.hash_courant, ecrites[1]!.hash_courant]);
    expect(await enOrdre()).toEqual([avant, ...ecrites]);
    expect(await verifier_journal()).toEqual({ intact: true, total: 4 });
  });

  it.each([
    [undefined, '2026-11-28T09:15:02.318Z'],
    ['2026-11-28T09:15:02.317Z', '2026-11-28T09:15:02.318Z'],
    ['2026-11-28T09:15:02.318Z', '2026-11-28T09:15:02.319Z'],
    ['2026-11-28T10:00:00.999Z', '2026-11-28T10:00:01.000Z'],
    ['illisible', '2026-11-28T09:15:02.318Z'],
  ])('after %j stamps %j', (dernier, attendu) => {
    expect(horodatageSuivant(dernier, new Date('2026-11-28T09:15:02.318Z'))).toBe(attendu);
  });

  it('lists the latest entries newest first', async () => {
    await cinqEntrees();
    expect((await lireEntreesRecentes(3)).map((e) => e.action)).toEqual(['ARRET_WIFI_LOCAL', 'INVITATION_VALIDEE', 'AJOUT_COLLABORATEUR']);
  });
});

describe('verifier_journal', () => {
  it('finds an empty journal intact', async () => {
    expect(await verifier_journal()).toEqual({ intact: true, total: 0 });
  });

  it.each([
    [0, 'utilisateur'], [1, 'action'], [2, 'cible'], [3, 'details'], [4, 'utilisateur'], [2, 'hash_precedent'],
  ] as const)('reports entry %i when one character of its %s changes', async (position, champ) => {
    const entrees = await cinqEntrees();
    const cible = entrees[position]!;
    await remplacer({ ...cible, [champ]: `${cible[champ].slice(0, -1)}${cible[champ].endsWith('x') ? 'y' : 'x'}` });
    expect(await verifier_journal()).toEqual({ intact: false, total: 5, anomalieIndex: position });
  });

  it('reports a changed stamp at the entry it was moved to', async () => {
    const entrees = await cinqEntrees();
    const cible = entrees[2]!;
    await remplacer({ ...cible, horodatage: cible.horodatage.replace(/Z$/, '1Z') });
    expect(await verifier_journal()).toMatchObject({ intact: false, anomalieIndex: 2 });
  });

  it.each([[1], [3]])('reports an entry removed at position %i where it stood', async (position) => {
    const entrees = await cinqEntrees();
    await retirer(entrees[position]!.id);
    expect(await verifier_journal()).toEqual({ intact: false, total: 4, anomalieIndex: position });
  });

  it.each([[4], [1]])('reports an altered hash_courant at position %i', async (position) => {
    const entrees = await cinqEntrees();
    await remplacer({ ...entrees[position]!, hash_courant: 'f'.repeat(64) });
    expect(await verifier_journal()).toEqual({ intact: false, total: 5, anomalieIndex: position });
  });

  it('reports an entry inserted into the chain', async () => {
    const entrees = await cinqEntrees();
    // A well-formed entry chained from entry 1 and stamped to sort right after it.
    const faux = { ...entrees[1]!, id: 'faux', horodatage: `${entrees[1]!.horodatage}+`, hash_precedent: entrees[1]!.hash_courant, details: 'ajout' };
    await remplacer({ ...faux, hash_courant: sha256HexSynchrone([faux.hash_precedent, faux.horodatage, faux.utilisateur, faux.action, faux.cible, faux.details].join('|')) });
    expect(await verifier_journal()).toEqual({ intact: false, total: 6, anomalieIndex: 3 });
  });
});

describe('verification in batches', () => {
  // Entries 1 to 4 share one stamp: within it the index orders them by id, and so does the chain.
  async function avecEgalites(): Promise<EntreeJournal[]> {
    const stamps = ['2026-11-28T09:00:00.000Z', ...Array(4).fill('2026-11-28T09:00:00.001Z'), '2026-11-28T09:00:00.002Z'];
    let precedent = EMPREINTE_INITIALE;
    const entrees = stamps.map((horodatage, i) => {
      const contenu = { hash_precedent: precedent, horodatage, utilisateur: 'u', action: 'MAJ_PARAMETRES', cible: 'structure', details: `n=${i}` };
      precedent = empreinteEntree(contenu);
      return { id: `id-${i}`, ...contenu, hash_courant: precedent };
    });
    for (const e of entrees) await remplacer(e);
    return entrees;
  }

  it.each([1, 2, 3, 4, 5, 100])('loses no entry sharing a stamp with batches of %i', async (taille) => {
    const entrees = await avecEgalites();
    expect(await verifierParLots(taille)).toEqual({ intact: true, total: 6 });
    await remplacer({ ...entrees[4]!, details: 'modifié' });
    expect(await verifierParLots(taille)).toEqual({ intact: false, total: 6, anomalieIndex: 4 });
  });
});

// Synchronisation packages between databases of the real storage code (fake-indexeddb), and the
// conflict queue with its resolution.
import { beforeEach, describe, expect, it } from 'vitest';
import { fermerBase, utiliserFabrique } from '../core/base';
import { baseNeuve } from '../core/base-essai';
import { enregistrer, supprimer } from '../core/enregistrements';
import { lireEntreesRecentes } from '../core/journal';
import { PROFONDEUR_MAX_FICHE, TAILLE_MAX_FICHE, TEXTE_LIMITES_FICHE } from '../core/limites';
import { viderMemoireLectures } from '../core/lecture';
import { lireTombstones } from '../core/tombstones';
import { ajouterConflits, conflitsEnAttente, lignesConflit, resoudreConflitPaquet, retirerPremierConflit, titreConflit, viderConflits } from './conflits';
import { empreinteBase, poser, tout } from './essai-outils.test-outil';
import { bail, jour, paiement } from '../loyers/essai.test-outil';
import type { Bail, Encaissement } from '../loyers/bail-encaissement';
import { echeancierDuMois, impayesPar, situationDuBail, tableauDeBord } from '../loyers/echeancier';
import { indexerEncaissements } from '../loyers/imputation';
import { construirePaquet, differentes, exporterPaquet, importerPaquet, MESSAGE_PAQUET_INVALIDE } from './paquets';

const T = 'caisse_immo';
const fiche = (id: string, version: number, extra: Record<string, unknown> = {}) => ({
  id, op_uuid: `op-${id}-${version}`, version_enregistrement: version, cree_le: '2026-01-01T00:00:00.000Z', modifie_le: '2026-01-02T00:00:00.000Z',
  est_exemple: false, est_formation: false, libelle_operation: 'Honoraires', montant: 1000, ...extra,
});
const paquet = (tables: Record<string, unknown>, tombstones: unknown[] = []) => JSON.stringify({ version_format: 1, appareil_emetteur: 'essai', genere_le: new Date().toISOString(), tables, tombstones });

beforeEach(async () => {
  viderConflits();
  await baseNeuve();
});

describe('package import', () => {
  it.each([
    {
      cas: 'a package exported here, imported back',
      local: [fiche('a', 2), fiche('b', 1)],
      entrants: null,
      message: 'Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.',
    },
    {
      cas: 'a new, a newer, an older and an equal record',
      local: [fiche('b', 2), fiche('c', 3), fiche('d', 1)],
      entrants: [fiche('a', 1), fiche('b', 3, { montant: 5 }), fiche('c', 2, { montant: 7 }), fiche('d', 1)],
      message: 'Synchronisation : 1 ajouté(s), 1 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.',
    },
    {
      cas: 'equal versions differing only in modifie_le and op_uuid',
      local: [fiche('a', 4)],
      entrants: [{ ...fiche('a', 4), modifie_le: '2030-05-05T00:00:00.000Z', op_uuid: 'autre' }],
      message: 'Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.',
    },
    {
      cas: 'equal versions with a field changed',
      local: [fiche('a', 2)],
      entrants: [fiche('a', 2, { montant: 2000 })],
      message: 'Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 1 conflit(s) à arbitrer.',
    },
  ])('$cas', async ({ local, entrants, message }) => {
    await poser(T, local);
    const texte = entrants ? paquet({ [T]: entrants }) : JSON.stringify(await construirePaquet());
    const r = await importerPaquet(texte, 'gerant');
    expect(r.message).toBe(message);
  });

  it('writes incoming records as they come, but for the product’s own flags, and journals them once', async () => {
    const entrant = fiche('a', 5, { est_exemple: true });
    const r = await importerPaquet(paquet({ [T]: [entrant], inconnue: 'ignorée' }), 'gerant');
    expect(r.ajoutes).toBe(1);
    expect(await tout(T)).toEqual([{ ...entrant, est_exemple: false }]);
    const [e] = await lireEntreesRecentes(1);
    expect([e!.action, e!.cible, e!.details]).toEqual(['IMPORT_PAQUET_SYNC', 'sync_locale', 'ajoutes=1;maj=0']);
  });

  it('counts tombstones: one for a record present, none (and no entry) for one already gone', async () => {
    await poser(T, [fiche('a', 1)]);
    const marque = (id: string) => ({ table: T, id, deleted_at: '2026-02-01T00:00:00.000Z', deleted_by: 'autre' });
    let r = await importerPaquet(paquet({}, [marque('a'), { table: 'comptes', id: 'x' }, { table: T }]), 'gerant');
    expect(r.supprimes).toBe(1);
    expect(await tout(T)).toEqual([]);
    expect((await lireEntreesRecentes(1))[0]!.details).toBe('nb=1');
    expect((await lireTombstones()).length).toBe(3);
    const entrees = (await lireEntreesRecentes(10)).length;
    r = await importerPaquet(paquet({}, [marque('absent')]), 'gerant');
    expect(r.supprimes).toBe(0);
    expect((await lireEntreesRecentes(10)).length).toBe(entrees);
  });

  it('skips and reports the deletion of a client an active lease refers to, and applies the others', async () => {
    await poser('clients_immo', [fiche('L1', 1, { nom_complet: 'Mme Prisca Moukoko' }), fiche('libre', 1, { nom_complet: 'Sans bail' })]);
    await poser('portefeuille_biens', [fiche('BIEN1', 1, { designation: 'Villa Bacongo' })]);
    await poser('baux', [{ ...bail() }]);
    const marque = (id: string) => ({ table: 'clients_immo', id, deleted_at: '2026-02-01T00:00:00.000Z', deleted_by: 'autre' });
    const r = await importerPaquet(paquet({}, [marque('L1'), marque('libre')]), 'gerant');
    expect(r.message).toBe(
      'Synchronisation : 0 ajouté(s), 0 mis à jour, 1 supprimé(s), 0 conflit(s) à arbitrer. 1 suppression(s) non appliquée(s) : ' +
        '« Mme Prisca Moukoko » : Suppression impossible : cette fiche est utilisée par le bail actif « Mme Prisca Moukoko — Villa Bacongo ».',
    );
    expect((await tout('clients_immo')).map((e) => e['id'])).toEqual(['L1']);
    // The refused marker is not kept, so it neither travels on nor holds the record back.
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['libre']);
  });

  it('never deletes an issued document, and keeps no marker for one', async () => {
    await poser('documents_emis', [fiche('D1', 1, { numero: 'Q-KV-2026-0001', serie: 'Q-KV-2026', rang: 1, encaissements: [] })]);
    const marque = (id: string) => ({ table: 'documents_emis', id, deleted_at: '2026-02-01T00:00:00.000Z', deleted_by: 'autre' });
    const r = await importerPaquet(paquet({}, [marque('D1'), marque('absent')]), 'gerant');
    expect(r.message).toBe(
      'Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer. 1 suppression(s) non appliquée(s) : ' +
        'Un document émis ne se supprime jamais : il reste au registre, annulé au besoin.',
    );
    expect((await tout('documents_emis')).map((e) => e['id'])).toEqual(['D1']);
    expect(await lireTombstones()).toEqual([]);
  });

  it('never sets the example or training flag: the local record’s stay, false for a new one', async () => {
    await poser(T, [fiche('reel', 1, { montant: 1_200_000 }), fiche('ex', 1, { est_exemple: true })]);
    const r = await importerPaquet(
      paquet({ [T]: [fiche('reel', 2, { montant: 1_200_000, est_exemple: true, est_formation: true }), fiche('ex', 2, { est_exemple: false }), fiche('neuf', 1, { est_exemple: true, est_formation: true })] }),
      'gerant',
    );
    expect([r.ajoutes, r.remplaces, r.conflits.length]).toEqual([1, 2, 0]);
    expect((await tout(T)).map((e) => [e['id'], e['version_enregistrement'], e['est_exemple'], e['est_formation']])).toEqual([
      ['ex', 2, true, false],
      ['neuf', 1, false, false],
      ['reel', 2, false, false],
    ]);
    // A record differing only in these flags is no change and no conflict.
    const seul = await importerPaquet(paquet({ [T]: [fiche('reel', 2, { montant: 1_200_000, est_exemple: true })] }), 'gerant');
    expect([seul.ajoutes, seul.remplaces, seul.conflits.length]).toEqual([0, 0, 0]);
  });

  it('leaves training records out of an exported package, examples in', async () => {
    await poser(T, [fiche('a', 1, { est_formation: true }), fiche('b', 1, { est_exemple: true })]);
    const p = await construirePaquet();
    expect(p.tables[T]!.map((e) => e.id)).toEqual(['b']);
    expect(Object.keys(p.tables)).toEqual(['transactions_immo', 'mandats_baremes', 'portefeuille_biens', 'clients_immo', 'caisse_immo', 'baux', 'encaissements', 'operations_proprietaires', 'documents_emis']);
  });

  it.each([
    ['not JSON', 'pas du json'],
    ['an empty file', ''],
    ['JSON that is not an object', '[1]'],
    ['no tables object', JSON.stringify({ tombstones: [] })],
    ['a table that is not a list', paquet({ [T]: { id: 'a' } })],
    ['a list holding non-objects', paquet({ [T]: [fiche('n', 1), 3] })],
    ['a record without id', paquet({ [T]: [fiche('n', 1), { version_enregistrement: 1 }] })],
    ['a huge version number', `{"tables":{"${T}":[{"id":"n","version_enregistrement":1e400}]},"tombstones":[]}`],
    ['tombstones that are not a list', paquet({ [T]: [fiche('n', 1)] }).replace('"tombstones":[]', '"tombstones":"a"')],
  ])('%s: the invalid-file message and nothing written', async (_cas, texte) => {
    await poser(T, [fiche('a', 1)]);
    // The valid tombstone would delete "a" if anything were applied before the check.
    const avecMarqueur = texte.replace('"tombstones":[]', `"tombstones":[{"table":"${T}","id":"a","deleted_at":"x","deleted_by":"y"}]`);
    const avant = await empreinteBase();
    await expect(importerPaquet(avecMarqueur, 'gerant')).rejects.toThrow(MESSAGE_PAQUET_INVALIDE);
    expect(await empreinteBase()).toBe(avant);
    expect(conflitsEnAttente()).toEqual([]);
  });
});

describe('bounds of a record', () => {
  /** A record whose own object is level 1 and that holds `niveaux` levels in all. */
  const imbriquee = (id: string, niveaux: number) => fiche(id, 1, { x: JSON.parse(`${'{"x":'.repeat(niveaux - 1)}1${'}'.repeat(niveaux - 1)}`) as unknown });

  it.each<[string, Record<string, unknown>]>([
    ['nested one level past the bound', imbriquee('profonde', PROFONDEUR_MAX_FICHE + 1)],
    ['larger than the bound', fiche('grosse', 1, { observations: 'x'.repeat(TAILLE_MAX_FICHE) })],
  ])('a package holding a record %s is refused, naming it, with nothing written', async (_cas, horsLimites) => {
    await poser(T, [fiche('a', 1)]);
    const avant = await empreinteBase();
    await expect(importerPaquet(paquet({ [T]: [fiche('b', 1), horsLimites] }), 'gerant')).rejects.toThrow(
      `Fichier de synchronisation invalide. La fiche « ${String(horsLimites['id'])} » (${T}) dépasse les limites d'une fiche (${TEXTE_LIMITES_FICHE}).`,
    );
    expect(await empreinteBase()).toBe(avant);
  });

  it('a record nested to the bound comes in', async () => {
    expect((await importerPaquet(paquet({ [T]: [imbriquee('c', PROFONDEUR_MAX_FICHE)] }), 'gerant')).ajoutes).toBe(1);
  });

  it('a record stored beyond the bounds is left out of the export, which every import accepts', async () => {
    // Stored through the LAN before the bounds held at its intake.
    await poser(T, [fiche('a', 1), imbriquee('profonde', 40)]);
    let octets: Uint8Array = new Uint8Array();
    const message = await exporterPaquet(async (_nom, _type, o) => ((octets = o), { ok: true, chemin: 'sync.json', message: 'Enregistré.' }));
    expect(message).toBe(`Paquet de synchronisation exporté (incluant 0 suppression(s)). Enregistré. 1 fiche(s) hors limites (${TEXTE_LIMITES_FICHE}) non exportée(s) : « profonde » (${T}).`);
    await baseNeuve();
    const r = await importerPaquet(new TextDecoder().decode(octets), 'gerant');
    expect(r.ajoutes).toBe(1);
    expect((await tout(T)).map((e) => e['id'])).toEqual(['a']);
  });
});

/** Two empty databases of their own, for exchanges between installations. */
async function deuxBases(): Promise<[IDBFactory, IDBFactory]> {
  const fausse = await import('fake-indexeddb');
  return [new fausse.IDBFactory(), new fausse.IDBFactory()];
}

/** Works on the database of `f` from now on. */
async function sur(f: IDBFactory): Promise<void> {
  await fermerBase();
  viderMemoireLectures();
  utiliserFabrique(f);
}

describe('a deletion survives exchanges in both directions', () => {
  it('between two databases', async () => {
    const [ici, labas] = await deuxBases();
    await sur(ici);
    const cree = await enregistrer(T, { libelle_operation: 'Loyer' }, 'gerant');
    const premier = JSON.stringify(await construirePaquet());
    await sur(labas);
    await importerPaquet(premier, 'autre');
    expect((await tout(T)).map((e) => e['id'])).toEqual([cree.id]);
    // Deleted here, still present over there: each side imports the other's package.
    await sur(ici);
    await supprimer(T, [cree.id], 'gerant');
    const deIci = JSON.stringify(await construirePaquet());
    await sur(labas);
    const deLabas = JSON.stringify(await construirePaquet());
    await sur(ici);
    expect((await importerPaquet(deLabas, 'gerant')).ajoutes).toBe(0);
    expect(await tout(T)).toEqual([]);
    await sur(labas);
    expect((await importerPaquet(deIci, 'autre')).supprimes).toBe(1);
    expect(await tout(T)).toEqual([]);
    // A record edited over there after the deletion comes back, and its marker goes.
    await sur(ici);
    const plusTard = { ...cree, version_enregistrement: 2, modifie_le: new Date(Date.now() + 60000).toISOString() };
    const r = await importerPaquet(paquet({ [T]: [plusTard] }), 'gerant');
    expect(r.ajoutes).toBe(1);
    expect(await lireTombstones()).toEqual([]);
    await fermerBase();
  });
});

describe('leases and payments', () => {
  it('travel between two databases with their metadata and are checked like any record', async () => {
    const [ici, labas] = await deuxBases();
    await sur(ici);
    const b = await enregistrer('baux', { ...bail() }, 'gerant');
    const e = await enregistrer('encaissements', { ...paiement('E1', '05/12/2026', 250000) }, 'awa');
    await supprimer('encaissements', ['E0'], 'gerant');
    const texte = JSON.stringify(await construirePaquet());
    await sur(labas);
    expect((await importerPaquet(texte, 'autre')).message).toBe('Synchronisation : 2 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.');
    expect([await tout('baux'), await tout('encaissements')]).toEqual([[b], [e]]);
    expect((await lireTombstones()).map((t) => [t.table, t.id])).toEqual([['encaissements', 'E0']]);
    // A payment arriving alone on a lease this database now holds is taken.
    const suivant = { ...paiement('E2', '05/01/2027', 250000), version_enregistrement: 1 };
    expect((await importerPaquet(paquet({ encaissements: [suivant] }), 'autre')).ajoutes).toBe(1);
    await fermerBase();
  });

  it.each([
    { cas: 'a rent in decimals', tables: { baux: [{ ...bail(), loyer: 250000.5 }] }, faute: 'Bail « B1 » : Le loyer doit être un montant entier positif ou nul, en FCFA sans décimales.' },
    { cas: 'a due day of 32', tables: { baux: [{ ...bail(), jour_echeance: 32 }] }, faute: "Bail « B1 » : Le jour d'échéance doit être un nombre entier compris entre 1 et 31." },
    { cas: 'an end before the start', tables: { baux: [{ ...bail(), date_fin: '30/11/2026' }] }, faute: 'Bail « B1 » : La date de fin ne peut pas précéder la date de début.' },
    { cas: 'a frequency outside the list', tables: { baux: [{ ...bail(), frequence: 'Hebdomadaire' }] }, faute: 'Bail « B1 » : La fréquence « Hebdomadaire » n\'est pas dans la liste (Mensuel, Trimestriel, Semestriel, Annuel).' },
    { cas: 'a payment on a lease that does not exist', tables: { encaissements: [paiement('E9', '05/12/2026', 1000, { bail: 'B404' })] }, faute: "Encaissement « E9 » : Le bail « B404 » n'existe pas : l'encaissement ne peut pas lui être rattaché." },
    { cas: 'a negative payment beside good records', tables: { [T]: [fiche('ok', 1)], baux: [bail()], encaissements: [paiement('E9', '05/12/2026', -5)] }, faute: 'Encaissement « E9 » : Le montant encaissé doit être un montant entier positif ou nul, en FCFA sans décimales.' },
  ])('refuses $cas with its French message and writes nothing', async ({ tables, faute }) => {
    await enregistrer(T, fiche('avant', 1), 'gerant');
    const avant = await empreinteBase();
    await expect(importerPaquet(paquet(tables, [{ table: T, id: 'avant', deleted_at: new Date().toISOString(), deleted_by: 'x' }]), 'gerant')).rejects.toThrow(
      `Fichier de synchronisation refusé, rien n'a été importé : ${faute}`,
    );
    expect(await empreinteBase()).toBe(avant);
  });
});

describe('a package deleting a lease that has payments here', () => {
  it('keeps the payments, since the money was received, and the rent figures leave them out without failing', async () => {
    await poser('baux', [{ ...bail(), version_enregistrement: 1 }, { ...bail({ id: 'B2', locataire: 'L2' }), version_enregistrement: 1 }]);
    const payes = [paiement('E1', '05/12/2026', 250000), paiement('E2', '05/01/2027', 250000), paiement('E3', '05/12/2026', 250000, { bail: 'B2' })];
    await poser('encaissements', payes.map((e) => ({ ...e, version_enregistrement: 1 })));
    const r = await importerPaquet(paquet({}, [{ table: 'baux', id: 'B1', deleted_at: new Date().toISOString(), deleted_by: 'autre' }]), 'gerant');
    expect(r.supprimes).toBe(1);
    expect((await tout('baux')).map((b) => b['id'])).toEqual(['B2']);
    const encaissements = (await tout('encaissements')) as unknown as Encaissement[];
    expect(encaissements.map((e) => e.id)).toEqual(['E1', 'E2', 'E3']);

    // The figures read every payment held and the leases held: those of B1 count in no due.
    const baux = (await tout('baux')) as unknown as Bail[];
    const index = indexerEncaissements(encaissements);
    const le = jour('10/02/2027');
    const echeancier = echeancierDuMois(baux, index, { annee: 2027, mois: 2 }, le);
    expect([echeancier.lignes.map((l) => l.bail.id), echeancier.totaux]).toEqual([['B2'], { du: 250000, paye: 0, reste: 250000 }]);
    expect(tableauDeBord(baux, index, le, { annee: 2027, mois: 1 }).encaisse_mois).toBe(0);
    expect(impayesPar(baux, index, le, 'proprietaire').map((g) => [g.cle, g.impayes.total])).toEqual([['P1', 500000]]);
    expect(situationDuBail(baux[0]!, index.get('B2'), le).verse).toBe(250000);

    // Cancelled on the other device afterwards, one of them still comes in; a payment on a lease
    // never held anywhere is still refused.
    const annule = { ...payes[0]!, etat: 'Annulé', motif_annulation: 'Saisi deux fois', version_enregistrement: 2 };
    expect((await importerPaquet(paquet({ encaissements: [annule] }), 'gerant')).remplaces).toBe(1);
    await expect(importerPaquet(paquet({ encaissements: [paiement('E9', '05/12/2026', 1000, { bail: 'B404' })] }), 'gerant')).rejects.toThrow("Le bail « B404 » n'existe pas");
  });
});

describe('conflicts', () => {
  it('three conflicts: the title counts down, each resolution one version above both sides', async () => {
    await poser(T, [fiche('a', 2), fiche('b', 3), fiche('c', 1)]);
    const r = await importerPaquet(paquet({ [T]: [fiche('a', 2, { montant: 1 }), fiche('b', 3, { statut: 'Validée' }), fiche('c', 1, { montant: 9 })] }), 'gerant');
    ajouterConflits(r.conflits);
    const titres: string[] = [];
    const choix = ['local', 'distant', 'local'] as const;
    for (const [i, attendu] of [3, 4, 2].entries()) {
      const c = conflitsEnAttente()[0]!;
      titres.push(titreConflit(conflitsEnAttente().length));
      const message = await resoudreConflitPaquet(c, choix[i]!, 'gerant');
      retirerPremierConflit();
      const stocke = (await tout(T)).find((e) => e['id'] === c.id)!;
      expect(stocke['version_enregistrement']).toBe(attendu);
      expect(stocke['montant']).toBe(choix[i] === 'local' ? c.local['montant'] : c.distant['montant']);
      expect(stocke['op_uuid']).not.toBe(c.local['op_uuid']);
      const [e] = await lireEntreesRecentes(1);
      expect([e!.action, e!.cible, e!.details]).toEqual([choix[i] === 'local' ? 'CONFLIT_RESOLU_LOCAL' : 'CONFLIT_RESOLU_DISTANT', `${T}:${c.id}`, `version=${attendu}`]);
      expect(message).toBe(choix[i] === 'local' ? `Conflit résolu sur ${c.id} (version locale conservée).` : `Conflit résolu sur ${c.id} (version distante appliquée).`);
    }
    expect(titres).toEqual(['Conflit de synchronisation (3 restants)', 'Conflit de synchronisation (2 restants)', 'Conflit de synchronisation (1 restant)']);
    expect(conflitsEnAttente()).toEqual([]);
  });

  it.each([
    {
      cas: 'the distant side of a payment whose lease was deleted meanwhile',
      choix: 'distant' as const,
      preparer: async () => {
        await poser('baux', [{ ...bail(), version_enregistrement: 1 }]);
        await poser('encaissements', [{ ...paiement('E1', '05/12/2026', 250000), version_enregistrement: 1 }]);
        const r = await importerPaquet(paquet({ encaissements: [{ ...paiement('E1', '05/12/2026', 200000), version_enregistrement: 1 }] }), 'gerant');
        await supprimer('baux', ['B1'], 'gerant');
        return r.conflits;
      },
      faute: "Encaissement « E1 » : Le bail « B1 » n'existe pas : l'encaissement ne peut pas lui être rattaché.",
    },
    {
      cas: 'the local side of a lease stored before the checks existed',
      choix: 'local' as const,
      preparer: async () => {
        await poser('baux', [{ ...bail(), jour_echeance: 0, version_enregistrement: 1 }]);
        return (await importerPaquet(paquet({ baux: [{ ...bail(), version_enregistrement: 1 }] }), 'gerant')).conflits;
      },
      faute: "Bail « B1 » : Le jour d'échéance doit être un nombre entier compris entre 1 et 31.",
    },
  ])('keeps neither side the rent rules refuse: $cas', async ({ choix, preparer, faute }) => {
    const conflits = await preparer();
    expect(conflits).toHaveLength(1);
    const avant = await empreinteBase();
    await expect(resoudreConflitPaquet(conflits[0]!, choix, 'gerant')).rejects.toThrow(`Conflit non résolu, rien n'a été écrit : ${faute}`);
    expect(await empreinteBase()).toBe(avant);
  });

  it('"Reporter" drops every pending conflict; a field on one side only shows "—" and differs', () => {
    const c = { table: T, id: 'a', local: { id: 'a', montant: 5, observations: 'x', op_uuid: '1' }, distant: { id: 'a', montant: 5, statut: 'Validée' }, source: 'paquet' as const };
    expect(lignesConflit(c)).toEqual([
      { cle: 'montant', libelle: 'Montant', local: '5', distant: '5', differe: false },
      { cle: 'observations', libelle: 'Bordereau virement, reçu Mobile Money & visa gérant', local: 'x', distant: '—', differe: true },
      { cle: 'statut', libelle: 'Statut', local: '—', distant: 'Validée', differe: true },
    ]);
    ajouterConflits([c, c]);
    viderConflits();
    expect(conflitsEnAttente()).toEqual([]);
  });
});

describe('comparison of two records at the same version', () => {
  it.each([
    [{ a: 1, b: 'x' }, { b: 'x', a: 1 }, false],
    [{ a: 1, modifie_le: '1', op_uuid: 'p' }, { a: 1, modifie_le: '2', op_uuid: 'q' }, false],
    [{ a: 1 }, { a: 1, b: undefined }, true],
    [{ a: 1, b: 2 }, { a: 1 }, true],
    [{ a: '1' }, { a: 1 }, true],
    [{ a: { x: [1] } }, { a: { x: [1] } }, false],
    [{ a: null }, { a: {} }, true],
  ])('%j and %j differ: %s', (a, b, attendu) => {
    expect(differentes(a, b)).toBe(attendu);
    expect(differentes(b, a)).toBe(attendu);
  });
});

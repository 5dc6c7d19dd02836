// Payouts and deposit returns against a real IndexedDB (fake-indexeddb under Node): what one
// transaction writes to the owners' operations, the cash book and the journal, what a cancellation
// changes, and the refusals that write nothing.
import { beforeEach, describe, expect, it } from 'vitest';
import { baseNeuve } from '../core/base-essai';
import { dansTransaction, requete } from '../core/base';
import { MODULE5 } from '../core/catalogue/module5';
import type { Enregistrement } from '../core/definition';
import { enregistrerPlusieurs } from '../core/enregistrements';
import { verifier_journal, type EntreeJournal } from '../core/journal';
import { MAGASIN_BAUX, MAGASIN_CLIENTS, MAGASIN_ENCAISSEMENTS, MAGASIN_JOURNAL, MAGASIN_OPERATIONS_PROPRIETAIRES } from '../core/magasins';
import { evaluerIndicateur } from '../core/modele';
import { decompteRestitution } from './depots';
import { donneesGerance } from './donnees-gerance';
import { annulerReversement, enregistrerDepense, enregistrerReversement, enregistrerRestitution, type DemandeReversement } from './ecritures-proprietaires';
import { bail, jour, paiement } from './essai.test-outil';
import { periodeDuMois, releveDeGerance } from './gerance';

const CAISSE = MODULE5.table;

function tout<T = Enregistrement>(magasin: string): Promise<T[]> {
  return dansTransaction(magasin, 'readonly', (tx) => requete(tx.objectStore(magasin).getAll() as IDBRequest<T[]>));
}

/** The journal in its chain's order (the store returns it by id). */
async function journal(): Promise<string[]> {
  const entrees = await tout<EntreeJournal>(MAGASIN_JOURNAL);
  const suivante = new Map(entrees.map((e) => [e.hash_precedent, e]));
  const courants = new Set(entrees.map((e) => e.hash_courant));
  const ordre: EntreeJournal[] = [];
  for (let e = entrees.find((x) => !courants.has(x.hash_precedent)); e; e = suivante.get(e.hash_courant)) ordre.push(e);
  return ordre.map((e) => `${e.action} ${e.cible.split(':')[0]!} ${e.details}`);
}

/** Lease B1 of owner P1 (10 %) from 01/11/2026, 550 000 collected in December, a deposit of 500 000, an expense of 20 000. */
async function donneesDeDepart(): Promise<void> {
  await enregistrerPlusieurs(
    [
      { table: MAGASIN_CLIENTS, enregistrement: { id: 'P1', nom_complet: 'Mme Prisca Moukoko' } },
      { table: MAGASIN_BAUX, enregistrement: { ...bail({ date_debut: '01/11/2026', date_sortie: '31/05/2027' }) } },
      ...[paiement('E1', '05/12/2026', 500000), paiement('E2', '20/12/2026', 50000), paiement('C1', '01/11/2026', 500000, { nature: 'Caution' })].map((e) => ({ table: MAGASIN_ENCAISSEMENTS, enregistrement: { ...e } })),
      { table: MAGASIN_OPERATIONS_PROPRIETAIRES, enregistrement: { id: 'D1', proprietaire: 'P1', bail: 'B1', date: '12/12/2026', sorte: 'Dépense pour le compte du propriétaire', montant: 20000, mode: 'Espèces', etat: 'Enregistrée' } },
    ],
    'gerant',
  );
}

const DEMANDE: DemandeReversement = { proprietaire: 'P1', periode_du: '01/12/2026', periode_au: '31/12/2026', date: '31/12/2026', montant: 475000, mode: 'Virement bancaire', reference: 'VIR-0042' };

async function releve(mois: { annee: number; mois: number }) {
  const d = await donneesGerance(false);
  return releveDeGerance('P1', d.baux, d.index, d.operations, periodeDuMois(mois));
}

beforeEach(async () => {
  await baseNeuve();
  await donneesDeDepart();
});

describe('reversement au propriétaire', () => {
  it('écrit en une transaction le reversement et ses deux écritures de caisse, chacune journalisée ; le relevé suivant reporte 0', async () => {
    const avant = (await journal()).length;
    const r = await enregistrerReversement(DEMANDE, 'gerant');
    expect(r.disponible).toBe(475000);
    expect(r.operation).toMatchObject({ sorte: 'Reversement au propriétaire', montant: 475000, etat: 'Enregistrée', honoraires: 55000, caisse_honoraires: r.caisse[0]!['id'], caisse_reversement: r.caisse[1]!['id'] });
    const caisse = await tout(CAISSE);
    expect(caisse.map((c) => [c['type_operation'], c['montant'], c['statut'], c['reference_dossier'], c['date_operation']]).sort()).toEqual([
      ['Commission / Honoraires agence', 55000, 'Validée', r.operation.id, '31/12/2026'],
      ['Reversement loyer propriétaire', 475000, 'Validée', r.operation.id, '31/12/2026'],
    ]);
    for (const c of caisse) expect(c['libelle_operation']).toMatch(/Mme Prisca Moukoko — période du 01\/12\/2026 au 31\/12\/2026$/);
    expect(new Set(caisse.map((c) => c['numero_piece'])).size).toBe(2);
    const ecrites = (await journal()).slice(avant);
    expect(ecrites).toEqual([
      `CREATION ${MAGASIN_OPERATIONS_PROPRIETAIRES} version=1; reversement; montant=475000; honoraires=55000; période du 01/12/2026 au 31/12/2026`,
      `CREATION ${CAISSE} version=1; reversement ${r.operation.id}; montant=55000`,
      `CREATION ${CAISSE} version=1; reversement ${r.operation.id}; montant=475000`,
    ]);
    expect(await verifier_journal()).toMatchObject({ intact: true });
    expect((await releve({ annee: 2026, mois: 12 })).solde).toBe(0);
    expect((await releve({ annee: 2027, mois: 1 })).report).toBe(0);
    // The same period cannot be paid twice: nothing is left.
    await expect(enregistrerReversement({ ...DEMANDE, montant: 1000 }, 'gerant')).rejects.toThrow('dépasse le solde à reverser (0');
  });

  it('l’annulation annule le reversement et ses deux écritures de caisse, sans rien supprimer, et la caisse ne les compte plus', async () => {
    const r = await enregistrerReversement(DEMANDE, 'gerant');
    const total = MODULE5.indicateurs.find((i) => i.libelle === 'Total montant')!;
    expect(evaluerIndicateur(total, await tout(CAISSE))).toBe(530000);
    await expect(annulerReversement(r.operation.id, '  ', 'gerant')).rejects.toThrow("Le motif d'annulation est obligatoire.");
    const avant = (await journal()).length;
    const annule = await annulerReversement(r.operation.id, 'Virement rejeté par la banque', 'gerant');
    expect(annule).toMatchObject({ etat: 'Annulée', motif_annulation: 'Virement rejeté par la banque', montant: 475000, caisse_reversement: r.caisse[1]!['id'] });
    const caisse = await tout(CAISSE);
    expect(caisse.map((c) => [c['type_operation'], c['montant'], c['statut']]).sort()).toEqual([
      ['Commission / Honoraires agence', 55000, 'Annulée'],
      ['Reversement loyer propriétaire', 475000, 'Annulée'],
    ]);
    expect(evaluerIndicateur(total, caisse)).toBe(0);
    expect((await journal()).slice(avant)).toEqual([
      `MODIFICATION ${MAGASIN_OPERATIONS_PROPRIETAIRES} version=2; annulation reversement; motif=Virement rejeté par la banque; montant=475000`,
      `MODIFICATION ${CAISSE} version=2; annulation reversement; motif=Virement rejeté par la banque; reversement ${r.operation.id}`,
      `MODIFICATION ${CAISSE} version=2; annulation reversement; motif=Virement rejeté par la banque; reversement ${r.operation.id}`,
    ]);
    expect((await releve({ annee: 2027, mois: 1 })).report).toBe(475000);
    await expect(annulerReversement(r.operation.id, 'encore', 'gerant')).rejects.toThrow('Ce reversement est déjà annulé.');
    // Paid again, the fee is booked again, once.
    expect((await enregistrerReversement(DEMANDE, 'gerant')).operation.honoraires).toBe(55000);
  });

  it.each([
    { nom: 'montant négatif', ecart: { montant: -475000 }, message: 'Le montant doit être supérieur à zéro.' },
    { nom: 'montant non entier', ecart: { montant: 4750.5 }, message: 'Le montant doit être un nombre entier de FCFA, sans décimales.' },
    { nom: 'au-delà du solde sans confirmation', ecart: { montant: 500000 }, message: "Le reversement (500\u202f000 FCFA) dépasse le solde à reverser (475\u202f000 FCFA) : confirmez pour l'enregistrer comme une avance au propriétaire." },
    { nom: 'période à l’envers', ecart: { periode_du: '31/12/2026', periode_au: '01/12/2026' }, message: 'La fin de la période reversée ne peut pas précéder son début.' },
  ])('refuse sans rien écrire : $nom', async ({ ecart, message }) => {
    const avant = [await tout(MAGASIN_OPERATIONS_PROPRIETAIRES), await tout(CAISSE), await journal()];
    const espaces = (t: string) => t.replace(/[\u202f\u00a0]/g, ' ');
    await expect(enregistrerReversement({ ...DEMANDE, ...ecart }, 'gerant')).rejects.toSatisfy((e: Error) => espaces(e.message) === espaces(message));
    expect([await tout(MAGASIN_OPERATIONS_PROPRIETAIRES), await tout(CAISSE), await journal()]).toEqual(avant);
  });

  it('au-delà du solde avec confirmation : une avance, que le relevé suivant reporte en négatif', async () => {
    await enregistrerReversement({ ...DEMANDE, montant: 500000, avance: true }, 'gerant');
    expect((await journal()).find((l) => l.startsWith(`CREATION ${MAGASIN_OPERATIONS_PROPRIETAIRES}`) && l.includes('reversement'))).toMatch(/; avance=25000$/);
    expect((await releve({ annee: 2027, mois: 1 })).report).toBe(-25000);
  });
});

describe('restitution du dépôt de garantie', () => {
  it('écrit la restitution et les retenues ensemble ; une seconde restitution au-delà du dépôt détenu est refusée', async () => {
    const d = await donneesGerance(false);
    const decompte = decompteRestitution(d.baux[0]!, d.index.get('B1'), d.operations, { retenues: [{ motif: 'Vitre cassée', montant: 40000 }], deduireImpayes: false, aLaDate: jour('02/06/2027'), delaiMois: 1 });
    expect([decompte.a_restituer, decompte.date_limite]).toEqual([460000, '30/06/2027']);
    const ecrites = await enregistrerRestitution(decompte, { date: '10/06/2027', mode: 'Wave', reference: 'W-1' }, 'gerant');
    expect(ecrites.map((o) => [o.sorte, o.montant, o.motif ?? '', o.bail, o.proprietaire])).toEqual([
      ['Restitution de caution', 460000, '', 'B1', 'P1'],
      ['Retenue sur caution', 40000, 'Vitre cassée', 'B1', 'P1'],
    ]);
    expect((await journal()).slice(-2)).toEqual([
      `CREATION ${MAGASIN_OPERATIONS_PROPRIETAIRES} version=1; restitution caution; bail=B1; montant=460000`,
      `CREATION ${MAGASIN_OPERATIONS_PROPRIETAIRES} version=1; retenue caution; bail=B1; montant=40000; motif=Vitre cassée`,
    ]);
    const avant = await tout(MAGASIN_OPERATIONS_PROPRIETAIRES);
    await expect(enregistrerRestitution(decompte, { date: '11/06/2027', mode: 'Wave' }, 'gerant')).rejects.toThrow(/dépassent le dépôt détenu \(0/);
    expect(await tout(MAGASIN_OPERATIONS_PROPRIETAIRES)).toEqual(avant);
  });
});

describe('dépense pour le compte du propriétaire', () => {
  it.each([
    [0, 'Le montant doit être supérieur à zéro.'],
    [1500.5, 'Le montant doit être un nombre entier de FCFA, sans décimales.'],
    [-20000, 'Le montant doit être supérieur à zéro.'],
  ])('%s FCFA : refusée, rien d’écrit', async (montant, message) => {
    await expect(enregistrerDepense({ proprietaire: 'P1', date: '15/12/2026', montant, mode: 'Espèces' }, 'gerant')).rejects.toMatchObject({ fautes: [message] });
    expect(await tout(MAGASIN_OPERATIONS_PROPRIETAIRES)).toHaveLength(1);
  });

  it('enregistrée avec son entrée du journal, déduite du relevé suivant', async () => {
    const avant = (await releve({ annee: 2026, mois: 12 })).solde;
    const o = await enregistrerDepense({ proprietaire: 'P1', bien: 'BIEN1', date: '15/12/2026', montant: 35000, mode: 'Espèces', reference: 'FAC-12', note: 'Serrure' }, 'gerant');
    expect(o).toMatchObject({ sorte: 'Dépense pour le compte du propriétaire', etat: 'Enregistrée', bien: 'BIEN1' });
    expect((await releve({ annee: 2026, mois: 12 })).solde).toBe(avant - 35000);
    expect((await journal()).at(-1)).toBe('CREATION operations_proprietaires version=1; depense; montant=35000');
  });
});

// The register of issued documents against the in-memory IndexedDB: numbering, digest and code,
// the quittance rule, cancellation, documents to cancel, verification, and that a document is
// never deleted by anyone or anything.
import { beforeEach, describe, expect, it } from 'vitest';
import { dansTransaction, requete } from '../../core/base';
import { baseNeuve, baseNeuveEnVersion, rouvrirBase } from '../../core/base-essai';
import { enregistrer, supprimer, SuppressionInterdite } from '../../core/enregistrements';
import type { EntreeJournal } from '../../core/journal';
import { lireEnregistrements } from '../../core/lecture';
import { MAGASIN_BAUX, MAGASIN_DOCUMENTS, MAGASIN_ENCAISSEMENTS } from '../../core/magasins';
import { ecrireStructure, structureParDefaut } from '../../core/parametres';
import { remplacerDonneesSauvegarde } from '../../core/restauration-donnees';
import { appliquerTombstones, lireTombstones } from '../../core/tombstones';
import type { Bail, Encaissement } from '../bail-encaissement';
import { bail, paiement } from '../essai.test-outil';
import { refusQuittance, type ContenuDocument, type DemandeEmission, type DocumentEmis, type SorteDocument } from './document-emis';
import {
  annulerDocument,
  codeDeVerification,
  commeDocuments,
  chercherDocuments,
  documentsAAnnuler,
  empreinteDocument,
  emettreDocument,
  indexerRegistre,
  lireNumero,
  marquerDocumentsAAnnuler,
  noterEnvoiWhatsApp,
  RefusRegistre,
  verifierDocument,
} from './registre';

const ANNEE = new Date().getFullYear();

function contenu(champs: Partial<ContenuDocument> = {}): Omit<ContenuDocument, 'numero' | 'date_emission'> {
  return {
    sorte: 'recu',
    organisme: { nom: 'Korvel Immo', niveaux: [], mentions: '', ville: 'Brazzaville', signataire_titre: '', signataire_nom: 'A. Mabiala', signataire_fonction: 'Gérante', devise: 'FCFA' },
    locataire: { nom: 'Jean Nkounkou', telephone: '+242 06 512 34 56' },
    proprietaire: { nom: 'Awa Mabiala' },
    bien: { libelle: 'Villa Poto-Poto' },
    type_bail: 'Habitation',
    periode: { debut: '01/12/2026', fin: '31/12/2026', date_echeance: '05/12/2026' },
    loyer: 230000,
    charges: 20000,
    solde_anterieur: 0,
    total: 250000,
    montant: 250000,
    reste: 0,
    paiements: [{ date: '03/12/2026', mode: 'Espèces', reference: '', montant: 250000 }],
    mentions: [],
    ...champs,
  };
}

function demande(sorte: SorteDocument, champs: Partial<ContenuDocument> = {}, b: Bail = bail(), encaissements: Encaissement[] = [paiement('E1', '03/12/2026', 250000)]): DemandeEmission {
  return { sorte, bail: b, encaissements, contenu: contenu({ sorte, ...champs }) };
}

async function ecrirePaiements(...liste: Encaissement[]): Promise<void> {
  await dansTransaction([MAGASIN_BAUX, MAGASIN_ENCAISSEMENTS], 'readwrite', async (tx) => {
    await requete(tx.objectStore(MAGASIN_BAUX).put(bail()));
    for (const e of liste) await requete(tx.objectStore(MAGASIN_ENCAISSEMENTS).put(e));
  });
}

async function code(installation: string): Promise<void> {
  await ecrireStructure({ ...structureParDefaut(), codeInstallation: installation });
}

async function documents(): Promise<DocumentEmis[]> {
  return [...commeDocuments(await lireEnregistrements(MAGASIN_DOCUMENTS))];
}

async function journal(): Promise<EntreeJournal[]> {
  const entrees = await dansTransaction('journal', 'readonly', (tx) => requete(tx.objectStore('journal').getAll() as IDBRequest<EntreeJournal[]>));
  return entrees.sort((a, b) => (a.horodatage < b.horodatage ? -1 : 1));
}

beforeEach(async () => {
  await baseNeuve();
  await code('KV');
});

describe('numérotation', () => {
  it('suit la série, ne réutilise pas un numéro annulé, reprend après une restauration et sépare les installations', async () => {
    const r1 = await emettreDocument(demande('recu'), 'awa');
    const r2 = await emettreDocument(demande('recu'), 'awa');
    const a1 = await emettreDocument(demande('avis'), 'awa');
    expect([r1.numero, r2.numero, a1.numero]).toEqual([`R-KV-${ANNEE}-0001`, `R-KV-${ANNEE}-0002`, `AV-KV-${ANNEE}-0001`]);
    await annulerDocument(r2.id, 'Saisie en double', 'awa');
    expect((await emettreDocument(demande('recu'), 'awa')).numero).toBe(`R-KV-${ANNEE}-0003`);

    // Another installation's documents arrive by a package: they count in their own series only.
    const autres = (await documents()).map((d) => ({ ...d, id: `${d.id}-x`, installation: 'BZ', serie: d.serie.replace('-KV-', '-BZ-'), numero: d.numero.replace('-KV-', '-BZ-'), rang: d.rang + 40 }));
    await dansTransaction(MAGASIN_DOCUMENTS, 'readwrite', async (tx) => {
      for (const d of autres) await requete(tx.objectStore(MAGASIN_DOCUMENTS).put(d));
    });
    expect((await emettreDocument(demande('recu'), 'awa')).numero).toBe(`R-KV-${ANNEE}-0004`);

    // A backup restored on a new computer: numbering goes on from the highest number present.
    const sauvegarde = { [MAGASIN_DOCUMENTS]: await documents(), structure: { ...structureParDefaut(), codeInstallation: 'KV' } };
    await baseNeuve();
    await remplacerDonneesSauvegarde(sauvegarde, 'awa');
    expect((await emettreDocument(demande('recu'), 'awa')).numero).toBe(`R-KV-${ANNEE}-0005`);
    expect((await emettreDocument(demande('avis'), 'awa')).numero).toBe(`AV-KV-${ANNEE}-0002`);
  });

  it('donne des numéros distincts à des émissions lancées ensemble', async () => {
    const emis = await Promise.all(Array.from({ length: 12 }, () => emettreDocument(demande('relance', { niveau: 1 }), 'awa')));
    expect(new Set(emis.map((d) => d.numero)).size).toBe(12);
    expect(emis.map((d) => d.rang).sort((a, b) => a - b)).toEqual(Array.from({ length: 12 }, (_, i) => i + 1));
  });

  it('garde un numéro au-delà de 9999 et fige le code de l’installation au premier document', async () => {
    await dansTransaction(MAGASIN_DOCUMENTS, 'readwrite', (tx) => requete(tx.objectStore(MAGASIN_DOCUMENTS).put({ id: 'vieux', serie: `Q-KV-${ANNEE}`, rang: 9999, numero: `Q-KV-${ANNEE}-9999` })));
    await ecrirePaiements(paiement('E1', '03/12/2026', 250000));
    expect((await emettreDocument(demande('quittance'), 'awa')).numero).toBe(`Q-KV-${ANNEE}-10000`);
    expect(lireNumero(` q-kv-${ANNEE}-10000 `)?.rang).toBe(10000);
    for (const faux of ['Q-KV-2026-001', 'X-KV-2026-0001', 'Q-K-2026-0001', 'Q-KV-2026-0000', 'Q-KV-26-0001']) expect(lireNumero(faux)).toBeNull();
  });

  it('écrit chaque émission et chaque annulation au journal avec le numéro et l’empreinte', async () => {
    const d = await emettreDocument(demande('avis'), 'awa');
    await annulerDocument(d.id, '  Erreur de période ', 'awa');
    const entrees = (await journal()).filter((e) => e.cible === `${MAGASIN_DOCUMENTS}:${d.id}`).map((e) => `${e.action} ${e.details}`);
    expect(entrees).toEqual([
      `EMISSION_DOCUMENT version=1; numero=${d.numero}; empreinte=${d.empreinte}; etat=Émis`,
      `ANNULATION_DOCUMENT version=2; numero=${d.numero}; empreinte=${d.empreinte}; etat=Annulé; motif=Erreur de période`,
    ]);
    await expect(annulerDocument(d.id, 'encore', 'awa')).rejects.toThrow('Ce document est déjà annulé.');
    const autre = await emettreDocument(demande('avis'), 'awa');
    await expect(annulerDocument(autre.id, '   ', 'awa')).rejects.toThrow("Le motif d'annulation est obligatoire.");
    await noterEnvoiWhatsApp(autre.id, 'awa');
    expect((await documents()).find((x) => x.id === autre.id)?.envoye_whatsapp_le).toMatch(/^\d{4}-\d\d-\d\dT/);
  });
});

describe('quittance', () => {
  it.each([
    ['partiel : refusée, reste indiqué', [paiement('E1', '03/12/2026', 100000)], refusQuittance({ reste: 150000, montant: 250000 })],
    ['payé en deux fois : accordée', [paiement('E1', '03/12/2026', 100000), paiement('E2', '10/12/2026', 150000)], null],
    ['paiement annulé : refusée', [paiement('E1', '03/12/2026', 250000, { etat: 'Annulé' })], refusQuittance({ reste: 250000, montant: 250000 })],
    ['période hors du bail : refusée', [paiement('E1', '03/12/2026', 250000)], "Quittance impossible : cette période n'est pas une échéance du bail."],
  ] as [string, Encaissement[], string | undefined | null][])('%s', async (_nom, paiements, refus) => {
    await ecrirePaiements(...paiements);
    const periode = _nom.startsWith('période') ? { debut: '15/12/2026', fin: '14/01/2027', date_echeance: '05/01/2027' } : contenu().periode;
    const promesse = emettreDocument(demande('quittance', { periode }, bail(), [...paiements]), 'awa');
    if (refus === null) {
      expect((await promesse).numero).toBe(`Q-KV-${ANNEE}-0001`);
    } else {
      await expect(promesse).rejects.toBeInstanceOf(RefusRegistre);
      await expect(promesse).rejects.toThrow(refus!);
      expect(await documents()).toEqual([]);
    }
  });
});

describe('empreinte et code', () => {
  const base = { ...contenu(), numero: 'R-KV-2026-0001', date_emission: '03/12/2026' } as ContenuDocument;
  it('sont stables pour un même contenu, quel que soit l’ordre des clés', () => {
    const inverse = Object.fromEntries(Object.entries(base).reverse()) as unknown as ContenuDocument;
    expect(empreinteDocument(inverse)).toBe(empreinteDocument(base));
    expect(empreinteDocument(base)).toMatch(/^[0-9a-f]{64}$/);
    expect(codeDeVerification(empreinteDocument(base))).toMatch(/^[0-9A-HJKMNP-TV-Z]{10}$/);
  });
  it.each([
    ['loyer', { loyer: 230001 }],
    ['charges', { charges: 19999 }],
    ['total', { total: 250001 }],
    ['montant', { montant: 1 }],
    ['reste', { reste: 5 }],
    ['montant d’un paiement', { paiements: [{ ...base.paiements[0]!, montant: 250001 }] }],
    ['numéro', { numero: 'R-KV-2026-0002' }],
    ['date', { date_emission: '04/12/2026' }],
  ])('changent quand change : %s', (_nom, champs) => {
    const autre = { ...base, ...champs } as ContenuDocument;
    expect(empreinteDocument(autre)).not.toBe(empreinteDocument(base));
    expect(codeDeVerification(empreinteDocument(autre))).not.toBe(codeDeVerification(empreinteDocument(base)));
  });
});

describe('vérifier un document', () => {
  it('répond pour chaque cas, sans rien écrire', async () => {
    const d = await emettreDocument(demande('recu'), 'awa');
    const annule = await emettreDocument(demande('recu', { montant: 90000 }), 'awa');
    await annulerDocument(annule.id, 'Montant erroné', 'awa');
    const index = indexerRegistre(await documents(), 'KV');
    const journalAvant = (await journal()).length;
    const tirets = `${d.code.slice(0, 5)}-${d.code.slice(5)}`.toLowerCase().replace(/0/g, 'o').replace(/1/g, 'l');
    const cas: [string, string, string, boolean, string][] = [
      ['authentique', d.numero, d.code, true, `Document authentique : Reçu de paiement n° ${d.numero}, locataire Jean Nkounkou, période 01/12/2026 – 31/12/2026`],
      ['saisie souple', ` ${d.numero.toLowerCase()} `, tirets, true, 'Document authentique'],
      ['annulé', annule.numero, annule.code, true, 'état « Annulé »'],
      ['code faux', d.numero, d.code.slice(0, 9) + (d.code[9] === 'Z' ? 'Y' : 'Z'), false, 'Le code ne correspond pas à ce numéro'],
      ['code mal formé', d.numero, 'ABC', false, 'Code mal formé'],
      ['numéro inconnu', `R-KV-${ANNEE}-0099`, d.code, false, 'Aucun document de ce registre ne porte ce numéro'],
      ['numéro mal formé', 'R-2026-12', d.code, false, 'Numéro mal formé'],
      ['autre installation', `R-BZ-${ANNEE}-0001`, d.code, false, 'autre installation (BZ)'],
    ];
    for (const [nom, numero, saisi, authentique, message] of cas) {
      const r = verifierDocument(index, numero, saisi);
      expect({ nom, authentique: r.authentique, message: r.message.includes(message) }).toEqual({ nom, authentique, message: true });
    }
    expect((await journal()).length).toBe(journalAvant);
    expect(chercherDocuments(index, `r-kv-${ANNEE}-000`).map((x) => x.numero)).toEqual([d.numero, annule.numero]);
    expect(chercherDocuments(index, 'nkoun')).toHaveLength(2);
  });
});

describe('documents à annuler', () => {
  it('marque « À annuler » les documents d’un paiement annulé, pas les autres', async () => {
    await ecrirePaiements(paiement('E1', '03/12/2026', 250000), paiement('E2', '03/01/2027', 250000));
    const recu1 = await emettreDocument(demande('recu', {}, bail(), [paiement('E1', '03/12/2026', 250000)]), 'awa');
    const recu2 = await emettreDocument(demande('recu', {}, bail(), [paiement('E2', '03/01/2027', 250000)]), 'awa');
    const e1 = (await lireEnregistrements(MAGASIN_ENCAISSEMENTS)).find((e) => e.id === 'E1')!;
    await enregistrer(MAGASIN_ENCAISSEMENTS, { ...e1, op_uuid: 'op-annule', etat: 'Annulé', motif_annulation: 'erreur' }, 'awa');
    expect(documentsAAnnuler(await documents(), (await lireEnregistrements(MAGASIN_ENCAISSEMENTS)) as unknown as Encaissement[]).map((d) => d.id)).toEqual([recu1.id]);
    expect((await marquerDocumentsAAnnuler(['E1', 'E2'], 'awa')).map((d) => d.numero)).toEqual([recu1.numero]);
    const etats = Object.fromEntries((await documents()).map((d) => [d.numero, d.etat]));
    expect(etats).toEqual({ [recu1.numero]: 'À annuler', [recu2.numero]: 'Émis' });
    expect(await marquerDocumentsAAnnuler(['E1'], 'awa')).toEqual([]);
  });
});

describe('un document n’est jamais supprimé', () => {
  it('ni par une suppression, ni par un marqueur reçu', async () => {
    const d = await emettreDocument(demande('avis'), 'awa');
    await expect(supprimer(MAGASIN_DOCUMENTS, [d.id], 'awa')).rejects.toBeInstanceOf(SuppressionInterdite);
    const marqueur = { table: MAGASIN_DOCUMENTS, id: d.id, deleted_at: '2026-12-05T10:00:00.000Z', deleted_by: 'x' };
    expect(await appliquerTombstones([marqueur, { ...marqueur, id: 'absent' }], 'awa')).toBe(0);
    expect((await documents()).map((x) => x.id)).toEqual([d.id]);
    expect((await lireTombstones()).filter((t) => t.table === MAGASIN_DOCUMENTS)).toEqual([]);
  });

  it('existe dans une base de la version 2 ouverte à la version courante', async () => {
    await baseNeuveEnVersion(2);
    await dansTransaction(MAGASIN_BAUX, 'readwrite', (tx) => requete(tx.objectStore(MAGASIN_BAUX).put(bail())));
    await rouvrirBase();
    await code('KV');
    expect((await emettreDocument(demande('avis'), 'awa')).numero).toBe(`AV-KV-${ANNEE}-0001`);
    expect((await lireEnregistrements(MAGASIN_BAUX)).map((b) => b.id)).toEqual(['B1']);
  });
});

// The rent screens' writes against a real IndexedDB: checks before anything is written, the state
// of a payment at entry by role and device, validation, cancellation with its journal entry, and
// the refusal to edit a validated payment.
import { beforeEach, describe, expect, it } from 'vitest';
import { baseNeuve } from '../../core/base-essai';
import { dansTransaction, requete } from '../../core/base';
import type { Enregistrement } from '../../core/definition';
import { verifier_journal, type EntreeJournal } from '../../core/journal';
import { MAGASIN_BAUX, MAGASIN_DOCUMENTS, MAGASIN_ENCAISSEMENTS, MAGASIN_JOURNAL } from '../../core/magasins';
import { structureParDefaut } from '../../core/parametres';
import type { Encaissement } from '../bail-encaissement';
import { contenuRecu } from '../documents/contenu';
import type { DocumentEmis } from '../documents/document-emis';
import { emettre, MESSAGES_DOCUMENTS } from './documents-loyers';
import { permissionsDuRole, type Role } from '../../security/roles';
import { bail as bailEssai } from '../essai.test-outil';
import type { FicheBail, FicheEncaissement } from './donnees';
import {
  annulerEncaissement,
  enregistrerBail,
  enregistrerEncaissement,
  MESSAGES_LOYERS,
  supprimerEncaissement,
  validerEncaissementSaisi,
  type ContexteEcriture,
  type ResultatEcriture,
  type SaisieBail,
  type SaisieEncaissement,
} from './ecritures';
import type { MutationLoyers } from './proprietes-loyers';

function tout<T>(magasin: string): Promise<T[]> {
  return dansTransaction(magasin, 'readonly', (tx) => requete(tx.objectStore(magasin).getAll() as IDBRequest<T[]>));
}

const contexte = (role: Role, autres: Partial<ContexteEcriture> = {}): ContexteEcriture => ({
  utilisateur: role,
  permissions: permissionsDuRole(role),
  formation: false,
  soumettre: null,
  ...autres,
});

const { id: _id, ...saisieBail } = bailEssai();
const SAISIE_BAIL: SaisieBail = saisieBail;

const paiement = (bail: string, champs: Partial<SaisieEncaissement> = {}): SaisieEncaissement => ({
  bail,
  date_paiement: '05/12/2026',
  montant: 250000,
  nature: 'Loyer et charges',
  mode: 'MTN Mobile Money',
  reference_operateur: 'MP261205.1234',
  numero_payeur: '+242 06 000 00 00',
  nom_payeur: 'Frère du locataire',
  ...champs,
});

async function creerBail(): Promise<FicheBail> {
  const r = await enregistrerBail(contexte('gestionnaire'), SAISIE_BAIL, null);
  if (!r.ok) throw new Error(r.messages.join(' '));
  return r.fiche as FicheBail;
}

async function encaisser(c: ContexteEcriture, bail: string, champs: Partial<SaisieEncaissement> = {}): Promise<FicheEncaissement> {
  const existants = await tout<FicheEncaissement>(MAGASIN_ENCAISSEMENTS);
  return fiche(await enregistrerEncaissement(c, paiement(bail, champs), null, existants, (id) => id === bail));
}

function fiche(r: ResultatEcriture): FicheEncaissement {
  if (!r.ok) throw new Error(r.messages.join(' '));
  return r.fiche as FicheEncaissement;
}

describe('écritures des loyers', () => {
  beforeEach(baseNeuve);

  it('refuse un bail ou un encaissement fautif sans rien écrire', async () => {
    const cas: [string, () => Promise<ResultatEcriture>, string][] = [
      ['jour 32', () => enregistrerBail(contexte('proprietaire'), { ...SAISIE_BAIL, jour_echeance: 32 }, null), "Le jour d'échéance doit être un nombre entier compris entre 1 et 31."],
      ['fin avant début', () => enregistrerBail(contexte('proprietaire'), { ...SAISIE_BAIL, date_fin: '30/11/2026' }, null), 'La date de fin ne peut pas précéder la date de début.'],
      ['loyer décimal', () => enregistrerBail(contexte('proprietaire'), { ...SAISIE_BAIL, loyer: 1.5 }, null), 'Le loyer doit être un montant entier positif ou nul, en FCFA sans décimales.'],
      ['bail inconnu', () => enregistrerEncaissement(contexte('proprietaire'), paiement('X'), null, [], () => false), "Le bail « X » n'existe pas : l'encaissement ne peut pas lui être rattaché."],
      ['montant négatif', () => enregistrerEncaissement(contexte('proprietaire'), paiement('B', { montant: -1 }), null, [], () => true), 'Le montant encaissé doit être un montant entier positif ou nul, en FCFA sans décimales.'],
      ['lecteur', () => enregistrerBail(contexte('lecteur'), SAISIE_BAIL, null), MESSAGES_LOYERS.refusBail],
      ['opérateur et bail', () => enregistrerBail(contexte('operateur'), SAISIE_BAIL, null), MESSAGES_LOYERS.refusBail],
      ['lecteur et encaissement', () => enregistrerEncaissement(contexte('lecteur'), paiement('B'), null, [], () => true), MESSAGES_LOYERS.refusEncaissement],
    ];
    for (const [nom, faire, message] of cas) {
      const r = await faire();
      expect(r.ok, nom).toBe(false);
      expect(r.ok ? [] : r.messages, nom).toContain(message);
    }
    expect(await tout(MAGASIN_BAUX)).toEqual([]);
    expect(await tout(MAGASIN_ENCAISSEMENTS)).toEqual([]);
    expect(await tout(MAGASIN_JOURNAL)).toEqual([]);
  });

  it("donne l'état de saisie selon le rôle et l'appareil, et repère la référence répétée", async () => {
    const bail = await creerBail();
    const envoyes: MutationLoyers[] = [];
    const telephone: ContexteEcriture['soumettre'] = async (m) => {
      envoyes.push(m);
      return { ok: false, horsLigne: true };
    };
    const cas: [string, ContexteEcriture, string, string][] = [
      ['gestionnaire au bureau', contexte('gestionnaire'), 'R1', 'Validé'],
      ['opérateur au bureau', contexte('operateur'), 'R2', 'À vérifier'],
      ['propriétaire sur un téléphone', contexte('proprietaire', { soumettre: telephone }), 'R3', 'À vérifier'],
      ['même référence', contexte('proprietaire'), 'r 1', 'Doublon probable'],
    ];
    for (const [nom, c, reference, etat] of cas) {
      const e = await encaisser(c, bail.id, { reference_operateur: reference });
      expect(e.etat, nom).toBe(etat);
      expect(e.encaisse_par, nom).toBe(c.utilisateur);
    }
    expect(envoyes).toHaveLength(1);
    expect(envoyes[0]).toMatchObject({ type: 'upsert', table: MAGASIN_ENCAISSEMENTS, record: { etat: 'À vérifier', encaisse_par: 'proprietaire', reference_operateur: 'R3' } });
    expect((await tout<FicheEncaissement>(MAGASIN_ENCAISSEMENTS)).map((e) => e.etat).sort()).toEqual(['Doublon probable', 'Validé', 'À vérifier']);
  });

  it('valide, annule avec motif (journal détaillé) et refuse de modifier un encaissement validé', async () => {
    const bail = await creerBail();
    const operateur = contexte('operateur');
    const gestion = contexte('gestionnaire');
    const saisi = await encaisser(operateur, bail.id);
    expect(saisi.etat).toBe('À vérifier');

    // Waiting to be checked: its collector may correct it, a reader may not, nobody validates but a manager.
    const corrige = await enregistrerEncaissement(operateur, paiement(bail.id, { montant: 200000 }), saisi, [saisi], () => true);
    expect(corrige).toMatchObject({ ok: true, fiche: { montant: 200000, etat: 'À vérifier', encaisse_par: 'operateur' } });
    const courant = fiche(corrige);
    expect(await validerEncaissementSaisi(operateur, courant)).toEqual({ ok: false, messages: [MESSAGES_LOYERS.refusGestion] });

    const valide = await validerEncaissementSaisi(gestion, courant);
    expect(valide).toMatchObject({ ok: true, fiche: { etat: 'Validé' } });
    const validee = fiche(valide);
    expect(await enregistrerEncaissement(gestion, paiement(bail.id, { montant: 1 }), validee, [validee], () => true)).toEqual({ ok: false, messages: [MESSAGES_LOYERS.valideNonModifiable] });
    expect(await supprimerEncaissement(gestion, validee)).toEqual({ ok: false, messages: [MESSAGES_LOYERS.suppressionValide] });
    expect(await annulerEncaissement(gestion, validee, '   ')).toEqual({ ok: false, messages: [MESSAGES_LOYERS.motifObligatoire] });

    const annule = await annulerEncaissement(gestion, validee, 'Transaction\nrenvoyée par MTN');
    expect(annule).toMatchObject({ ok: true, fiche: { etat: 'Annulé', motif_annulation: 'Transaction renvoyée par MTN', montant: 200000 } });
    const stockes = await tout<Enregistrement>(MAGASIN_ENCAISSEMENTS);
    expect(stockes).toHaveLength(1);
    expect(stockes[0]).toMatchObject({ etat: 'Annulé', version_enregistrement: 4 });

    const journal = (await tout<EntreeJournal>(MAGASIN_JOURNAL)).filter((j) => j.cible === `${MAGASIN_ENCAISSEMENTS}:${saisi.id}`)
      .sort((a, b) => (a.horodatage < b.horodatage ? -1 : 1));
    expect(journal.map((j) => `${j.utilisateur} ${j.action} ${j.details}`)).toEqual([
      'operateur CREATION version=1; montant=250000; mode=MTN Mobile Money; reference=MP261205.1234; etat=À vérifier',
      'operateur MODIFICATION version=2; montant=200000; mode=MTN Mobile Money; reference=MP261205.1234; etat=À vérifier',
      'gestionnaire MODIFICATION version=3; montant=200000; mode=MTN Mobile Money; reference=MP261205.1234; etat=Validé',
      'gestionnaire MODIFICATION version=4; annulation encaissement; montant=200000; mode=MTN Mobile Money; reference=MP261205.1234; etat=Annulé; motif=Transaction renvoyée par MTN',
    ]);
    expect(await verifier_journal()).toMatchObject({ intact: true, total: 5 });
  });

  it("supprime un encaissement à vérifier, seulement par son auteur ou un gestionnaire", async () => {
    const bail = await creerBail();
    const saisi = await encaisser(contexte('operateur'), bail.id);
    expect(await supprimerEncaissement({ ...contexte('operateur'), utilisateur: 'autre' }, saisi)).toEqual({ ok: false, messages: [MESSAGES_LOYERS.refusGestion] });
    expect(await supprimerEncaissement(contexte('operateur'), saisi)).toMatchObject({ ok: true });
    expect(await tout(MAGASIN_ENCAISSEMENTS)).toEqual([]);
  });

  it("écrit en mode formation sans entrée de journal", async () => {
    const r = await enregistrerBail(contexte('proprietaire', { formation: true }), SAISIE_BAIL, null);
    expect(r).toMatchObject({ ok: true, fiche: { est_formation: true, locataire: 'L1' } });
    expect(await tout(MAGASIN_JOURNAL)).toEqual([]);
  });

  it('numérote le reçu dans la transaction de la validation ; rien en mode formation', async () => {
    const bail = await creerBail();
    const recu = (v: Encaissement) => contenuRecu({ bail, encaissements: [v], clients: new Map(), biens: new Map(), structure: structureParDefaut(), aLaDate: '15/12/2026' }, v.id);
    const cas: [string, ContexteEcriture, RegExp, number][] = [
      ['formation', contexte('gestionnaire', { formation: true }), /^Encaissement validé\.$/, 0],
      ['ordinateur du propriétaire', contexte('gestionnaire'), /^Encaissement validé\. Reçu n° R-[A-Z0-9]+-\d{4}-0001 émis\.$/, 1],
    ];
    for (const [nom, c, message, documents] of cas) {
      const saisi = await encaisser({ ...contexte('operateur'), formation: c.formation }, bail.id, { montant: 100000, reference_operateur: `REF-${nom}` });
      const r = await validerEncaissementSaisi(c, saisi, recu);
      expect(r.ok && r.message, nom).toMatch(message);
      const emis = (await tout<DocumentEmis>(MAGASIN_DOCUMENTS)).filter((d) => d.encaissements.includes(saisi.id));
      expect(emis, nom).toHaveLength(documents);
      if (documents) expect(emis[0]).toMatchObject({ sorte: 'recu', montant: 100000, etat: 'Émis', contenu: { reste: 150000, avertissement: 'Ce reçu ne vaut pas quittance.' } });
    }
    const journal = await tout<EntreeJournal>(MAGASIN_JOURNAL);
    expect(journal.filter((j) => j.action === 'EMISSION_DOCUMENT')).toHaveLength(1);
    expect(await verifier_journal()).toMatchObject({ intact: true });
    // Issuing by hand in training mode is refused too: training records never take real numbers.
    const demande = recu({ ...paiement(bail.id), id: 'X', etat: 'Validé', encaisse_par: 'gestionnaire', cree_le: '' } as Encaissement);
    expect(demande.ok).toBe(true);
    if (demande.ok) expect(await emettre({ formation: true, secondaire: null, utilisateur: 'gestionnaire' }, demande.demande)).toEqual({ ok: false, message: MESSAGES_DOCUMENTS.formation });
  });
});

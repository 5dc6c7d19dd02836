// The register of issued rent documents on the owner's computer: numbering, digest and code,
// issue, cancellation, the documents to cancel after a payment is cancelled, the note of a
// WhatsApp sending, and the verification of a number and its code.
//
// Numbers are `<prefixe>-<installation>-<YYYY>-<NNNN>`, counted per series (prefix, installation,
// year of issue): the next is the highest rank the store holds in the series + 1, read in the same
// read-write transaction that writes the document, so two quick issues never share a number, a
// restored backup continues where it ends and a cancelled number is never given again. Documents
// of another installation (come by a package) sit in their own series.
//
// The digest is the SHA-256 of the content as JSON with keys sorted at every level; the code is the
// digest's first 50 bits in Crockford's base 32 (no I, L, O, U), ten characters a person can read
// out and type back. Both are computed synchronously, so that the transaction stays open, and
// without Web Crypto, which a phone on the LAN share does not have.
import { dansTransaction, requete } from '../../core/base';
import { nouvelUuid, sha256HexSynchrone } from '../../core/crypto';
import { aujourdhui } from '../../core/dates';
import type { Enregistrement } from '../../core/definition';
import { enregistrerDansTransaction, signalerEcrits, type Ecriture, type EcritsTransaction } from '../../core/enregistrements';
import { CLES_PARAMETRES, MAGASIN_DOCUMENTS, MAGASIN_ENCAISSEMENTS, MAGASIN_JOURNAL, MAGASIN_META, MAGASIN_PARAMETRES } from '../../core/magasins';
import { formaterMontant } from '../../core/montants';
import { FORME_CODE_INSTALLATION, fusionnerStructure } from '../../core/parametres';
import type { Encaissement } from '../bail-encaissement';
import { situationDuBail } from '../echeancier';
import { indexerEncaissements } from '../imputation';
import { jourDe } from '../jours';
import { refusQuittance, SORTES_DOCUMENT, type ContenuDocument, type DemandeEmission, type DocumentEmis, type EmettreDocument, type EtatDocument, type SorteDocument } from './document-emis';

/** A refusal of the register, its French message ready to show. */
export class RefusRegistre extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'RefusRegistre';
  }
}

export const MESSAGES_REGISTRE = Object.freeze({
  motifObligatoire: "Le motif d'annulation est obligatoire.",
  introuvable: 'Ce document est introuvable dans le registre.',
  dejaAnnule: 'Ce document est déjà annulé.',
  periodeInconnue: "Quittance impossible : cette période n'est pas une échéance du bail.",
});

/** The stores an issue reads and writes; a caller's transaction that issues a document covers them. */
export const MAGASINS_EMISSION: readonly string[] = Object.freeze([MAGASIN_DOCUMENTS, MAGASIN_ENCAISSEMENTS, MAGASIN_PARAMETRES, MAGASIN_JOURNAL, MAGASIN_META]);

const PREFIXES: ReadonlyMap<SorteDocument, string> = new Map(SORTES_DOCUMENT.map((s) => [s.sorte, s.prefixe]));
const LIBELLES: ReadonlyMap<SorteDocument, string> = new Map(SORTES_DOCUMENT.map((s) => [s.sorte, s.libelle]));

export function prefixeDe(sorte: SorteDocument): string {
  return PREFIXES.get(sorte)!;
}

export function libelleSorte(sorte: SorteDocument): string {
  return LIBELLES.get(sorte) ?? sorte;
}

// ---------------------------------------------------------------- numbers

export function serieDe(prefixe: string, installation: string, annee: number): string {
  return `${prefixe}-${installation}-${annee}`;
}

/** A number: the rank on four digits, more past 9999. */
export function formaterNumero(prefixe: string, installation: string, annee: number, rang: number): string {
  return `${serieDe(prefixe, installation, annee)}-${String(rang).padStart(4, '0')}`;
}

export interface NumeroLu {
  prefixe: string;
  installation: string;
  annee: number;
  rang: number;
  numero: string;
}

const FORME_NUMERO = new RegExp(`^(${SORTES_DOCUMENT.map((s) => s.prefixe).join('|')})-([A-Z0-9]{2,8})-(\\d{4})-(\\d{4,})$`);

/** A typed number read forgivingly (case, spaces around and inside), or null when it is not one. */
export function lireNumero(saisie: string): NumeroLu | null {
  const texte = saisie.toUpperCase().replace(/\s+/g, '');
  const m = FORME_NUMERO.exec(texte);
  if (!m) return null;
  const rang = Number(m[4]);
  if (rang < 1 || (m[4]!.length > 4 && m[4]!.startsWith('0'))) return null;
  return { prefixe: m[1]!, installation: m[2]!, annee: Number(m[3]), rang, numero: texte };
}

// ---------------------------------------------------------------- digest and code

function trie(valeur: unknown): unknown {
  if (Array.isArray(valeur)) return valeur.map(trie);
  if (valeur !== null && typeof valeur === 'object') {
    const objet = valeur as Record<string, unknown>;
    const resultat: Record<string, unknown> = {};
    for (const cle of Object.keys(objet).sort()) if (objet[cle] !== undefined) resultat[cle] = trie(objet[cle]);
    return resultat;
  }
  return valeur;
}

/** The canonical text of a content: JSON, keys sorted at every level, no spaces. */
export function contenuCanonique(contenu: ContenuDocument): string {
  return JSON.stringify(trie(contenu));
}

export function empreinteDocument(contenu: ContenuDocument): string {
  return sha256HexSynchrone(contenuCanonique(contenu));
}

const CROCKFORD = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';

/** Ten characters of Crockford's base 32 from the digest's first 50 bits. */
export function codeDeVerification(empreinte: string): string {
  // 13 hex digits are 52 bits, below 2^53: exact as a number; the last two bits are dropped.
  let bits = Math.floor(parseInt(empreinte.slice(0, 13), 16) / 4);
  let code = '';
  for (let i = 0; i < 10; i++) {
    code = CROCKFORD[bits % 32]! + code;
    bits = Math.floor(bits / 32);
  }
  return code;
}

/** A typed code as printed: case, spaces and dashes dropped, O read as 0, I and L as 1. */
export function normaliserCode(saisie: string): string {
  return saisie.toUpperCase().replace(/[\s-]+/g, '').replace(/O/g, '0').replace(/[IL]/g, '1');
}

const FORME_CODE = /^[0-9A-HJKMNP-TV-Z]{10}$/;

// ---------------------------------------------------------------- issue

/** The installation code read inside a transaction over `parametres`, stored there if it was only a default. */
async function installationDansTransaction(tx: IDBTransaction): Promise<string> {
  const magasin = tx.objectStore(MAGASIN_PARAMETRES);
  const entree = (await requete(magasin.get(CLES_PARAMETRES.structure))) as { valeur?: unknown } | undefined;
  const code = fusionnerStructure(entree?.valeur).codeInstallation;
  const stocke = entree?.valeur && typeof entree.valeur === 'object' ? (entree.valeur as Record<string, unknown>) : {};
  // The first document fixes the code: a later rename of the organisation must not change it.
  if (typeof stocke['codeInstallation'] !== 'string' || !FORME_CODE_INSTALLATION.test(stocke['codeInstallation'])) {
    await requete(magasin.put({ cle: CLES_PARAMETRES.structure, valeur: { ...stocke, codeInstallation: code } }));
  }
  return code;
}

/** The highest rank a series holds, 0 for an empty one, read inside a transaction over the register. */
export async function rangMaxDansTransaction(tx: IDBTransaction, serie: string): Promise<number> {
  const plage = IDBKeyRange.bound([serie, -Infinity], [serie, Infinity]);
  const curseur = await requete(tx.objectStore(MAGASIN_DOCUMENTS).index('serie+rang').openCursor(plage, 'prev'));
  const rang = (curseur?.value as { rang?: unknown } | undefined)?.rang;
  return typeof rang === 'number' && Number.isSafeInteger(rang) && rang > 0 ? rang : 0;
}

/** Why a quittance is refused, read from the lease's payments held inside the transaction; undefined when the period is fully paid. */
async function refusQuittanceDansTransaction(tx: IDBTransaction, demande: DemandeEmission, jour: number): Promise<string | undefined> {
  const debut = jourDe(demande.contenu.periode.debut);
  if (!demande.bail) return MESSAGES_REGISTRE.periodeInconnue;
  const paiements = (await requete(tx.objectStore(MAGASIN_ENCAISSEMENTS).index('bail').getAll(demande.bail.id))) as Encaissement[];
  const indexes = indexerEncaissements(paiements).get(demande.bail.id);
  const echeance = debut === null ? undefined : situationDuBail(demande.bail, indexes, Math.max(jour, debut)).echeances.find((e) => e.debut === debut);
  if (!echeance) return MESSAGES_REGISTRE.periodeInconnue;
  return refusQuittance(echeance);
}

/**
 * Numbers, digests and writes a document with its `EMISSION_DOCUMENT` journal entry inside a
 * caller's read-write transaction over `MAGASINS_EMISSION` (and whatever else the caller writes).
 * Nothing but requests of that transaction is awaited. The caller calls `signalerEcrits` with the
 * returned `ecrits` once the transaction has committed. Rejects with `RefusRegistre` a quittance
 * for a period not fully paid.
 */
export async function emettreDocumentDansTransaction(
  tx: IDBTransaction,
  demande: DemandeEmission,
  utilisateur: string,
  maintenant: Date = new Date(),
): Promise<{ document: DocumentEmis; ecrits: EcritsTransaction['ecrits'] }> {
  const date = aujourdhui(maintenant);
  const annee = maintenant.getFullYear();
  if (demande.sorte === 'quittance') {
    const refus = await refusQuittanceDansTransaction(tx, demande, jourDe(date)!);
    if (refus) throw new RefusRegistre(refus);
  }
  const installation = await installationDansTransaction(tx);
  const prefixe = prefixeDe(demande.sorte);
  const serie = serieDe(prefixe, installation, annee);
  const rang = (await rangMaxDansTransaction(tx, serie)) + 1;
  const numero = formaterNumero(prefixe, installation, annee, rang);
  const contenu: ContenuDocument = { ...demande.contenu, sorte: demande.sorte, numero, date_emission: date };
  const empreinte = empreinteDocument(contenu);
  const document: DocumentEmis = {
    id: nouvelUuid(),
    numero,
    sorte: demande.sorte,
    serie,
    rang,
    installation,
    annee,
    bail: demande.bail?.id ?? '',
    locataire: demande.bail?.locataire ?? '',
    proprietaire: demande.bail?.proprietaire ?? demande.proprietaire ?? '',
    encaissements: demande.encaissements.map((e) => e.id),
    periode: demande.contenu.periode.debut,
    montant: demande.contenu.montant,
    empreinte,
    code: codeDeVerification(empreinte),
    etat: 'Émis',
    emis_par: utilisateur,
    emis_le: maintenant.toISOString(),
    contenu,
  };
  const { fiches, ecrits } = await enregistrerDansTransaction(tx, [{ table: MAGASIN_DOCUMENTS, enregistrement: document as unknown as Record<string, unknown>, action: 'EMISSION_DOCUMENT' }], utilisateur);
  return { document: fiches[0] as unknown as DocumentEmis, ecrits };
}

/** Issues a document on the owner's computer: number, digest, code, record and journal entry in one transaction. */
export const emettreDocument: EmettreDocument = async (demande, utilisateur) => {
  const { document, ecrits } = await dansTransaction([...MAGASINS_EMISSION], 'readwrite', (tx) => emettreDocumentDansTransaction(tx, demande, utilisateur));
  signalerEcrits(ecrits);
  return document;
};

/**
 * Validates a payment and numbers its receipt in one transaction on the owner's computer: the
 * payment's write and the receipt (with both journal entries) commit together or not at all, so a
 * validated payment never lacks its receipt and a receipt never stands on a payment left unchecked.
 * `recu` null validates alone (a payment that pays no due of its lease).
 */
export async function validerAvecRecu(
  paiement: Readonly<Record<string, unknown>>,
  recu: DemandeEmission | null,
  utilisateur: string,
): Promise<{ encaissement: Enregistrement; document: DocumentEmis | null }> {
  const resultat = await dansTransaction([...MAGASINS_EMISSION], 'readwrite', async (tx) => {
    const ecrit = await enregistrerDansTransaction(tx, [{ table: MAGASIN_ENCAISSEMENTS, enregistrement: paiement }], utilisateur, { exemple: false });
    const emis = recu ? await emettreDocumentDansTransaction(tx, recu, utilisateur) : null;
    return { encaissement: ecrit.fiches[0]!, document: emis?.document ?? null, ecrits: [ecrit.ecrits, emis?.ecrits] };
  });
  for (const e of resultat.ecrits) if (e) signalerEcrits(e);
  return { encaissement: resultat.encaissement, document: resultat.document };
}

// ---------------------------------------------------------------- changes of state

/** A stored document changed: a new operation, the same record otherwise. */
function change(document: DocumentEmis, champs: Partial<DocumentEmis>): Record<string, unknown> {
  return { ...document, ...champs, op_uuid: nouvelUuid() } as unknown as Record<string, unknown>;
}

/** Reads documents by id and writes what `changer` makes of them, in one transaction with their journal entries. */
async function modifierDocuments(
  ids: readonly string[],
  utilisateur: string,
  changer: (d: DocumentEmis | undefined, tx: IDBTransaction) => Promise<Ecriture | null> | Ecriture | null,
  magasins: readonly string[] = [],
): Promise<DocumentEmis[]> {
  const { fiches, ecrits } = await dansTransaction([MAGASIN_DOCUMENTS, MAGASIN_JOURNAL, MAGASIN_META, ...magasins], 'readwrite', async (tx) => {
    const ecritures: Ecriture[] = [];
    for (const id of ids) {
      const d = (await requete(tx.objectStore(MAGASIN_DOCUMENTS).get(id))) as DocumentEmis | undefined;
      const e = await changer(d, tx);
      if (e) ecritures.push(e);
    }
    return enregistrerDansTransaction(tx, ecritures, utilisateur);
  });
  signalerEcrits(ecrits);
  return fiches as unknown as DocumentEmis[];
}

/** "Annuler": the document stays in the register, "Annulé" with its reason; its number is never given again. */
export async function annulerDocument(id: string, motif: string, utilisateur: string): Promise<DocumentEmis> {
  const raison = motif.replace(/\s+/g, ' ').trim();
  if (raison === '') throw new RefusRegistre(MESSAGES_REGISTRE.motifObligatoire);
  const [annule] = await modifierDocuments([id], utilisateur, (d) => {
    if (!d) throw new RefusRegistre(MESSAGES_REGISTRE.introuvable);
    if (d.etat === 'Annulé') throw new RefusRegistre(MESSAGES_REGISTRE.dejaAnnule);
    return { table: MAGASIN_DOCUMENTS, enregistrement: change(d, { etat: 'Annulé', motif_annulation: raison }), action: 'ANNULATION_DOCUMENT' };
  });
  return annule!;
}

/** Notes that the document was sent by WhatsApp now (an instant, shown "Envoyé par WhatsApp le …"). */
export async function noterEnvoiWhatsApp(id: string, utilisateur: string): Promise<DocumentEmis> {
  const [note] = await modifierDocuments([id], utilisateur, (d) => {
    if (!d) throw new RefusRegistre(MESSAGES_REGISTRE.introuvable);
    return { table: MAGASIN_DOCUMENTS, enregistrement: change(d, { envoye_whatsapp_le: new Date().toISOString() }), detailsJournal: 'envoi WhatsApp' };
  });
  return note!;
}

/** The documents still "Émis" that stand on a cancelled payment: they are to be cancelled by a person. */
export function documentsAAnnuler(documents: Iterable<DocumentEmis>, encaissements: Iterable<Pick<Encaissement, 'id' | 'etat'>>): DocumentEmis[] {
  const annules = new Set<string>();
  for (const e of encaissements) if (e.etat === 'Annulé') annules.add(e.id);
  const resultat: DocumentEmis[] = [];
  for (const d of documents) if (d.etat === 'Émis' && d.encaissements.some((id) => annules.has(id))) resultat.push(d);
  return resultat;
}

/**
 * Marks "À annuler" the issued documents that stand on these payments when a payment is cancelled
 * (on this computer, or pulled from a phone), and returns them. Only the documents of these
 * payments are read.
 */
export async function marquerDocumentsAAnnuler(idsEncaissements: readonly string[], utilisateur: string): Promise<DocumentEmis[]> {
  if (idsEncaissements.length === 0) return [];
  const ids = await dansTransaction(MAGASIN_DOCUMENTS, 'readonly', async (tx) => {
    const index = tx.objectStore(MAGASIN_DOCUMENTS).index('*encaissements');
    const trouves = new Set<string>();
    for (const id of new Set(idsEncaissements)) for (const cle of await requete(index.getAllKeys(id))) trouves.add(String(cle));
    return [...trouves];
  });
  if (ids.length === 0) return [];
  return modifierDocuments(
    ids,
    utilisateur,
    async (d, tx) => {
      if (!d) return null;
      const paiements: Encaissement[] = [];
      for (const id of d.encaissements) {
        const e = (await requete(tx.objectStore(MAGASIN_ENCAISSEMENTS).get(id))) as Encaissement | undefined;
        if (e) paiements.push(e);
      }
      // Checked again inside the writing transaction: a document cancelled meanwhile stays so.
      if (documentsAAnnuler([d], paiements).length === 0) return null;
      return { table: MAGASIN_DOCUMENTS, enregistrement: change(d, { etat: 'À annuler' }), detailsJournal: 'paiement annulé' };
    },
    [MAGASIN_ENCAISSEMENTS],
  );
}

// ---------------------------------------------------------------- verification and search

/** What the register screen and "Vérifier un document" search: built once from the store. */
export interface IndexRegistre {
  /** This installation's code: a number of another one that the register lacks is said so. */
  installation: string;
  parNumero: Map<string, DocumentEmis>;
  documents: readonly DocumentEmis[];
  /** The tenants' names without case or accents, in the order of `documents`, made at the first search by name. */
  noms: string[] | null;
}

const ASCII = /^[\x20-\x7e]*$/;

/** Without case or accents; most names are plain ASCII, which skip the costly decomposition. */
function sansAccents(texte: string): string {
  return (ASCII.test(texte) ? texte : texte.normalize('NFD').replace(/[\u0300-\u036f]/g, '')).toLowerCase();
}

/** The index of the register: one map by number, and nothing else until a search needs it. */
export function indexerRegistre(documents: readonly DocumentEmis[], installation: string): IndexRegistre {
  const parNumero = new Map<string, DocumentEmis>();
  for (const d of documents) parNumero.set(d.numero, d);
  return { installation, parNumero, documents, noms: null };
}

const parNumero = (a: DocumentEmis, b: DocumentEmis) => (a.numero < b.numero ? -1 : a.numero > b.numero ? 1 : 0);

/**
 * Documents whose number starts with the text typed (case and spaces aside), else those whose
 * tenant's name holds it (case and accents aside), in number order, `limite` at most. One pass
 * over the register: cheaper than keeping it sorted, which every new document would disturb.
 */
export function chercherDocuments(index: IndexRegistre, texte: string, limite = 200): DocumentEmis[] {
  const debut = texte.toUpperCase().replace(/\s+/g, '');
  if (debut === '') return [];
  let resultat: DocumentEmis[] = [];
  for (const d of index.documents) if (d.numero.startsWith(debut)) resultat.push(d);
  if (resultat.length === 0) {
    const nom = sansAccents(texte.trim());
    index.noms ??= index.documents.map((d) => sansAccents(d.contenu?.locataire?.nom ?? ''));
    const noms = index.noms;
    resultat = index.documents.filter((_d, i) => noms[i]!.includes(nom));
  }
  return resultat.sort(parNumero).slice(0, limite);
}

export type ResultatVerification =
  | {
      authentique: true;
      message: string;
      document: { numero: string; sorte: SorteDocument; libelle: string; locataire: string; periode: string; montant: number; etat: EtatDocument };
    }
  | { authentique: false; raison: 'numero_mal_forme' | 'code_mal_forme' | 'autre_installation' | 'inconnu' | 'code_faux'; message: string };

/**
 * "Vérifier un document": whether a number and its code match a document of the register, with
 * its kind, tenant, period, amount and state. Pure: reads the index, writes nothing.
 */
export function verifierDocument(index: IndexRegistre, numero: string, code: string): ResultatVerification {
  const lu = lireNumero(numero);
  if (!lu) return { authentique: false, raison: 'numero_mal_forme', message: 'Numéro mal formé : il s’écrit comme Q-KV-2026-0001 (préfixe, code de l’installation, année, rang).' };
  const saisi = normaliserCode(code);
  if (!FORME_CODE.test(saisi)) return { authentique: false, raison: 'code_mal_forme', message: 'Code mal formé : il compte 10 chiffres et lettres, tels qu’imprimés sous le numéro.' };
  const d = index.parNumero.get(lu.numero);
  if (!d) {
    if (lu.installation !== index.installation) {
      return { authentique: false, raison: 'autre_installation', message: `Ce numéro vient d’une autre installation (${lu.installation}) : seule l’agence qui l’a émis peut le vérifier.` };
    }
    return { authentique: false, raison: 'inconnu', message: 'Aucun document de ce registre ne porte ce numéro : ce document n’est pas authentique.' };
  }
  if (d.code !== saisi) return { authentique: false, raison: 'code_faux', message: 'Le code ne correspond pas à ce numéro : ce document n’est pas authentique ou a été modifié.' };
  const periode = d.contenu?.periode ? `${d.contenu.periode.debut} – ${d.contenu.periode.fin}` : d.periode;
  // A management statement is the owner's: it is named after them.
  const releve = d.sorte === 'releve_gerance';
  const locataire = (releve ? d.contenu?.proprietaire?.nom : d.contenu?.locataire?.nom) ?? '';
  const libelle = libelleSorte(d.sorte);
  const avertissement = d.etat === 'Émis' ? '' : ` Attention : ce document est « ${d.etat} ».`;
  return {
    authentique: true,
    message: `Document authentique : ${libelle} n° ${d.numero}, ${releve ? 'propriétaire' : 'locataire'} ${locataire}, période ${periode}, montant ${formaterMontant(d.montant)}, état « ${d.etat} ».${avertissement}`,
    document: { numero: d.numero, sorte: d.sorte, libelle, locataire, periode, montant: d.montant, etat: d.etat },
  };
}

/** The register's records as documents (the store's records with their lifecycle fields). */
export function commeDocuments(fiches: readonly Enregistrement[]): readonly DocumentEmis[] {
  return fiches as unknown as readonly DocumentEmis[];
}

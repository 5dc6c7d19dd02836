// Checks of a lease or a payment before anything is written, whatever way it came in (a form, a
// phone, a package, a restore): one French message per fault, an empty list when it may be saved.
// Values are read as they arrive (unknown), so a wrong type is a fault, never an exception.
import { MAGASIN_BAUX, MAGASIN_ENCAISSEMENTS, MAGASIN_OPERATIONS_PROPRIETAIRES } from '../core/magasins';
import { jourDe } from './jours';
import {
  ETATS_BAIL,
  ETATS_ENCAISSEMENT,
  FREQUENCES,
  MODES_ENCAISSEMENT,
  NATURES_ENCAISSEMENT,
  TYPES_BAIL,
} from './bail-encaissement';
import { ETAT_OPERATION_ANNULEE, ETATS_OPERATION, SORTE_RETENUE, SORTE_REVERSEMENT, SORTES_CAUTION, SORTES_OPERATION } from './operations-proprietaires';

type Valeurs = Readonly<Record<string, unknown>>;

function texte(v: unknown): string {
  return typeof v === 'string' ? v.trim() : '';
}

function estMontant(v: unknown): boolean {
  return typeof v === 'number' && Number.isSafeInteger(v) && v >= 0;
}

function montant(erreurs: string[], libelle: string, v: unknown): void {
  if (!estMontant(v)) erreurs.push(`${libelle} doit être un montant entier positif ou nul, en FCFA sans décimales.`);
}

function obligatoire(erreurs: string[], libelle: string, v: unknown): void {
  if (texte(v) === '') erreurs.push(`${libelle} est obligatoire.`);
}

function dansListe(erreurs: string[], libelle: string, v: unknown, liste: readonly string[]): void {
  if (!liste.includes(v as string)) {
    const lu = typeof v === 'string' && v !== '' ? `« ${v} »` : 'vide';
    erreurs.push(`${libelle} ${lu} n'est pas dans la liste (${liste.join(', ')}).`);
  }
}

/** Reads an optional date; a fault when it is given but not a calendar day. */
function date(erreurs: string[], libelle: string, v: unknown, requise: boolean): number | null {
  if (v === undefined || v === null || v === '') {
    if (requise) erreurs.push(`${libelle} est obligatoire (format JJ/MM/AAAA).`);
    return null;
  }
  const jour = jourDe(v);
  if (jour === null) erreurs.push(`${libelle} n'est pas une date valide (format JJ/MM/AAAA).`);
  return jour;
}

export function validerBail(b: Valeurs): string[] {
  const erreurs: string[] = [];
  obligatoire(erreurs, 'Le locataire', b.locataire);
  obligatoire(erreurs, 'Le propriétaire', b.proprietaire);
  obligatoire(erreurs, 'Le bien', b.bien);
  dansListe(erreurs, 'Le type de bail', b.type_bail, TYPES_BAIL);
  dansListe(erreurs, 'La fréquence', b.frequence, FREQUENCES);
  dansListe(erreurs, "L'état du bail", b.etat, ETATS_BAIL);
  const debut = date(erreurs, 'La date de début', b.date_debut, true);
  const fin = date(erreurs, 'La date de fin', b.date_fin, false);
  const sortie = date(erreurs, 'La date de sortie', b.date_sortie, false);
  if (debut !== null && fin !== null && fin < debut) erreurs.push('La date de fin ne peut pas précéder la date de début.');
  if (debut !== null && sortie !== null && sortie < debut) erreurs.push('La date de sortie ne peut pas précéder la date de début.');
  const jour = b.jour_echeance;
  if (typeof jour !== 'number' || !Number.isInteger(jour) || jour < 1 || jour > 31) {
    erreurs.push("Le jour d'échéance doit être un nombre entier compris entre 1 et 31.");
  }
  montant(erreurs, 'Le loyer', b.loyer);
  montant(erreurs, 'Le montant des charges', b.charges);
  for (const [cle, libelle] of [['mois_caution', 'de caution'], ['mois_avance', "d'avance"]] as const) {
    if (!estMontant(b[cle])) erreurs.push(`Le nombre de mois ${libelle} doit être un nombre entier positif ou nul.`);
  }
  const taux = b.taux_honoraires;
  if (typeof taux !== 'number' || !Number.isFinite(taux) || taux < 0 || taux > 100) {
    erreurs.push("Le taux d'honoraires doit être compris entre 0 et 100 %.");
  }
  if (!Array.isArray(b.revisions)) {
    erreurs.push('Les révisions de loyer doivent être une liste (vide si aucune).');
  } else {
    b.revisions.forEach((r: unknown, i: number) => {
      const revision = (r && typeof r === 'object' ? r : {}) as Valeurs;
      const libelle = `Révision n° ${i + 1}`;
      const effet = date(erreurs, `${libelle} : la date d'effet`, revision.date_effet, true);
      montant(erreurs, `${libelle} : le nouveau loyer`, revision.loyer);
      if (effet !== null && debut !== null && effet < debut) erreurs.push(`${libelle} : la date d'effet ne peut pas précéder la date de début.`);
    });
  }
  return erreurs;
}

/**
 * `bailExiste` tells whether a lease id is held (the leases store, or the leases of the same
 * package or restore).
 */
export function validerEncaissement(e: Valeurs, bailExiste: (id: string) => boolean): string[] {
  const erreurs: string[] = [];
  const bail = texte(e.bail);
  if (bail === '') erreurs.push("Le bail de l'encaissement est obligatoire.");
  else if (!bailExiste(bail)) erreurs.push(`Le bail « ${bail} » n'existe pas : l'encaissement ne peut pas lui être rattaché.`);
  date(erreurs, 'La date du paiement', e.date_paiement, true);
  montant(erreurs, 'Le montant encaissé', e.montant);
  dansListe(erreurs, 'La nature', e.nature, NATURES_ENCAISSEMENT);
  dansListe(erreurs, 'Le mode de paiement', e.mode, MODES_ENCAISSEMENT);
  dansListe(erreurs, "L'état de l'encaissement", e.etat, ETATS_ENCAISSEMENT);
  if (e.etat === 'Annulé' && texte(e.motif_annulation) === '') erreurs.push("Le motif d'annulation est obligatoire.");
  return erreurs;
}

/**
 * An amount of an owner's operation: whole FCFA above zero. A negative, zero or non-whole amount
 * would move an owner's balance by a figure no receipt or transfer can show.
 */
export function fauteMontantOperation(v: unknown): string | null {
  if (typeof v !== 'number' || !Number.isFinite(v)) return 'Le montant est obligatoire, en FCFA sans décimales.';
  if (!Number.isInteger(v)) return 'Le montant doit être un nombre entier de FCFA, sans décimales.';
  if (v <= 0) return 'Le montant doit être supérieur à zéro.';
  if (!Number.isSafeInteger(v)) return 'Le montant est trop grand.';
  return null;
}

/** An owner's operation (expense, payout, deposit returned or withheld). */
export function validerOperation(o: Valeurs): string[] {
  const erreurs: string[] = [];
  obligatoire(erreurs, 'Le propriétaire', o.proprietaire);
  date(erreurs, "La date de l'opération", o.date, true);
  dansListe(erreurs, "La sorte d'opération", o.sorte, SORTES_OPERATION);
  const faute = fauteMontantOperation(o.montant);
  if (faute) erreurs.push(faute);
  dansListe(erreurs, 'Le mode de paiement', o.mode, MODES_ENCAISSEMENT);
  dansListe(erreurs, "L'état de l'opération", o.etat, ETATS_OPERATION);
  if (SORTES_CAUTION.includes(o.sorte as never)) obligatoire(erreurs, 'Le bail', o.bail);
  if (o.sorte === SORTE_RETENUE) obligatoire(erreurs, 'Le motif de la retenue', o.motif);
  if (o.etat === ETAT_OPERATION_ANNULEE && texte(o.motif_annulation) === '') erreurs.push("Le motif d'annulation est obligatoire.");
  if (o.sorte === SORTE_REVERSEMENT) {
    const du = date(erreurs, 'Le début de la période reversée', o.periode_du, false);
    const au = date(erreurs, 'La fin de la période reversée', o.periode_au, false);
    if (du !== null && au !== null && au < du) erreurs.push('La fin de la période reversée ne peut pas précéder son début.');
    if (o.honoraires !== undefined && !estMontant(o.honoraires)) erreurs.push('Les honoraires doivent être un montant entier positif ou nul, en FCFA sans décimales.');
  }
  return erreurs;
}

function identifiant(v: unknown): string {
  const id = v && typeof v === 'object' ? (v as Valeurs)['id'] : undefined;
  return typeof id === 'string' || typeof id === 'number' ? String(id) : '';
}

/**
 * Checks the leases, payments and owners' operations arriving together from a package, a restore or a pull, given as
 * the stores they go to (other stores are not looked at): one message per fault, naming the
 * record. A payment's lease exists when it is among the leases arriving or `bauxConnus` holds it.
 */
export function controlerArrivees(tables: ReadonlyMap<string, readonly unknown[]>, bauxConnus: (id: string) => boolean): string[] {
  const baux = tables.get(MAGASIN_BAUX) ?? [];
  const encaissements = tables.get(MAGASIN_ENCAISSEMENTS) ?? [];
  const arrivants = new Set(baux.map(identifiant));
  const existe = (id: string) => arrivants.has(id) || bauxConnus(id);
  const erreurs: string[] = [];
  const valeurs = (v: unknown): Valeurs => (v && typeof v === 'object' ? (v as Valeurs) : {});
  for (const b of baux) for (const m of validerBail(valeurs(b))) erreurs.push(`Bail « ${identifiant(b)} » : ${m}`);
  for (const e of encaissements) for (const m of validerEncaissement(valeurs(e), existe)) erreurs.push(`Encaissement « ${identifiant(e)} » : ${m}`);
  for (const o of tables.get(MAGASIN_OPERATIONS_PROPRIETAIRES) ?? []) for (const m of validerOperation(valeurs(o))) erreurs.push(`Opération « ${identifiant(o)} » : ${m}`);
  return erreurs;
}

/** Whether a list of stores holds any that `controlerArrivees` checks. */
export function magasinsControles(tables: Iterable<string>): boolean {
  for (const t of tables) if (t === MAGASIN_BAUX || t === MAGASIN_ENCAISSEMENTS || t === MAGASIN_OPERATIONS_PROPRIETAIRES) return true;
  return false;
}

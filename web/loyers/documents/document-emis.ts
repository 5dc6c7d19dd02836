// The register of issued rent documents: what one issued document is, the closed lists of its
// kinds and states, and the content kept with it so that it prints again identically. A document
// once issued keeps its number forever, cancelled or not; it is never deleted.
import { formaterMontant } from '../../core/montants';
import type { Bail, EcheanceImputee, Encaissement } from '../bail-encaissement';

/** The numbered kinds, with the prefix of their numbers. */
export const SORTES_DOCUMENT = [
  { sorte: 'avis', prefixe: 'AV', libelle: "Avis d'échéance" },
  { sorte: 'recu', prefixe: 'R', libelle: 'Reçu de paiement' },
  { sorte: 'quittance', prefixe: 'Q', libelle: 'Quittance de loyer' },
  { sorte: 'relance', prefixe: 'RL', libelle: 'Lettre de relance' },
  { sorte: 'mise_en_demeure', prefixe: 'MD', libelle: 'Mise en demeure' },
  { sorte: 'releve_gerance', prefixe: 'RG', libelle: 'Relevé de gérance' },
  { sorte: 'decompte_caution', prefixe: 'DG', libelle: 'Décompte de restitution du dépôt de garantie' },
] as const;
export type SorteDocument = (typeof SORTES_DOCUMENT)[number]['sorte'];
export type PrefixeDocument = (typeof SORTES_DOCUMENT)[number]['prefixe'];

export const ETATS_DOCUMENT = ['Émis', 'Annulé', 'À annuler'] as const;
export type EtatDocument = (typeof ETATS_DOCUMENT)[number];

/** One line of a document's table of payments (receipt, quittance). */
export interface LignePaiementDocument {
  date: string;
  mode: string;
  reference: string;
  montant: number;
}

/** One due a reminder or a formal notice is about. */
export interface LigneEcheanceDocument {
  debut: string;
  fin: string;
  date_echeance: string;
  montant: number;
  paye: number;
  reste: number;
  /** Days past the due date on the day of the document. */
  retard: number;
}

/** One lease of a management statement: what fell due, what was collected and the fee on it. */
export interface LigneBailReleveDocument {
  locataire: string;
  appele: number;
  encaisse: number;
  /** The lease's fee rate, in percent. */
  taux: number;
  honoraires: number;
}

/** An owner's operation as a statement prints it. */
export interface LigneOperationDocument {
  date: string;
  libelle: string;
  montant: number;
}

/**
 * What a management statement adds to a document: the owner's account over the period, property
 * by property, with the deposits held apart and the 12 months due and collected for its chart.
 */
export interface ContenuReleve {
  report: number;
  biens: { libelle: string; depenses: number; baux: LigneBailReleveDocument[] }[];
  appele: number;
  encaisse: number;
  honoraires: number;
  depenses: LigneOperationDocument[];
  reversements: LigneOperationDocument[];
  total_depenses: number;
  total_reversements: number;
  /** The balance to pay; negative when the agency advanced money. */
  solde: number;
  cautions: { recues: number; restituees: number; retenues: number; detenu: number };
  /** Due and collected per month, "MM/YYYY", the last month being the period's. */
  serie: { libelle: string; du: number; encaisse: number }[];
  /** "Ce propriétaire n'a aucun bail." when it is so. */
  message?: string;
}

/** What a deposit statement adds: the deposit held, each deduction with its reason, what is returned and by when. */
export interface ContenuDecompte {
  date_sortie: string;
  caution: number;
  retenues: { motif: string; montant: number }[];
  impayes: number;
  impayes_deduits: number;
  total_deductions: number;
  a_restituer: number;
  date_limite: string;
}

/**
 * What a document prints, frozen when it is issued: every text and amount, so that printing it
 * again months later (after a rename, a new rent) gives the same sheet. Amounts are whole FCFA,
 * dates DD/MM/YYYY. The organisation's images (logo, signature, stamp) are the only part taken
 * from the settings at print time.
 */
export interface ContenuDocument {
  sorte: SorteDocument;
  numero: string;
  /** DD/MM/YYYY, the day it was issued. */
  date_emission: string;
  /** The organisation's texts at issue: name, levels, right-hand mentions, signature block. */
  organisme: {
    nom: string;
    niveaux: string[];
    mentions: string;
    ville: string;
    signataire_titre: string;
    signataire_nom: string;
    signataire_fonction: string;
    devise: string;
  };
  locataire: { nom: string; telephone: string };
  /** The owner; their telephone only on a management statement, which goes to them. */
  proprietaire: { nom: string; telephone?: string };
  bien: { libelle: string };
  type_bail: string;
  /** The period covered, "01/12/2026 – 31/12/2026", and its due date. */
  periode: { debut: string; fin: string; date_echeance: string };
  loyer: number;
  charges: number;
  /** Balance left from earlier periods (notice), amount still owed (receipt, reminders). */
  solde_anterieur: number;
  total: number;
  /** The amount the document is for (the payment for a receipt, the period for a quittance). */
  montant: number;
  /** What is left to pay on the period after this document's payments (receipt). */
  reste: number;
  paiements: LignePaiementDocument[];
  /** Reminder level: 1 and 2 for a relance, 3 for a formal notice. */
  niveau?: 1 | 2 | 3;
  /** Free lines the kind needs (how to pay, the delay of a formal notice). */
  mentions: string[];
  /** The amount the document is for, in French words ("… francs CFA"). */
  montant_lettres?: string;
  /** The body: a quittance's declaration, a letter's paragraphs. */
  paragraphes?: string[];
  /** A letter's subject line, "Objet : …". */
  objet?: string;
  /** A letter's closing sentence, printed after its table of dues, just above the signature. */
  formule_politesse?: string;
  /** The one sentence that must not be missed ("Ce reçu ne vaut pas quittance."), printed boxed. */
  avertissement?: string;
  /** The dues a reminder or a formal notice is about. */
  echeances?: LigneEcheanceDocument[];
  /** The delay given to pay, "huit jours" or "un mois". */
  delai?: string;
  /** A phone's receipt for a payment not validated yet: no number, no code, never registered. */
  provisoire?: boolean;
  /** A management statement's account ("releve_gerance"). */
  releve?: ContenuReleve;
  /** A deposit statement's figures ("decompte_caution"). */
  decompte?: ContenuDecompte;
}

/** A record of the register store. Record lifecycle fields (version, cree_le, …) come with it. */
export interface DocumentEmis {
  id: string;
  numero: string;
  sorte: SorteDocument;
  /** `<prefixe>-<installation>-<annee>`: the series the number counts in. */
  serie: string;
  rang: number;
  installation: string;
  annee: number;
  bail: string;
  locataire: string;
  proprietaire: string;
  /** The payments it stands on (a receipt's one, a quittance's several). */
  encaissements: string[];
  /** The period's first day, DD/MM/YYYY. */
  periode: string;
  montant: number;
  /** SHA-256 of the canonical content, hex. */
  empreinte: string;
  /** Ten characters derived from the digest, printed on the document. */
  code: string;
  etat: EtatDocument;
  motif_annulation?: string;
  emis_par: string;
  emis_le: string;
  envoye_whatsapp_le?: string;
  contenu: ContenuDocument;
}

/** What the register's screens give to issue a document; the register numbers it. */
export interface DemandeEmission {
  sorte: SorteDocument;
  /**
   * The lease the document is about. A management statement covers all of an owner's leases and
   * has none: it names its owner in `proprietaire`, and its register record keeps an empty `bail`
   * and `locataire` (no lease index finds it, the owner's id does).
   */
  bail?: Bail;
  /** The owner's client id, for a document without a lease. */
  proprietaire?: string;
  encaissements: readonly Encaissement[];
  contenu: Omit<ContenuDocument, 'numero' | 'date_emission'>;
}

/** Why a quittance cannot be given for a due, or undefined when it can: only a period fully paid gets one. */
export function refusQuittance(echeance: Pick<EcheanceImputee, 'reste' | 'montant'>): string | undefined {
  if (echeance.montant > 0 && echeance.reste === 0) return undefined;
  return `Quittance impossible : la période n'est pas entièrement payée (reste ${formaterMontant(echeance.reste)}).`;
}

/**
 * The register's entry points, implemented in `registre.ts` on the owner's computer only:
 * `emettreDocument(demande, utilisateur)` numbers, digests and stores a document with its journal
 * entry in one transaction and returns it; `annulerDocument(id, motif, utilisateur)` marks it
 * "Annulé" (never deleted); `verifierDocument(index, numero, code)` answers from the register's
 * index (`indexerRegistre`).
 */
export type EmettreDocument = (demande: DemandeEmission, utilisateur: string) => Promise<DocumentEmis>;

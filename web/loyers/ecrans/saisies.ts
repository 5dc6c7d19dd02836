// The forms of a lease and a payment as typed text: turned into records for the checks, and the
// checks' messages put back beside the field they are about. No React: the forms only lay out.
import { aujourdhui } from '../../core/dates';
import type { Enregistrement } from '../../core/definition';
import { normaliserRecherche } from '../../core/vue';
import {
  MOIS_PAR_PERIODE,
  type Bail,
  type EtatBail,
  type Frequence,
  type ModeEncaissement,
  type NatureEncaissement,
  type TypeBail,
} from '../bail-encaissement';
import type { SituationBail } from '../echeancier';
import { jourDe } from '../jours';
import type { SaisieBail, SaisieEncaissement } from './ecritures';

/**
 * A typed whole number: digits, with the spaces of a grouped amount allowed; anything else
 * (a decimal, a sign, a letter) is NaN, which the checks refuse with their own message.
 */
export function entierSaisi(texte: string): number {
  const nettoye = texte.replace(/[\s\u00a0\u202f]/g, '');
  return /^\d+$/.test(nettoye) ? Number(nettoye) : Number.NaN;
}

/** A typed rate in percent: a decimal comma or point allowed. */
export function tauxSaisi(texte: string): number {
  const nettoye = texte.replace(/[\s\u00a0\u202f%]/g, '').replace(',', '.');
  return /^\d+(\.\d+)?$/.test(nettoye) ? Number(nettoye) : Number.NaN;
}

const texteDe = (v: unknown): string => (v === undefined || v === null ? '' : String(v));

export interface SaisiesBail {
  locataire: string;
  proprietaire: string;
  bien: string;
  dossier: string;
  type_bail: TypeBail;
  date_debut: string;
  date_fin: string;
  date_sortie: string;
  frequence: Frequence;
  jour_echeance: string;
  loyer: string;
  charges: string;
  mois_caution: string;
  mois_avance: string;
  taux_honoraires: string;
  etat: EtatBail;
  notes: string;
  revisions: { date_effet: string; loyer: string }[];
}

export function saisiesDuBail(b: Bail): SaisiesBail {
  return {
    locataire: b.locataire,
    proprietaire: b.proprietaire,
    bien: b.bien,
    dossier: texteDe(b.dossier),
    type_bail: b.type_bail,
    date_debut: b.date_debut,
    date_fin: texteDe(b.date_fin),
    date_sortie: texteDe(b.date_sortie),
    frequence: b.frequence,
    jour_echeance: String(b.jour_echeance),
    loyer: String(b.loyer),
    charges: String(b.charges),
    mois_caution: String(b.mois_caution),
    mois_avance: String(b.mois_avance),
    taux_honoraires: String(b.taux_honoraires),
    etat: b.etat,
    notes: texteDe(b.notes),
    revisions: b.revisions.map((r) => ({ date_effet: r.date_effet, loyer: String(r.loyer) })),
  };
}

/** A new lease: monthly, due on the 5th, from today, at the settings' fee rate. */
export function saisiesNouveauBail(tauxHonoraires: number, jour = aujourdhui()): SaisiesBail {
  return {
    locataire: '',
    proprietaire: '',
    bien: '',
    dossier: '',
    type_bail: 'Habitation',
    date_debut: jour,
    date_fin: '',
    date_sortie: '',
    frequence: 'Mensuel',
    jour_echeance: '5',
    loyer: '',
    charges: '0',
    mois_caution: '0',
    mois_avance: '0',
    taux_honoraires: String(tauxHonoraires),
    etat: 'Actif',
    notes: '',
    revisions: [],
  };
}

export function bailDesSaisies(s: SaisiesBail): SaisieBail {
  const bail: SaisieBail = {
    locataire: s.locataire,
    proprietaire: s.proprietaire,
    bien: s.bien,
    type_bail: s.type_bail,
    date_debut: s.date_debut.trim(),
    frequence: s.frequence,
    jour_echeance: entierSaisi(s.jour_echeance),
    loyer: entierSaisi(s.loyer),
    charges: s.charges.trim() === '' ? 0 : entierSaisi(s.charges),
    revisions: s.revisions.map((r) => ({ date_effet: r.date_effet.trim(), loyer: entierSaisi(r.loyer) })),
    mois_caution: s.mois_caution.trim() === '' ? 0 : entierSaisi(s.mois_caution),
    mois_avance: s.mois_avance.trim() === '' ? 0 : entierSaisi(s.mois_avance),
    taux_honoraires: tauxSaisi(s.taux_honoraires),
    etat: s.etat,
  };
  if (s.dossier !== '') bail.dossier = s.dossier;
  if (s.date_fin.trim() !== '') bail.date_fin = s.date_fin.trim();
  if (s.date_sortie.trim() !== '') bail.date_sortie = s.date_sortie.trim();
  if (s.notes.trim() !== '') bail.notes = s.notes.trim();
  return bail;
}

/** The checks' messages by the field they begin with; the others stay for the top of the form. */
export interface ErreursParChamp {
  champs: Record<string, string>;
  autres: string[];
}

const DEBUTS_BAIL: readonly [string, string][] = [
  ['Le locataire', 'locataire'],
  ['Le propriétaire', 'proprietaire'],
  ['Le bien', 'bien'],
  ['Le type de bail', 'type_bail'],
  ['La fréquence', 'frequence'],
  ["L'état du bail", 'etat'],
  ['La date de début', 'date_debut'],
  ['La date de fin', 'date_fin'],
  ['La date de sortie', 'date_sortie'],
  ["Le jour d'échéance", 'jour_echeance'],
  ['Le loyer', 'loyer'],
  ['Le montant des charges', 'charges'],
  ['Le nombre de mois de caution', 'mois_caution'],
  ["Le nombre de mois d'avance", 'mois_avance'],
  ["Le taux d'honoraires", 'taux_honoraires'],
];

const DEBUTS_ENCAISSEMENT: readonly [string, string][] = [
  ["Le bail de l'encaissement", 'bail'],
  ['Le bail «', 'bail'],
  ['La date du paiement', 'date_paiement'],
  ['Le montant encaissé', 'montant'],
  ['La nature', 'nature'],
  ['Le mode de paiement', 'mode'],
];

function repartir(messages: readonly string[], debuts: readonly [string, string][]): ErreursParChamp {
  const champs: Record<string, string> = {};
  const autres: string[] = [];
  for (const m of messages) {
    const revision = /^Révision n° (\d+)/.exec(m);
    const champ = revision ? `revision-${Number(revision[1]) - 1}` : debuts.find(([debut]) => m.startsWith(debut))?.[1];
    if (champ && !(champ in champs)) champs[champ] = m;
    else if (champ) champs[champ] = `${champs[champ]} ${m}`;
    else autres.push(m);
  }
  return { champs, autres };
}

export const erreursDuBail = (messages: readonly string[]) => repartir(messages, DEBUTS_BAIL);
export const erreursDeLEncaissement = (messages: readonly string[]) => repartir(messages, DEBUTS_ENCAISSEMENT);

/** The words of a text without accents or case. */
function mots(texte: unknown): string[] {
  return normaliserRecherche(texteDe(texte))
    .split(/[^a-z0-9]+/)
    .filter((m) => m !== '');
}

/** A person's name reduced to what two ways of writing it share: no titles, nothing in brackets. */
function noyau(texte: unknown): string[] {
  return mots(texteDe(texte).replace(/\([^)]*\)/g, ' ')).filter((m) => !['m', 'mme', 'mlle', 'mr', 'dr', 'me'].includes(m));
}

/** The only client whose name, without titles and brackets, is the rental file's client's. */
export function clientDuDossier(dossier: Enregistrement, clients: Iterable<Enregistrement>): string {
  const cible = noyau(dossier['nom_client']).join(' ');
  if (cible === '') return '';
  const trouves = [...clients].filter((c) => noyau(c['nom_complet']).join(' ') === cible);
  return trouves.length === 1 ? trouves[0]!.id : '';
}

/**
 * The property a rental file names: one whose code it quotes, else the one whose designation
 * shares most of its words (at least half of both together, and strictly more than any other).
 */
export function bienDuDossier(dossier: Enregistrement, biens: Iterable<Enregistrement>): string {
  const texte = normaliserRecherche(texteDe(dossier['bien_concerne']));
  const liste = [...biens];
  const parCode = liste.filter((b) => {
    const code = normaliserRecherche(texteDe(b['code_bien'])).trim();
    return code !== '' && texte.includes(code);
  });
  if (parCode.length === 1) return parCode[0]!.id;
  const cherches = new Set(mots(dossier['bien_concerne']));
  if (cherches.size === 0) return '';
  const scores = liste
    .map((b) => {
      const autres = new Set(mots(b['designation']));
      const communs = [...cherches].filter((m) => autres.has(m)).length;
      return { id: b.id, score: communs / new Set([...cherches, ...autres]).size };
    })
    .sort((a, b) => b.score - a.score);
  const [premier, second] = scores;
  if (!premier || premier.score < 0.5 || (second && second.score === premier.score)) return '';
  return premier.id;
}

/** A new lease from a rental file: its client, property and rent where they can be found. */
export function saisiesDuDossier(
  base: SaisiesBail,
  dossier: Enregistrement,
  clients: Iterable<Enregistrement>,
  biens: Iterable<Enregistrement>,
): SaisiesBail {
  const loyer = Number(dossier['prix_unitaire']);
  const debut = jourDe(dossier['date_echeance']) === null ? base.date_debut : texteDe(dossier['date_echeance']);
  return {
    ...base,
    dossier: dossier.id,
    locataire: clientDuDossier(dossier, clients),
    bien: bienDuDossier(dossier, biens),
    loyer: Number.isSafeInteger(loyer) && loyer > 0 ? String(loyer) : base.loyer,
    date_debut: debut,
    type_bail: texteDe(dossier['type_transaction']).startsWith('Bail commercial') ? 'Commercial / Professionnel' : base.type_bail,
  };
}

export interface SaisiesEncaissement {
  bail: string;
  date_paiement: string;
  montant: string;
  nature: NatureEncaissement;
  mode: ModeEncaissement;
  reference_operateur: string;
  numero_payeur: string;
  nom_payeur: string;
}

/** The modes whose operator gives a transaction reference and a payer's number. */
export const MODES_MOBILES: readonly ModeEncaissement[] = ['MTN Mobile Money', 'Airtel Money', 'Orange Money', 'Wave'];

export function saisiesDeLEncaissement(e: SaisieEncaissement): SaisiesEncaissement {
  return {
    bail: e.bail,
    date_paiement: e.date_paiement,
    montant: String(e.montant),
    nature: e.nature,
    mode: e.mode,
    reference_operateur: texteDe(e.reference_operateur),
    numero_payeur: texteDe(e.numero_payeur),
    nom_payeur: texteDe(e.nom_payeur),
  };
}

export function saisiesNouvelEncaissement(bail: string, montant: number | null, jour = aujourdhui()): SaisiesEncaissement {
  return {
    bail,
    date_paiement: jour,
    montant: montant && montant > 0 ? String(montant) : '',
    nature: 'Loyer et charges',
    mode: 'Espèces',
    reference_operateur: '',
    numero_payeur: '',
    nom_payeur: '',
  };
}

export function encaissementDesSaisies(s: SaisiesEncaissement): SaisieEncaissement {
  const e: SaisieEncaissement = {
    bail: s.bail,
    date_paiement: s.date_paiement.trim(),
    montant: entierSaisi(s.montant),
    nature: s.nature,
    mode: s.mode,
  };
  // A reference only means something with an operator's or a bank's transaction.
  if (s.mode !== 'Espèces' && s.reference_operateur.trim() !== '') e.reference_operateur = s.reference_operateur.trim();
  if (MODES_MOBILES.includes(s.mode) && s.numero_payeur.trim() !== '') e.numero_payeur = s.numero_payeur.trim();
  if (s.nom_payeur.trim() !== '') e.nom_payeur = s.nom_payeur.trim();
  return e;
}

/**
 * What "Encaisser" proposes: the arrears of the lease when it owes, else what is left of its next
 * due (less any credit already held), else one period's rent.
 */
export function montantPropose(situation: SituationBail): number {
  if (situation.impayes.total > 0) return situation.impayes.total;
  const prochaine = situation.echeances.find((e) => e.reste > 0);
  if (prochaine) return prochaine.reste;
  const b = situation.bail;
  return (b.loyer + b.charges) * MOIS_PAR_PERIODE[b.frequence];
}

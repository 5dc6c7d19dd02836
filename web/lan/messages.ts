// Every message a phone and the LAN server exchange once sealed (host/lan/README.md, "The phones'
// protocol"), the queued operation a phone keeps offline and the pulled change the owner applies,
// each described once here by its members on the wire. The types come from these descriptions, and
// one reader turns received JSON into the typed message or a French refusal, so no other file
// guesses at a message's shape. messages-telephones.json holds examples of each, read by the host's
// tests too: a member renamed on either side fails there.
import type { Enregistrement } from '../core/definition';

export type Objet = Record<string, unknown>;

/** What a member holds; a trailing "?" makes it optional. */
interface Sortes {
  texte: string;
  booleen: boolean;
  /** A non-negative integer. */
  entier: number;
  objet: Objet;
  liste: unknown[];
  json: unknown;
  vrai: true;
  faux: false;
  operation: 'upsert' | 'delete';
}
type Sorte = keyof Sortes;
type Description = Readonly<Record<string, Sorte | `${Sorte}?`>>;

type Requis<D extends Description> = { -readonly [K in keyof D as D[K] extends Sorte ? K : never]: Sortes[D[K] & Sorte] };
type Optionnels<D extends Description> = {
  -readonly [K in keyof D as D[K] extends `${Sorte}?` ? K : never]?: D[K] extends `${infer S}?` ? Sortes[S & Sorte] : never;
};
type TypeDe<D extends Description> = Requis<D> & Optionnels<D>;

const OPERATION = { op_uuid: 'texte', type: 'operation', table: 'texte', record: 'objet?', id: 'texte?' } as const;

export const DESCRIPTIONS = {
  /** The join's answer (sealed for the device). */
  reponse_rejoindre: {
    ok: 'vrai', identifiant: 'texte', nom_complet: 'texte?', role: 'texte?', premier_acces: 'booleen?', a_mot_de_passe: 'booleen?',
  },
  /** The login challenge, with the account's salt and first-access state (sealed for the device). */
  reponse_defi: {
    ok: 'vrai', defi: 'texte', sel_hex: 'texte', identifiant: 'texte?', nom_complet: 'texte?', a_mot_de_passe: 'booleen?', premier_acces: 'booleen?',
  },
  /** The login, sealed with the challenge's key: a proof, never the digests; a first access's new ones. */
  demande_connexion: {
    identifiant: 'texte', preuve: 'texte', code_invite: 'texte', nouveau_sel_hex: 'texte', nouveau_pin_hash_hex: 'texte',
    nouveau_mdp_hash_hex: 'texte', device_label: 'texte',
  },
  reponse_connexion: { ok: 'vrai', token: 'texte', compte: 'objet', canal: 'texte?', structure: 'json?', revision: 'entier?' },
  /** The first line inside a session's sealed request. */
  tete_requete: { methode: 'texte', chemin: 'texte', jeton: 'texte', si_aucun: 'texte' },
  /** The first line inside a sealed answer. */
  tete_reponse: { statut: 'entier', etag: 'texte?' },
  /** GET /api/wifi/snapshot; with `depuis`, `tables` and `supprimes` hold only what changed since. */
  reponse_snapshot: {
    ok: 'vrai', revision: 'entier?', structure: 'json?', compte: 'objet?', tombstones: 'liste?', tables: 'objet?', depuis: 'entier?', supprimes: 'objet?',
  },
  /** POST /api/wifi/mutate. */
  demande_mutation: { ...OPERATION, base_version: 'entier?', force: 'booleen?' },
  reponse_mutation: { ok: 'vrai', record: 'objet?', revision: 'entier?', idempotent: 'booleen?' },
  /** A 409: the stored record the change was not made over. */
  conflit: { ok: 'faux', conflit: 'vrai', current: 'objet', code: 'texte?', erreur: 'texte?', revision: 'entier?' },
  /** POST /api/wifi/logout's answer. */
  reponse_deconnexion: { ok: 'vrai' },
  /** Any refusal of the API. */
  refus: { ok: 'faux', code: 'texte?', erreur: 'texte' },
  /** A change the phone could not send, kept in its local storage. */
  operation_en_attente: { ...OPERATION, base_version: 'entier?', cree_le: 'texte?' },
  /** A collaborator's accepted change, as the owner's window pulls it. */
  mutation_tiree: { ...OPERATION, utilisateur: 'texte?' },
  /** The answer of the pull command. */
  modifications_tirees: { mutations: 'liste', comptes_maj: 'json?', invitations_maj: 'json?', sessions: 'liste?', revision: 'entier?' },
} as const satisfies Record<string, Description>;

export type SorteMessage = keyof typeof DESCRIPTIONS;
export type Message<S extends SorteMessage> = TypeDe<(typeof DESCRIPTIONS)[S]>;

export type ReponseRejoindre = Message<'reponse_rejoindre'>;
export type ReponseDefi = Message<'reponse_defi'>;
export type DemandeConnexion = Message<'demande_connexion'>;
export type ReponseConnexion = Message<'reponse_connexion'>;
export type TeteRequete = Message<'tete_requete'>;
export type TeteReponse = Message<'tete_reponse'>;
export type ReponseSnapshot = Message<'reponse_snapshot'>;
export type DemandeMutation = Message<'demande_mutation'>;
export type ReponseMutation = Message<'reponse_mutation'>;
export type Conflit = Message<'conflit'>;
export type Refus = Message<'refus'>;
export type OperationEnAttente = Message<'operation_en_attente'>;
export type MutationTiree = Message<'mutation_tiree'>;
export type ModificationsTirees = Message<'modifications_tirees'>;

/** A change as a module screen hands it over. */
export type Mutation =
  | { type: 'upsert'; table: string; record: Objet; base_version?: number }
  | { type: 'delete'; table: string; id: string };

/** What a change submission answers the screen. */
export interface ReponseSoumission {
  ok: boolean;
  horsLigne?: boolean;
  conflit?: boolean;
  record?: Enregistrement;
  message?: string;
}

/** The refusals of a change whose members do not make one, in the server's words. */
export const REFUS_CHANGEMENT = {
  incomplet: 'Paramètres de mutation incomplets (table/op_uuid).',
  operationTropLongue: "Identifiant d'opération trop long (64 caractères au plus).",
  enregistrementManquant: 'Enregistrement manquant.',
  identifiantManquant: "Identifiant d'enregistrement manquant.",
  suppressionSansIdentifiant: 'Identifiant à supprimer manquant.',
  typeInconnu: 'Type de mutation inconnu.',
  illisible: 'Message illisible.',
} as const;

export const OP_UUID_MAX = 64;

export type Lecture<T> = { ok: true; message: T } | { ok: false; erreur: string };

function estObjet(valeur: unknown): valeur is Objet {
  return Boolean(valeur) && typeof valeur === 'object' && !Array.isArray(valeur);
}

/** A record as the server stores them: an object with its text id (the server sets the rest). */
export function estFiche(valeur: unknown): valeur is Enregistrement {
  return estObjet(valeur) && typeof valeur['id'] === 'string';
}

/** The records of a received list; anything else in it is left out. */
export function lireFiches(valeur: unknown): Enregistrement[] {
  return Array.isArray(valeur) ? valeur.filter(estFiche) : [];
}

function convient(sorte: Sorte, valeur: unknown): boolean {
  switch (sorte) {
    case 'texte':
      return typeof valeur === 'string';
    case 'booleen':
      return typeof valeur === 'boolean';
    case 'entier':
      return Number.isSafeInteger(valeur) && (valeur as number) >= 0;
    case 'objet':
      return estObjet(valeur);
    case 'liste':
      return Array.isArray(valeur);
    case 'json':
      return valeur !== undefined;
    case 'vrai':
      return valeur === true;
    case 'faux':
      return valeur === false;
    case 'operation':
      return valeur === 'upsert' || valeur === 'delete';
  }
}

/**
 * The faults of a change's members, checked in the server's order: the first one's sentence, or
 * null. Shared by the change sent, the one queued and the one pulled.
 */
function fauteDuChangement(m: Objet): string | null {
  const op = m['op_uuid'];
  if (typeof m['table'] !== 'string' || m['table'] === '' || typeof op !== 'string' || op === '') return REFUS_CHANGEMENT.incomplet;
  if ([...op].length > OP_UUID_MAX) return REFUS_CHANGEMENT.operationTropLongue;
  if (m['type'] === 'upsert') {
    const record = m['record'];
    if (!estObjet(record)) return REFUS_CHANGEMENT.enregistrementManquant;
    return typeof record['id'] === 'string' && record['id'] !== '' ? null : REFUS_CHANGEMENT.identifiantManquant;
  }
  if (m['type'] === 'delete') return typeof m['id'] === 'string' && m['id'] !== '' ? null : REFUS_CHANGEMENT.suppressionSansIdentifiant;
  return REFUS_CHANGEMENT.typeInconnu;
}

const VERIFICATIONS: Partial<Record<SorteMessage, (m: Objet) => string | null>> = {
  demande_mutation: fauteDuChangement,
  operation_en_attente: fauteDuChangement,
  mutation_tiree: fauteDuChangement,
};

/** The server's own sentence in a refusal body, else `defaut`. */
export function erreurDe(valeur: unknown, defaut: string): string {
  const erreur = estObjet(valeur) ? valeur['erreur'] : undefined;
  return typeof erreur === 'string' && erreur !== '' ? erreur : defaut;
}

/**
 * `valeur` as a message of sorte `sorte`: its described members only, an optional one of the
 * wrong kind left out. Refused, with the server's own sentence if it sent one, else `defaut`,
 * when a required member is missing or of another kind, or when the members do not make a change.
 */
export function lireMessage<S extends SorteMessage>(sorte: S, valeur: unknown, defaut: string = REFUS_CHANGEMENT.illisible): Lecture<Message<S>> {
  if (!estObjet(valeur)) return { ok: false, erreur: defaut };
  const faute = VERIFICATIONS[sorte]?.(valeur);
  if (faute) return { ok: false, erreur: faute };
  const message: Objet = {};
  for (const [membre, attendu] of Object.entries(DESCRIPTIONS[sorte] as Description)) {
    const optionnel = attendu.endsWith('?');
    const present = valeur[membre];
    if (convient((optionnel ? attendu.slice(0, -1) : attendu) as Sorte, present)) message[membre] = present;
    else if (!optionnel) return { ok: false, erreur: erreurDe(valeur, defaut) };
  }
  return { ok: true, message: message as Message<S> };
}

/** The messages of a list that read as sorte `sorte`; the others are dropped. */
export function lireListe<S extends SorteMessage>(sorte: S, valeur: unknown): Message<S>[] {
  if (!Array.isArray(valeur)) return [];
  return valeur.flatMap((element) => {
    const lu = lireMessage(sorte, element);
    return lu.ok ? [lu.message] : [];
  });
}

/** What a phone sends for a queued operation: its members without the queue's own date. */
export function demandeMutation(operation: OperationEnAttente, force: boolean): DemandeMutation {
  const { cree_le: _date, ...demande } = operation;
  return { ...demande, force };
}

/** A module screen's change as the operation a phone sends and, offline, keeps. */
export function operationDe(mutation: Mutation, opUuid: string, creeLe: string): OperationEnAttente {
  if (mutation.type === 'delete') return { op_uuid: opUuid, type: 'delete', table: mutation.table, id: mutation.id, cree_le: creeLe };
  const operation: OperationEnAttente = { op_uuid: opUuid, type: 'upsert', table: mutation.table, record: mutation.record, cree_le: creeLe };
  if (mutation.base_version !== undefined) operation.base_version = mutation.base_version;
  return operation;
}

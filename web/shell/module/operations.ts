// Saving and deleting from a module screen. On the principal device (and in training mode on any
// device) the local database does the work; a secondary device sends each change to the
// principal device as a mutation and reports what came back.
import { nouvelUuid } from '../../core/crypto';
import type { DefinitionModule, Enregistrement } from '../../core/definition';
import { enregistrer, supprimer } from '../../core/enregistrements';
import { MESSAGES_ENVOI } from '../../core/messages-envoi';
import { recalculer } from '../../core/modele';
import { SuppressionRefusee } from '../../core/references';
import type { Mutation, ReponseSoumission } from '../../lan/messages';
import type { Valeurs } from './fiche';

/** The secondary device's change submission (its offline queue and conflict list live behind it). */
export type SoumettreMutation = (mutation: Mutation) => Promise<ReponseSoumission>;

export type { Mutation, ReponseSoumission };

export const MESSAGES = {
  refusCreation: "Rôle Lecteur : la création d'enregistrements n'est pas autorisée.",
  refusModification: 'Rôle Lecteur : la modification n\'est pas autorisée.',
  refusEnregistrement: 'Rôle Lecteur : enregistrement refusé (lecture seule).',
  refusSuppression: "Votre rôle ne permet pas la suppression d'enregistrements.",
  ...MESSAGES_ENVOI,
} as const;

export function messageSupprimes(nombre: number): string {
  return `${nombre} élément(s) supprimé(s) définitivement.`;
}

/** Where a screen's changes go. */
export interface Contexte {
  definition: DefinitionModule;
  utilisateur: string;
  formation: boolean;
  /** Present on a secondary device: its changes go to the principal device. */
  soumettre?: SoumettreMutation | null;
}

export type ResultatEnregistrement =
  | { ok: true; message: string; enregistrement: Enregistrement }
  | { ok: false; message: string; conflit?: boolean };

function parLeReseau(contexte: Contexte): SoumettreMutation | null {
  return !contexte.formation && contexte.soumettre ? contexte.soumettre : null;
}

/**
 * Saves validated form values. `edite` is the record the form was opened on (none for a new
 * record) and `versionBase` the version it had then.
 */
export async function enregistrerFiche(
  contexte: Contexte,
  valeurs: Valeurs,
  edite: Enregistrement | null,
  versionBase: number,
): Promise<ResultatEnregistrement> {
  const { definition } = contexte;
  const fiche: Valeurs = { ...recalculer(definition, valeurs), est_exemple: false };
  if (edite) fiche['id'] = edite.id;
  else delete fiche['id'];
  const succes = edite ? MESSAGES.modifie : MESSAGES.cree;
  const soumettre = parLeReseau(contexte);
  if (!soumettre) {
    try {
      const stocke = await enregistrer(definition.table, fiche, contexte.utilisateur, { formation: contexte.formation, exemple: false });
      return { ok: true, message: succes, enregistrement: stocke };
    } catch (erreur) {
      return { ok: false, message: messageEchec(erreur, MESSAGES.nonApplique) };
    }
  }
  // The principal device's server sets the version, the dates and the training flag of what it
  // stores; the change carries its own operation id so that a replay from the offline queue is
  // recognised there.
  const envoye = { ...fiche, id: edite ? edite.id : nouvelUuid(), op_uuid: nouvelUuid(), est_exemple: false };
  const mutation: Mutation = edite
    ? { type: 'upsert', table: definition.table, record: envoye, base_version: versionBase }
    : { type: 'upsert', table: definition.table, record: envoye };
  let reponse: ReponseSoumission;
  try {
    reponse = await soumettre(mutation);
  } catch (erreur) {
    return { ok: false, message: messageEchec(erreur, MESSAGES.nonApplique) };
  }
  if (reponse.conflit) return { ok: false, conflit: true, message: reponse.message || MESSAGES.conflit };
  if (reponse.horsLigne) return { ok: true, message: reponse.message || MESSAGES.horsLigne, enregistrement: reponse.record ?? commeStocke(envoye, edite, versionBase) };
  if (reponse.ok) return { ok: true, message: reponse.message || succes, enregistrement: reponse.record ?? commeStocke(envoye, edite, versionBase) };
  return { ok: false, message: reponse.message || MESSAGES.refuseMaitre };
}

/**
 * The change as the server will store it, for the screen while no stored record has come back
 * (offline, or an answer without it): only shown, never sent.
 */
function commeStocke(envoye: Valeurs & Pick<Enregistrement, 'id' | 'op_uuid' | 'est_exemple'>, edite: Enregistrement | null, versionBase: number): Enregistrement {
  const maintenant = new Date().toISOString();
  return {
    ...envoye,
    version_enregistrement: edite ? versionBase + 1 : 1,
    cree_le: typeof edite?.cree_le === 'string' && edite.cree_le !== '' ? edite.cree_le : maintenant,
    modifie_le: maintenant,
    est_formation: false,
  };
}

export interface ResultatSuppression {
  ok: boolean;
  message: string;
  /** The ids actually deleted (or queued), also when a later one was refused. */
  supprimes: string[];
}

export async function supprimerFiches(contexte: Contexte, ids: readonly string[]): Promise<ResultatSuppression> {
  const soumettre = parLeReseau(contexte);
  if (!soumettre) {
    try {
      await supprimer(contexte.definition.table, ids, contexte.utilisateur, contexte.formation);
      return { ok: true, message: messageSupprimes(ids.length), supprimes: [...ids] };
    } catch (erreur) {
      return { ok: false, message: messageEchec(erreur, MESSAGES.suppressionNonAppliquee), supprimes: [] };
    }
  }
  const supprimes: string[] = [];
  for (const id of ids) {
    let reponse: ReponseSoumission;
    try {
      reponse = await soumettre({ type: 'delete', table: contexte.definition.table, id });
    } catch (erreur) {
      return { ok: false, message: messageEchec(erreur, MESSAGES.suppressionRefusee), supprimes };
    }
    if (!(reponse.ok || reponse.horsLigne) || reponse.conflit) {
      return { ok: false, message: reponse.message || MESSAGES.suppressionRefusee, supprimes };
    }
    supprimes.push(id);
  }
  return { ok: true, message: messageSupprimes(ids.length), supprimes };
}

/**
 * A failed storage write or submission: the database's own texts are not French, so the user
 * gets the screen's sentence, unless the refusal is one of ours and says why (a record an active
 * lease refers to); the form and the list stay as they were.
 */
function messageEchec(erreur: unknown, defaut: string): string {
  return erreur instanceof SuppressionRefusee ? erreur.message : defaut;
}

// Saving leases and payments from the rent screens. On the owner's computer (and in training mode
// on any device) the local database does the work through the record lifecycle; a collaborator's
// device sends each change to the owner's computer as a mutation and reports what came back, with
// the module screens' sentences. Every write is checked first (`validerBail`,
// `validerEncaissement`): a fault gives French messages and nothing is written.
//
// Who may do what: leases, validation and cancellation need `peutGererLoyers`; recording a payment
// needs `peutEncaisser`. A payment recorded by a person who manages rents on the owner's computer
// is "Validé" at once; one recorded by a collector, or on any collaborator's device, waits
// "À vérifier" until someone at the office checks it, and one that repeats an operator's reference
// is "Doublon probable". A validated payment is never edited: it is cancelled with a reason (the
// journal entry keeps its amount, mode, reference and the reason) and entered again.
import { nouvelUuid } from '../../core/crypto';
import type { Enregistrement } from '../../core/definition';
import { enregistrer, supprimer } from '../../core/enregistrements';
import { MAGASIN_BAUX, MAGASIN_ENCAISSEMENTS } from '../../core/magasins';
import { MESSAGES_ENVOI } from '../../core/messages-envoi';
import type { Permissions } from '../../security/roles';
import type { Bail, Encaissement, EtatEncaissement } from '../bail-encaissement';
import { etatALaSaisie } from '../doublons';
import { validerBail, validerEncaissement } from '../validation';
import type { ResultatContenu } from '../documents/contenu';
import { marquerDocumentsAAnnuler, validerAvecRecu } from '../documents/registre';
import type { FicheBail, FicheEncaissement } from './donnees';
import type { MutationLoyers, ReponseMutationLoyers, SoumettreLoyers } from './proprietes-loyers';

export const MESSAGES_LOYERS = Object.freeze({
  ...MESSAGES_ENVOI,
  bailEnregistre: 'Bail enregistré.',
  encaissementEnregistre: 'Encaissement enregistré.',
  encaissementAVerifier: 'Encaissement enregistré : il sera vérifié au bureau avant de compter (À vérifier).',
  encaissementDoublon: "Encaissement enregistré comme « Doublon probable » : cette référence d'opérateur est déjà saisie.",
  valide: 'Encaissement validé.',
  annule: 'Encaissement annulé.',
  supprime: 'Encaissement supprimé.',
  refusBail: 'Votre rôle ne permet pas de créer ou de modifier un bail.',
  refusEncaissement: "Votre rôle ne permet pas d'enregistrer un encaissement.",
  refusGestion: "Votre rôle ne permet pas de valider, d'annuler ou de supprimer cet encaissement.",
  valideNonModifiable: 'Un encaissement validé ne se modifie pas : annulez-le avec un motif puis saisissez-le à nouveau.',
  annuleNonModifiable: 'Un encaissement annulé ne se modifie plus.',
  dejaValide: 'Cet encaissement est déjà validé.',
  dejaAnnule: 'Cet encaissement est déjà annulé.',
  suppressionValide: 'Seul un encaissement à vérifier se supprime : un encaissement validé s’annule avec un motif.',
  motifObligatoire: "Le motif d'annulation est obligatoire.",
});

/** Where the rent screens' changes go, and who makes them. */
export interface ContexteEcriture {
  utilisateur: string;
  permissions: Pick<Permissions, 'peutEncaisser' | 'peutGererLoyers'>;
  formation: boolean;
  /** On a collaborator's device: where changes go (the owner's computer). */
  soumettre: SoumettreLoyers | null;
}

export type ResultatEcriture = { ok: true; message: string; fiche: Enregistrement } | { ok: false; messages: string[]; conflit?: boolean };

const refus = (message: string): ResultatEcriture => ({ ok: false, messages: [message] });

/** The network path, unless training mode keeps everything on this device. */
function parLeReseau(c: ContexteEcriture): SoumettreLoyers | null {
  return !c.formation && c.soumettre ? c.soumettre : null;
}

/** A text field as stored: trimmed, and left out when empty. */
function sansVides<T extends Record<string, unknown>>(valeurs: T): T {
  const resultat: Record<string, unknown> = {};
  for (const [cle, v] of Object.entries(valeurs)) {
    const t = typeof v === 'string' ? v.trim() : v;
    if (t !== '' && t !== undefined && t !== null) resultat[cle] = t;
  }
  return resultat as T;
}

/**
 * Writes one record: locally with the product's flags (an example edited becomes an ordinary
 * record), or sent to the owner's computer with its own operation id so that a replay from the
 * offline queue is recognised there.
 */
async function ecrire(
  c: ContexteEcriture,
  table: string,
  fiche: Record<string, unknown>,
  edite: Enregistrement | null,
  succes: string,
  detailsJournal?: string,
): Promise<ResultatEcriture> {
  const soumettre = parLeReseau(c);
  if (!soumettre) {
    try {
      const options = detailsJournal ? { formation: c.formation, exemple: false, detailsJournal } : { formation: c.formation, exemple: false };
      const stocke = await enregistrer(table, { ...fiche, ...(edite ? { id: edite.id } : {}) }, c.utilisateur, options);
      return { ok: true, message: succes, fiche: stocke };
    } catch {
      return refus(MESSAGES_LOYERS.nonApplique);
    }
  }
  const envoye = { ...fiche, id: edite ? edite.id : nouvelUuid(), op_uuid: nouvelUuid(), est_exemple: false } as Enregistrement;
  const mutation: MutationLoyers = edite
    ? { type: 'upsert', table, record: envoye, base_version: Number(edite.version_enregistrement) || 0 }
    : { type: 'upsert', table, record: envoye };
  let reponse: ReponseMutationLoyers;
  try {
    reponse = await soumettre(mutation);
  } catch {
    return refus(MESSAGES_LOYERS.nonApplique);
  }
  if (reponse.conflit) return { ok: false, conflit: true, messages: [reponse.message || MESSAGES_LOYERS.conflit] };
  if (reponse.horsLigne) return { ok: true, message: reponse.message || MESSAGES_LOYERS.horsLigne, fiche: reponse.record ?? commeStocke(envoye, edite) };
  if (reponse.ok) return { ok: true, message: reponse.message || succes, fiche: reponse.record ?? commeStocke(envoye, edite) };
  return refus(reponse.message || MESSAGES_LOYERS.refuseMaitre);
}

/** The change as the owner's computer will store it, shown while no stored record has come back. */
function commeStocke(envoye: Enregistrement, edite: Enregistrement | null): Enregistrement {
  const maintenant = new Date().toISOString();
  return {
    ...envoye,
    version_enregistrement: (Number(edite?.version_enregistrement) || 0) + 1,
    cree_le: typeof edite?.cree_le === 'string' && edite.cree_le !== '' ? edite.cree_le : maintenant,
    modifie_le: maintenant,
    est_formation: false,
  };
}

/** The lease's own fields, without the record's metadata. */
export type SaisieBail = Omit<Bail, 'id'>;

/** Saves a new lease (`edite` null) or changes one. */
export async function enregistrerBail(c: ContexteEcriture, saisie: SaisieBail, edite: FicheBail | null): Promise<ResultatEcriture> {
  if (!c.permissions.peutGererLoyers) return refus(MESSAGES_LOYERS.refusBail);
  const fiche = sansVides(saisie as unknown as Record<string, unknown>);
  fiche['revisions'] = saisie.revisions.map((r) => ({ date_effet: r.date_effet.trim(), loyer: r.loyer }));
  const erreurs = validerBail(fiche);
  if (erreurs.length > 0) return { ok: false, messages: erreurs };
  // Fields emptied in the form (an end date taken away) must not survive from the stored record.
  for (const cle of ['dossier', 'date_fin', 'date_sortie', 'notes'] as const) if (!(cle in fiche)) fiche[cle] = '';
  return ecrire(c, MAGASIN_BAUX, fiche, edite, MESSAGES_LOYERS.bailEnregistre);
}

/** A payment's own fields as typed; its state, collector and cancellation are set here. */
export type SaisieEncaissement = Omit<Encaissement, 'id' | 'etat' | 'encaisse_par' | 'motif_annulation' | 'cree_le'>;

/** Whether a stored payment may still be edited or deleted. */
export function encaissementModifiable(e: Pick<Encaissement, 'etat'>): boolean {
  return e.etat === 'À vérifier' || e.etat === 'Doublon probable';
}

/**
 * Whether this account may edit or delete a payment waiting to be checked: a person who manages
 * rents any of them, a collector the ones they recorded.
 */
export function peutRetoucher(c: Pick<ContexteEcriture, 'permissions' | 'utilisateur'>, e: Pick<Encaissement, 'etat' | 'encaisse_par'>): boolean {
  if (!encaissementModifiable(e)) return false;
  if (c.permissions.peutGererLoyers) return true;
  return c.permissions.peutEncaisser && (e.encaisse_par ?? '') === c.utilisateur;
}

/** The state asked for at entry: "Validé" only for a person who manages rents, on the owner's computer. */
export function etatDemande(c: ContexteEcriture): EtatEncaissement {
  return c.permissions.peutGererLoyers && parLeReseau(c) === null ? 'Validé' : 'À vérifier';
}

function messageDeSaisie(etat: EtatEncaissement): string {
  if (etat === 'Doublon probable') return MESSAGES_LOYERS.encaissementDoublon;
  return etat === 'Validé' ? MESSAGES_LOYERS.encaissementEnregistre : MESSAGES_LOYERS.encaissementAVerifier;
}

/**
 * Saves a new payment (`edite` null) or edits one still waiting to be checked. `existants` are the
 * payments held (for probable duplicates), `bailExiste` tells whether a lease id is held.
 */
export async function enregistrerEncaissement(
  c: ContexteEcriture,
  saisie: SaisieEncaissement,
  edite: FicheEncaissement | null,
  existants: readonly Encaissement[],
  bailExiste: (id: string) => boolean,
): Promise<ResultatEcriture> {
  if (!c.permissions.peutEncaisser) return refus(MESSAGES_LOYERS.refusEncaissement);
  if (edite?.etat === 'Validé') return refus(MESSAGES_LOYERS.valideNonModifiable);
  if (edite?.etat === 'Annulé') return refus(MESSAGES_LOYERS.annuleNonModifiable);
  if (edite && !peutRetoucher(c, edite)) return refus(MESSAGES_LOYERS.refusGestion);
  // An edit stays to be checked: validating is an act of its own.
  const demande: EtatEncaissement = edite ? 'À vérifier' : etatDemande(c);
  const fiche = sansVides({ ...saisie, encaisse_par: edite?.encaisse_par || c.utilisateur }) as Record<string, unknown>;
  const nouveau = { ...fiche, id: edite?.id ?? '', etat: demande, cree_le: edite?.cree_le ?? '' } as unknown as Encaissement;
  fiche['etat'] = etatALaSaisie(nouveau, existants);
  const erreurs = validerEncaissement(fiche, bailExiste);
  if (erreurs.length > 0) return { ok: false, messages: erreurs };
  for (const cle of ['operateur', 'reference_operateur', 'numero_payeur', 'nom_payeur'] as const) if (!(cle in fiche)) fiche[cle] = '';
  return ecrire(c, MAGASIN_ENCAISSEMENTS, fiche, edite, messageDeSaisie(fiche['etat'] as EtatEncaissement));
}

/**
 * "Valider": a payment waiting to be checked (or flagged as a probable duplicate) now counts. On
 * the owner's computer, out of training mode, `recu` gives the receipt's content for the validated
 * payment and the receipt is numbered in the same transaction as the validation.
 */
export async function validerEncaissementSaisi(c: ContexteEcriture, e: FicheEncaissement, recu?: (valide: Encaissement) => ResultatContenu): Promise<ResultatEcriture> {
  if (!c.permissions.peutGererLoyers) return refus(MESSAGES_LOYERS.refusGestion);
  if (e.etat === 'Validé') return refus(MESSAGES_LOYERS.dejaValide);
  if (e.etat === 'Annulé') return refus(MESSAGES_LOYERS.dejaAnnule);
  const valide = { ...sansMeta(e), etat: 'Validé' as const };
  if (!recu || parLeReseau(c) || c.formation) return ecrire(c, MAGASIN_ENCAISSEMENTS, valide, e, MESSAGES_LOYERS.valide);
  const contenu = recu({ ...e, etat: 'Validé' });
  try {
    const r = await validerAvecRecu({ ...valide, id: e.id }, contenu.ok ? contenu.demande : null, c.utilisateur);
    const message = r.document ? `${MESSAGES_LOYERS.valide} Reçu n° ${r.document.numero} émis.` : MESSAGES_LOYERS.valide;
    return { ok: true, message, fiche: r.encaissement };
  } catch {
    return refus(MESSAGES_LOYERS.nonApplique);
  }
}

/** A reason as one line, so that the journal entry reads on one line too. */
function uneLigne(texte: string): string {
  return texte.replace(/\s+/g, ' ').trim();
}

/** What the journal entry of a cancellation says it is; the payment's amount, mode, reference and reason follow it. */
export const DETAILS_ANNULATION = 'annulation encaissement';

/** "Annuler": a payment counts no more; the reason is required and kept. */
export async function annulerEncaissement(c: ContexteEcriture, e: FicheEncaissement, motif: string): Promise<ResultatEcriture> {
  if (!c.permissions.peutGererLoyers) return refus(MESSAGES_LOYERS.refusGestion);
  if (e.etat === 'Annulé') return refus(MESSAGES_LOYERS.dejaAnnule);
  const raison = uneLigne(motif);
  if (raison === '') return refus(MESSAGES_LOYERS.motifObligatoire);
  const resultat = await ecrire(c, MAGASIN_ENCAISSEMENTS, { ...sansMeta(e), etat: 'Annulé', motif_annulation: raison }, e, MESSAGES_LOYERS.annule, DETAILS_ANNULATION);
  // On the owner's computer the documents issued on this payment become "À annuler" at once; a
  // collaborator's cancellation reaches them when the owner's computer pulls it.
  if (resultat.ok && !parLeReseau(c) && !c.formation) await marquerDocumentsAAnnuler([e.id], c.utilisateur);
  return resultat;
}

/** Deletes a payment still waiting to be checked (a mistake, a duplicate entered twice). */
export async function supprimerEncaissement(c: ContexteEcriture, e: FicheEncaissement): Promise<ResultatEcriture> {
  if (!encaissementModifiable(e)) return refus(MESSAGES_LOYERS.suppressionValide);
  if (!peutRetoucher(c, e)) return refus(MESSAGES_LOYERS.refusGestion);
  const soumettre = parLeReseau(c);
  if (!soumettre) {
    try {
      await supprimer(MAGASIN_ENCAISSEMENTS, [e.id], c.utilisateur, c.formation);
      return { ok: true, message: MESSAGES_LOYERS.supprime, fiche: e };
    } catch {
      return refus(MESSAGES_LOYERS.suppressionNonAppliquee);
    }
  }
  let reponse: ReponseMutationLoyers;
  try {
    reponse = await soumettre({ type: 'delete', table: MAGASIN_ENCAISSEMENTS, id: e.id });
  } catch {
    return refus(MESSAGES_LOYERS.suppressionRefusee);
  }
  if ((reponse.ok || reponse.horsLigne) && !reponse.conflit) return { ok: true, message: reponse.horsLigne ? reponse.message || MESSAGES_LOYERS.horsLigne : MESSAGES_LOYERS.supprime, fiche: e };
  return refus(reponse.message || MESSAGES_LOYERS.suppressionRefusee);
}

/** A stored record without the lifecycle's own fields, which the save sets again. */
function sansMeta(e: Enregistrement): Record<string, unknown> {
  const { id: _id, op_uuid: _op, version_enregistrement: _v, cree_le: _c, modifie_le: _m, est_exemple: _x, est_formation: _f, ...reste } = e as Record<string, unknown>;
  return reste;
}

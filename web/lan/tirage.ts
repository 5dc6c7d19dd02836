// What a pull of the LAN server brings, applied to the local database: the collaborators'
// accepted changes, their first-access credentials and the invitations they used.
//
// The server forgets the changes it hands over, so they are written to `meta` before any is
// applied and cleared once all are: a cycle that fails half-way, or a window closed meanwhile,
// leaves them for the next cycle. Replays are harmless, since a save carrying the operation id
// already stored changes nothing.
import { dansTransaction, requete } from '../core/base';
import { enregistrer, supprimer, SuppressionInterdite } from '../core/enregistrements';
import { ficheDansLesLimites } from '../core/limites';
import { journaliser } from '../core/journal';
import { lireEnregistrements } from '../core/lecture';
import { lireTombstones } from '../core/tombstones';
import { CLES_META, MAGASIN_BAUX, MAGASIN_ENCAISSEMENTS, MAGASIN_META, MAGASINS_PARTAGE } from '../core/magasins';
import { SuppressionRefusee } from '../core/references';
import type { Encaissement } from '../loyers/bail-encaissement';
import { etatALaSaisie } from '../loyers/doublons';
import { etatImpose, refusLoyers, soumisAuxDroitsLoyers, type DroitsLoyers } from '../loyers/droits';
import { controlerArrivees, magasinsControles } from '../loyers/validation';
import { marquerDocumentsAAnnuler } from '../loyers/documents/registre';
import { lireComptes, MAGASIN_COMPTES } from '../security/comptes';
import { ecrireInvitationsDansTransaction, lireInvitationsDansTransaction, statutsDuServeur } from '../security/invitations';
import { permissionsDuRole, trouverCompte, type Compte } from '../security/roles';
import { lireListe, type MutationTiree } from './messages';
import { publierEntierEnsuite } from './publieur';

export const CLE_TIREES = CLES_META.tireesWifi;
const UTILISATEUR_DEFAUT = 'collab_wifi';
let videConnue = false;

/** Forgets what this page knows of the stored list (a new database, a test case). */
export function oublierTireesConnues(): void {
  videConnue = false;
}

export async function lireTireesEnAttente(): Promise<MutationTiree[]> {
  const entree = (await dansTransaction(MAGASIN_META, 'readonly', (tx) => requete(tx.objectStore(MAGASIN_META).get(CLE_TIREES)))) as { valeur?: unknown } | undefined;
  return lireListe('mutation_tiree', entree?.valeur);
}

async function ecrireTirees(liste: readonly MutationTiree[]): Promise<void> {
  await dansTransaction(MAGASIN_META, 'readwrite', async (tx) => {
    const meta = tx.objectStore(MAGASIN_META);
    if (liste.length > 0) await requete(meta.put({ cle: CLE_TIREES, valeur: liste }));
    else await requete(meta.delete(CLE_TIREES));
  });
}

function texte(valeur: unknown): string {
  return typeof valeur === 'string' ? valeur : '';
}

/** The longest fault text kept in the journal entry of a refused change. */
const DETAILS_REFUS_MAX = 500;

/**
 * The faults of a record the rent cycle's rules refuse (a lease or payment a phone sent with
 * values the server does not check), an empty list for any other store.
 */
async function fautesDeLaFiche(table: string, record: Record<string, unknown>): Promise<string[]> {
  if (!magasinsControles([table])) return [];
  // A deleted lease's payments stay (the money was received): a change to one still comes in.
  const baux = new Set((await lireEnregistrements(MAGASIN_BAUX)).map((b) => b.id));
  for (const m of await lireTombstones()) if (m.table === MAGASIN_BAUX) baux.add(String(m.id));
  return controlerArrivees(new Map([[table, [record]]]), (id) => baux.has(id));
}

/**
 * What the author of a pulled change may do in the rent stores, by the role this computer's
 * accounts give them: an author without a known account is taken for an Opérateur at most.
 */
function droitsDeLAuteur(comptes: readonly Compte[], utilisateur: string): DroitsLoyers {
  return permissionsDuRole(trouverCompte(comptes, utilisateur)?.role ?? 'operateur');
}

/**
 * The faults of a change to a lease or payment: the rent rules' refusal by the author's role
 * (the server's own, applied again here), then the values the rent rules refuse. Returns the
 * record to write, its state as the author may set it.
 */
async function examinerFiche(table: string, fiche: Record<string, unknown>, droits: DroitsLoyers): Promise<{ fautes: string[]; aEcrire: Record<string, unknown> }> {
  if (!soumisAuxDroitsLoyers(table)) return { fautes: [], aEcrire: fiche };
  const stocke = (await lireEnregistrements(table)).find((e) => e.id === texte(fiche['id']));
  const refus = refusLoyers(table, droits, 'upsert', stocke, fiche);
  if (refus) return { fautes: [refus.message], aEcrire: fiche };
  let aEcrire = etatImpose(table, droits, fiche);
  // The server does not look for duplicates: a new payment repeating an operator's reference
  // already held here is recorded "Doublon probable", whatever state it came with.
  if (table === MAGASIN_ENCAISSEMENTS && !stocke) {
    const existants = (await lireEnregistrements(MAGASIN_ENCAISSEMENTS)) as unknown as readonly Encaissement[];
    aEcrire = { ...aEcrire, etat: etatALaSaisie(aEcrire as unknown as Encaissement, existants) };
  }
  return { fautes: await fautesDeLaFiche(table, aEcrire), aEcrire };
}

/**
 * Applies the changes left by an earlier cycle and the new ones, in order, and returns how many
 * changed something. Only the stores of the LAN copy are written: the server refuses others, and
 * this side checks again. A change without its table, id or record, or with a record beyond the bounds of a record, is skipped; a lease or
 * payment the rules refuse is not written, a `REFUS_MODIFICATION_WIFI` journal entry names the
 * record, its author and the faults, and the next publication is whole, so that the server and
 * the phones drop the copy the server took.
 */
export async function appliquerTirees(recues: readonly unknown[]): Promise<number> {
  const nouvelles = lireListe('mutation_tiree', recues);
  // An idle cycle reads nothing once this page knows the list to be empty.
  if (nouvelles.length === 0 && videConnue) return 0;
  const restantes = await lireTireesEnAttente();
  const liste = [...restantes, ...nouvelles];
  if (liste.length === 0) {
    videConnue = true;
    return 0;
  }
  videConnue = false;
  if (nouvelles.length > 0) await ecrireTirees(liste);
  let appliquees = 0;
  let comptes: readonly Compte[] | null = null;
  for (const m of liste) {
    const table = m.table;
    if (!MAGASINS_PARTAGE.includes(table)) continue;
    const utilisateur = m.utilisateur || UTILISATEUR_DEFAUT;
    const fiche = m.record;
    // A pulled change's reader already let only whole changes through (an upsert's record with its id, a delete's id).
    if (m.type === 'upsert' && fiche) {
      // The server refuses such a record at intake; one it kept from before is not let in here.
      if (!ficheDansLesLimites(fiche)) continue;
      if (soumisAuxDroitsLoyers(table)) comptes ??= await lireComptes();
      const { fautes, aEcrire } = await examinerFiche(table, fiche, droitsDeLAuteur(comptes ?? [], utilisateur));
      if (fautes.length > 0) {
        await journaliser(utilisateur, 'REFUS_MODIFICATION_WIFI', `${table}:${texte(fiche['id'])}`, fautes.join(' ').slice(0, DETAILS_REFUS_MAX));
        publierEntierEnsuite();
      } else {
        // The change's example and training flags are not read: the stored record's stay.
        await enregistrer(table, aEcrire, utilisateur);
        // A payment cancelled from a phone: the documents issued on it are to be cancelled here.
        if (table === MAGASIN_ENCAISSEMENTS && aEcrire['etat'] === 'Annulé') await marquerDocumentsAAnnuler([texte(aEcrire['id'])], utilisateur);
      }
      appliquees++;
    } else if (m.type === 'delete' && m.id) {
      try {
        await supprimer(table, [m.id], utilisateur);
      } catch (erreur) {
        // A record an active lease refers to, or an issued document, stays: the refusal is journalled and the next
        // publication is whole, so that the server and the phones get the record back.
        if (!(erreur instanceof SuppressionRefusee) && !(erreur instanceof SuppressionInterdite)) throw erreur;
        await journaliser(utilisateur, 'REFUS_MODIFICATION_WIFI', `${table}:${m.id}`, erreur.message.slice(0, DETAILS_REFUS_MAX));
        publierEntierEnsuite();
      }
      appliquees++;
    }
  }
  await ecrireTirees([]);
  videConnue = true;
  return appliquees;
}

// What a collaborator's first access changes on the server, and all the principal takes from the
// server's account list: the owner's own list stays the authority on roles, names and access, so
// a list the server published before a revocation here can never undo it.
const CHAMPS_PERSONNALISES = ['sel_hex', 'pin_hash_hex', 'mot_de_passe_hash_hex'] as const;

/** Stores the first-access credentials of known accounts; returns whether any account changed. */
export async function appliquerComptesServeur(comptes: unknown): Promise<boolean> {
  if (!Array.isArray(comptes) || comptes.length === 0) return false;
  return dansTransaction(MAGASIN_COMPTES, 'readwrite', async (tx) => {
    const magasin = tx.objectStore(MAGASIN_COMPTES);
    let change = false;
    for (const recu of comptes as unknown[]) {
      if (!recu || typeof recu !== 'object') continue;
      const r = recu as Record<string, unknown>;
      if (!texte(r['id'])) continue;
      const stocke = (await requete(magasin.get(texte(r['id'])))) as Compte | undefined;
      if (!stocke) continue;
      const maj: Compte = { ...stocke };
      for (const champ of CHAMPS_PERSONNALISES) if (typeof r[champ] === 'string') maj[champ] = r[champ];
      if (typeof r['premier_acces'] === 'boolean') maj.premier_acces = r['premier_acces'];
      if (CHAMPS_PERSONNALISES.some((c) => maj[c] !== stocke[c]) || maj.premier_acces !== stocke.premier_acces) {
        await requete(magasin.put(maj));
        change = true;
      }
    }
    return change;
  });
}

/** Lays the invitation statuses the server set over the stored list. */
export async function appliquerInvitationsServeur(invitations: unknown): Promise<void> {
  if (!Array.isArray(invitations)) return;
  await dansTransaction(MAGASIN_META, 'readwrite', async (tx) => {
    const locales = await lireInvitationsDansTransaction(tx);
    const fusion = statutsDuServeur(locales, invitations);
    if (fusion.some((i, n) => i !== locales[n])) await ecrireInvitationsDansTransaction(tx, fusion);
  });
}

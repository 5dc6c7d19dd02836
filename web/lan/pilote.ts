// The principal device's side of the LAN share: the status the card shows, the toggle, the pull
// cycle every two seconds that brings the collaborators' changes home and hands the server a fresh
// snapshot, and the revocation of a device. Runs only where the native bridge exists; in a plain
// browser the commands answer their harmless defaults.
import { generationEcritures } from '../core/base';
import { journaliser } from '../core/journal';
import { messageErreur, pontNatif } from '../core/natif';
import { reconstruireLienAffiche } from '../security/invitation-affichee';
import { arreterServeur, etatServeur, revoquerSession, statutInitial, tirerModifications, type SessionLan, type StatutLan } from './commandes';
import { demarrerAvecSnapshot, oublierPublication, publier, type MesurePublication } from './publieur';
import { appliquerComptesServeur, appliquerInvitationsServeur, appliquerTirees } from './tirage';

export const PERIODE_TIRAGE_MS = 2000;
export const MESSAGE_SANS_PONT =
  "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.";
export const MESSAGE_ARRET = 'Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.';

export type EvenementPilote = 'statut' | 'donnees' | 'comptes';

let statut: StatutLan = statutInitial();
const abonnes = new Map<EvenementPilote, Set<() => void>>();
let minuterie: ReturnType<typeof setInterval> | null = null;
let cycleEnCours: Promise<void> | null = null;
let relancer = false;
// The database's write count when the server last got a snapshot: an idle cycle publishes nothing.
let generationPubliee = -1;

function annoncer(evenement: EvenementPilote): void {
  for (const abonne of abonnes.get(evenement) ?? []) abonne();
}

/** Listens to status changes, to records brought by a pull, or to accounts a pull changed. */
export function abonnerPilote(evenement: EvenementPilote, abonne: () => void): () => void {
  let liste = abonnes.get(evenement);
  if (!liste) abonnes.set(evenement, (liste = new Set()));
  liste.add(abonne);
  return () => liste.delete(abonne);
}

export function statutLan(): StatutLan {
  return statut;
}

let changementsStatut = 0;

function poserStatut(nouveau: StatutLan): void {
  statut = nouveau;
  changementsStatut++;
  if (statut.actif && pontNatif()) {
    minuterie ??= setInterval(() => void cycleTirage(), PERIODE_TIRAGE_MS);
  } else if (minuterie) {
    clearInterval(minuterie);
    minuterie = null;
  }
  annoncer('statut');
}

function partageActif(): boolean {
  return statut.actif && pontNatif() !== null;
}

let initialisation: Promise<void> | null = null;

/**
 * Once per page on the principal device, after the database is open: the share may run from
 * before a reload. The shell calls it after its first frames, the LAN share card when it shows.
 */
export function initialiserPilote(): Promise<void> {
  if (!pontNatif()) return Promise.resolve();
  const avant = changementsStatut;
  initialisation ??= etatServeur().then((s) => {
    // A toggle meanwhile knows better than this earlier answer.
    if (changementsStatut !== avant) return;
    generationPubliee = -1;
    oublierPublication();
    poserStatut(s);
  });
  return initialisation;
}

/** The toggle of the LAN share card; answers the message to show. */
export async function basculerPartage(utilisateur: string): Promise<string> {
  if (!pontNatif()) return MESSAGE_SANS_PONT;
  try {
    if (statut.actif) {
      await arreterServeur();
      oublierPublication();
      poserStatut(statutInitial());
      await journaliser(utilisateur, 'ARRET_WIFI_LOCAL', 'serveur_lan', 'arrete');
      return MESSAGE_ARRET;
    }
    const generation = generationEcritures();
    const resultat = await demarrerAvecSnapshot(statut.revision);
    generationPubliee = generation;
    poserStatut(resultat);
    if (resultat.url_base) reconstruireLienAffiche(resultat.url_base);
    await journaliser(utilisateur, 'DEMARRAGE_WIFI_LOCAL', resultat.url_base, 'actif');
    return `Partage Wi-Fi local actif sur ${resultat.url_base}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`;
  } catch (erreur) {
    return `Impossible de basculer le serveur Wi-Fi local : ${messageErreur(erreur)}`;
  }
}

/** Publishes when the database changed since the last publication; answers how long each step took. */
async function publierSiChange(): Promise<MesurePublication | null> {
  const generation = generationEcritures();
  if (generation === generationPubliee) return null;
  const mesure = await publier(statut.revision);
  generationPubliee = generation;
  return mesure;
}

async function unCycle(): Promise<void> {
  const debut = performance.now();
  const tirees = await tirerModifications();
  const appliquees = await appliquerTirees(tirees.mutations);
  if (await appliquerComptesServeur(tirees.comptes_maj)) annoncer('comptes');
  await appliquerInvitationsServeur(tirees.invitations_maj);
  if (appliquees > 0) annoncer('donnees');
  const sessions = tirees.sessions ?? statut.sessions;
  const revision = tirees.revision ?? statut.revision;
  if (sessions !== statut.sessions || revision !== statut.revision) poserStatut({ ...statut, sessions, revision });
  const applique = performance.now();
  const publication = await publierSiChange();
  // Each cycle's duration and steps, for the benchmarks of the real window.
  performance.measure('korvel-cycle-lan', {
    start: debut,
    end: performance.now(),
    detail: { appliquees, publie: publication !== null, application: applique - debut, ...publication },
  });
}

/**
 * One pull cycle: apply what the collaborators changed, then publish if anything changed here.
 * At most one runs at a time; one asked for meanwhile runs right after it. Failures are silent,
 * the next cycle tries again.
 */
export function cycleTirage(): Promise<void> {
  if (!partageActif()) return Promise.resolve();
  if (cycleEnCours) {
    relancer = true;
    return cycleEnCours;
  }
  cycleEnCours = (async () => {
    do {
      relancer = false;
      try {
        await unCycle();
      } catch {
        // Silent: the drained changes wait in `meta` and the next cycle tries again.
      }
    } while (relancer && partageActif());
  })().finally(() => {
    cycleEnCours = null;
  });
  return cycleEnCours;
}

/** After a change of accounts or invitations: a snapshot at once, then, for a revocation, a pull. */
export async function publierMaintenant(options: { puisTirer?: boolean } = {}): Promise<void> {
  if (!partageActif()) return;
  try {
    const generation = generationEcritures();
    await publier(statut.revision);
    generationPubliee = generation;
  } catch {
    // The next cycle publishes again, since the write count has moved on.
  }
  if (options.puisTirer) await cycleTirage();
}

export function libelleSession(s: SessionLan): string {
  return `${String(s.identifiant ?? '')} (${String(s.device_label ?? '')})`;
}

/** "Révoquer cet appareil": the row goes at once, the device's next request is refused. */
export async function revoquerAppareil(session: SessionLan, utilisateur: string): Promise<string> {
  try {
    await revoquerSession(session.token);
    poserStatut({ ...statut, sessions: statut.sessions.filter((s) => s.token !== session.token) });
    await journaliser(utilisateur, 'REVOCATION_APPAREIL_WIFI', libelleSession(session), session.token.slice(0, 10));
    return `Appareil « ${libelleSession(session)} » déconnecté et révoqué immédiatement.`;
  } catch (erreur) {
    return messageErreur(erreur);
  }
}

/** Forgets everything (tests). */
export function reinitialiserPilote(): void {
  if (minuterie) clearInterval(minuterie);
  minuterie = null;
  statut = statutInitial();
  generationPubliee = -1;
  oublierPublication();
  relancer = false;
  initialisation = null;
}

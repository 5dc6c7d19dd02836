// The six native commands of the LAN share, each answering a parsed object. In a plain browser
// (no native bridge) they fall back to harmless answers, so the screens need no second path.
import { invoquer, pontNatif } from '../core/natif';
import { lireListe, lireMessage, type ModificationsTirees, type MutationTiree } from './messages';

export interface SessionLan {
  token: string;
  compte_id?: unknown;
  identifiant?: unknown;
  nom_complet?: unknown;
  role?: unknown;
  device_label?: unknown;
  cree_le_ms?: number;
  derniere_activite_ms?: number | null;
  expire_le_ms?: number | null;
  revoquee?: boolean;
}

export interface StatutLan {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  sessions: SessionLan[];
  revision: number;
  /** The server's name for the last publication: the base of the next partial one. */
  publication: string;
}

/** What a pull brings: the collaborators' accepted changes, read one by one, and the lists the server changed. */
export type ModificationsLues = Omit<ModificationsTirees, 'mutations' | 'sessions'> & { mutations: MutationTiree[]; sessions?: SessionLan[] };

export const PORT_PAR_DEFAUT = 47820;

export function statutInitial(): StatutLan {
  return { actif: false, ip: '127.0.0.1', port: PORT_PAR_DEFAUT, url_base: '', sessions: [], revision: 0, publication: '' };
}

function objet(texte: string | null): Record<string, unknown> {
  const valeur: unknown = texte ? JSON.parse(texte) : {};
  return valeur && typeof valeur === 'object' && !Array.isArray(valeur) ? (valeur as Record<string, unknown>) : {};
}

function sessions(valeur: unknown): SessionLan[] {
  return Array.isArray(valeur) ? valeur.filter((s): s is SessionLan => Boolean(s) && typeof s === 'object' && typeof (s as SessionLan).token === 'string') : [];
}

/** A status answer read defensively: what is missing keeps the initial value. */
export function lireStatut(valeur: Record<string, unknown>): StatutLan {
  const initial = statutInitial();
  return {
    actif: valeur['actif'] === true,
    ip: typeof valeur['ip'] === 'string' ? valeur['ip'] : initial.ip,
    port: typeof valeur['port'] === 'number' ? valeur['port'] : initial.port,
    url_base: typeof valeur['url_base'] === 'string' ? valeur['url_base'] : '',
    sessions: sessions(valeur['sessions']),
    revision: typeof valeur['revision'] === 'number' ? valeur['revision'] : 0,
    publication: typeof valeur['publication'] === 'string' ? valeur['publication'] : '',
  };
}

function origineDeLaPage(): string {
  const lieu = globalThis.location as Location | undefined;
  return lieu?.origin && lieu.origin !== 'null' ? lieu.origin : '';
}

export async function demarrerServeur(snapshot: string, port = PORT_PAR_DEFAUT): Promise<StatutLan> {
  if (!pontNatif()) return { ...statutInitial(), url_base: origineDeLaPage() };
  return lireStatut(objet(await invoquer('demarrer_serveur_wifi', { port, snapshotJson: snapshot })));
}

export async function arreterServeur(): Promise<{ ok: true }> {
  if (pontNatif()) await invoquer('arreter_serveur_wifi', {});
  return { ok: true };
}

export async function etatServeur(): Promise<StatutLan> {
  if (!pontNatif()) return statutInitial();
  try {
    return lireStatut(objet(await invoquer('etat_serveur_wifi', {})));
  } catch {
    return statutInitial();
  }
}

export interface Publication {
  ok: boolean;
  revision: number;
  publication: string;
}

function lirePublication(r: Record<string, unknown>): Publication {
  return {
    ok: r['ok'] === true,
    revision: typeof r['revision'] === 'number' ? r['revision'] : 0,
    publication: typeof r['publication'] === 'string' ? r['publication'] : '',
  };
}

export async function publierSnapshot(snapshot: string): Promise<Publication> {
  if (!pontNatif()) return { ok: false, revision: 0, publication: '' };
  return lirePublication(objet(await invoquer('maj_snapshot_wifi', { snapshotJson: snapshot })));
}

/** Changes since the publication `base`; rejected (thrown) when `base` is not the server's last. */
export async function publierChangements(base: string, changements: string): Promise<Publication> {
  if (!pontNatif()) return { ok: false, revision: 0, publication: '' };
  return lirePublication(objet(await invoquer('maj_partielle_snapshot_wifi', { base, changementsJson: changements })));
}

export async function tirerModifications(): Promise<ModificationsLues> {
  if (!pontNatif()) return { mutations: [], sessions: [], revision: 0 };
  const lu = lireMessage('modifications_tirees', objet(await invoquer('tirer_mutations_wifi', {})));
  if (!lu.ok) return { mutations: [] };
  const { mutations, sessions: listees, ...listes } = lu.message;
  const tirees: ModificationsLues = { ...listes, mutations: lireListe('mutation_tiree', mutations) };
  if (listees) tirees.sessions = sessions(listees);
  return tirees;
}

export async function revoquerSession(token: string): Promise<{ ok: true }> {
  if (pontNatif()) await invoquer('revoquer_session_wifi', { token });
  return { ok: true };
}

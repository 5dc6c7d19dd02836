// The queue of synchronisation conflicts: records that two devices changed from the same version.
// It lives in memory for the life of the page (screen changes and a lock keep it, a reload does
// not); the dialog always shows the first one. Resolving a package conflict writes the chosen
// side one version above both, with its journal entry.
import { dansTransaction, requete } from '../core/base';
import { definitionParTable } from '../core/catalogue';
import { nouvelUuid } from '../core/crypto';
import type { Enregistrement } from '../core/definition';
import { ajouterAuJournal, MAGASIN_JOURNAL } from '../core/journal';
import { signalerEcriture } from '../core/lecture';
import { MAGASIN_BAUX, MAGASIN_META } from '../core/magasins';
import { DonneesRefusees } from '../core/refus';
import { controlerArrivees, magasinsControles } from '../loyers/validation';
import { ecrireDansTransaction, estMarqueDansTransaction, lireDansTransaction } from '../core/tombstones';

export type SourceConflit = 'paquet' | 'wifi';
export type ChoixConflit = 'local' | 'distant';

export interface Conflit {
  table: string;
  id: string;
  local: Readonly<Record<string, unknown>>;
  distant: Readonly<Record<string, unknown>>;
  source: SourceConflit;
}

/** Metadata that the comparison table leaves out. */
export const CHAMPS_META: ReadonlySet<string> = new Set(['id', 'op_uuid', 'cree_le', 'modifie_le', 'version_enregistrement', 'est_exemple', 'est_formation']);

type Ecouteur = () => void;
let file: readonly Conflit[] = [];
const ecouteurs = new Set<Ecouteur>();

function annoncer(): void {
  for (const e of ecouteurs) e();
}

export function conflitsEnAttente(): readonly Conflit[] {
  return file;
}

export function ajouterConflits(conflits: readonly Conflit[]): void {
  if (conflits.length === 0) return;
  file = [...file, ...conflits];
  annoncer();
}

/** "Reporter" and the back action: every pending conflict is dropped, none resolved. */
export function viderConflits(): void {
  if (file.length === 0) return;
  file = [];
  annoncer();
}

export function retirerPremierConflit(): void {
  if (file.length === 0) return;
  file = file.slice(1);
  annoncer();
}

/** Called at every change of the queue; returns the unsubscription. */
export function abonnerConflits(ecouteur: Ecouteur): () => void {
  ecouteurs.add(ecouteur);
  return () => void ecouteurs.delete(ecouteur);
}

export function titreConflit(restants: number): string {
  return `Conflit de synchronisation (${restants} ${restants > 1 ? 'restants' : 'restant'})`;
}

export function badgeConflit(source: SourceConflit): string {
  return source === 'wifi' ? 'Conflit Wi-Fi (HTTP 409)' : 'Conflit paquet local (.json)';
}

/** A stored version; missing or unreadable counts as 1. */
export function versionDe(e: Readonly<Record<string, unknown>>): number {
  const n = Number(e['version_enregistrement']);
  return Number.isFinite(n) && n > 0 ? n : 1;
}

export function texteValeur(valeur: unknown): string {
  if (valeur === undefined || valeur === null) return '—';
  return typeof valeur === 'object' ? JSON.stringify(valeur) : String(valeur);
}

export interface LigneConflit {
  cle: string;
  libelle: string;
  local: string;
  distant: string;
  differe: boolean;
}

/** The comparison table: the local record's keys, then the other record's new keys, metadata left out. */
export function lignesConflit(c: Conflit): LigneConflit[] {
  const definition = definitionParTable(c.table);
  const cles = [...new Set([...Object.keys(c.local), ...Object.keys(c.distant)])].filter((k) => !CHAMPS_META.has(k));
  return cles.map((cle) => {
    const local = texteValeur(c.local[cle]);
    const distant = texteValeur(c.distant[cle]);
    return { cle, libelle: definition?.champs.find((f) => f.cle === cle)?.libelle ?? cle, local, distant, differe: local !== distant };
  });
}

export function nomModuleConflit(table: string): string {
  return definitionParTable(table)?.nom ?? table;
}

export const ENTETE_CONFLIT_REFUSE = "Conflit non résolu, rien n'a été écrit :";

/**
 * Writes the chosen side of a package conflict one version above both sides, with a new
 * operation id and `modifie_le` now, and its journal entry, in one transaction. Returns the
 * message for the information box. The caller takes the conflict off the queue. A lease or
 * payment the rent rules refuse is not written: the call rejects with their faults.
 */
export async function resoudreConflitPaquet(c: Conflit, choix: ChoixConflit, utilisateur: string): Promise<string> {
  const version = Math.max(versionDe(c.local), versionDe(c.distant)) + 1;
  const choisi = choix === 'local' ? c.local : c.distant;
  const ecrit = { ...choisi, id: c.id, version_enregistrement: version, op_uuid: nouvelUuid(), modifie_le: new Date().toISOString() } as Enregistrement;
  const controle = magasinsControles([c.table]);
  const magasins = [...new Set([c.table, ...(controle ? [MAGASIN_BAUX] : [])]), MAGASIN_JOURNAL, MAGASIN_META];
  await dansTransaction(magasins, 'readwrite', async (tx) => {
    // The side kept passes the rent rules' checks as the import did: the database may have changed
    // since (a lease deleted meanwhile), and the local side may predate the checks.
    if (controle) {
      const baux = new Set((await requete(tx.objectStore(MAGASIN_BAUX).getAllKeys())).map(String));
      const fautes = controlerArrivees(new Map([[c.table, [ecrit]]]), (id) => baux.has(id));
      if (fautes.length > 0) throw new DonneesRefusees(ENTETE_CONFLIT_REFUSE, fautes);
    }
    await requete(tx.objectStore(c.table).put(ecrit));
    if (await estMarqueDansTransaction(tx, c.table, c.id)) {
      await ecrireDansTransaction(tx, (await lireDansTransaction(tx)).filter((t) => !(t.table === c.table && t.id === c.id)));
    }
    const action = choix === 'local' ? 'CONFLIT_RESOLU_LOCAL' : 'CONFLIT_RESOLU_DISTANT';
    await ajouterAuJournal(tx, utilisateur || 'proprietaire', action, `${c.table}:${c.id}`, `version=${version}`);
  });
  signalerEcriture([c.table]);
  const court = c.id.slice(0, 10);
  return choix === 'local' ? `Conflit résolu sur ${court} (version locale conservée).` : `Conflit résolu sur ${court} (version distante appliquée).`;
}

/** The last outcome of an import or a resolution, for the information box of the package buttons. */
let dernierMessage = '';
const ecouteursMessage = new Set<(m: string) => void>();

export function annoncerMessageSync(message: string): void {
  dernierMessage = message;
  for (const e of ecouteursMessage) e(message);
}

export function messageSync(): string {
  return dernierMessage;
}

export function abonnerMessageSync(ecouteur: (m: string) => void): () => void {
  ecouteursMessage.add(ecouteur);
  return () => void ecouteursMessage.delete(ecouteur);
}

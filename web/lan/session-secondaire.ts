// A collaborator's session on a secondary device: the token, the account, the settings and the
// tables of the principal device's snapshot, the online flag and the offline queue. Module screens
// read the tables and submit their changes here; the shell shows the banner from it.
import { nouvelUuid } from '../core/crypto';
import type { Enregistrement } from '../core/definition';
import { MAGASINS_PARTAGE } from '../core/magasins';
import { fusionnerStructure, structureParDefaut, type Structure } from '../core/parametres';
import { effacer, ecrire, lire, stockageLocal, stockageSession, type StockageWeb } from '../core/stockage-web';
import { ajouterConflits, type ChoixConflit, type Conflit } from '../exchange/conflits';
import type { Compte } from '../security/roles';
import { appliquerChangementsRecus, type Tables } from './changements-recus';
import { ClientLan, type Corps } from './client-http';
import { ajouterOperation, ecrireFile, lireFile, rejouer, retirerTraitees, type OperationEnAttente } from './file-attente';

export const CLE_JETON = 'korvel-wifi-secondary-token';
export const PERIODE_SECONDAIRE_MS = 4000;

export type { Tables };

export interface EtatSecondaire {
  jeton: string;
  compte: Compte | null;
  structure: Structure;
  tables: Tables;
  enLigne: boolean;
  file: readonly OperationEnAttente[];
  /** The join screen's error line after a logout, a revocation or an expiry. */
  messageDeconnexion: string;
  /** The banner's note when queued operations were refused at a flush. */
  messageFile: string;
}

export type MutationSecondaire =
  | { type: 'upsert'; table: string; record: Record<string, unknown>; base_version?: number }
  | { type: 'delete'; table: string; id: string };

export interface ReponseSoumission {
  ok: boolean;
  horsLigne?: boolean;
  conflit?: boolean;
  record?: Enregistrement;
  message?: string;
}

function tablesVides(): Tables {
  return Object.fromEntries(MAGASINS_PARTAGE.map((table) => [table, []]));
}

function compteRecu(valeur: unknown): Compte | null {
  if (!valeur || typeof valeur !== 'object' || Array.isArray(valeur)) return null;
  const c = valeur as Partial<Compte>;
  return typeof c.id === 'string' && typeof c.identifiant === 'string' ? (valeur as Compte) : null;
}

export class SessionSecondaire {
  private etat: EtatSecondaire;
  private readonly abonnes = new Set<() => void>();
  /** The tables as the server last sent them; the queue is replayed over them. */
  private tablesServeur: Tables = tablesVides();
  private etiquette = '';
  /** The revision of `tablesServeur`, from which the server may send only what changed. */
  private revisionTables: number | null = null;
  private vidageEnCours: Promise<void> | null = null;
  private rafraichissement: Promise<void> | null = null;
  private rafraichirEncore = false;
  private minuterie: ReturnType<typeof setInterval> | null = null;

  constructor(
    private readonly client: ClientLan = new ClientLan(),
    private readonly local: StockageWeb | null = stockageLocal(),
    private readonly session: StockageWeb | null = stockageSession(),
  ) {
    this.etat = {
      jeton: '',
      compte: null,
      structure: structureParDefaut(),
      tables: tablesVides(),
      enLigne: true,
      file: lireFile(local),
      messageDeconnexion: '',
      messageFile: '',
    };
  }

  lire = (): EtatSecondaire => this.etat;

  abonner = (abonne: () => void): (() => void) => {
    this.abonnes.add(abonne);
    return () => this.abonnes.delete(abonne);
  };

  private poser(changement: Partial<EtatSecondaire>): void {
    this.etat = { ...this.etat, ...changement };
    for (const abonne of this.abonnes) abonne();
  }

  /** At start-up: a session kept in this tab is taken up again, else the join screen shows. */
  async reprendre(): Promise<void> {
    const jeton = lire(this.session, CLE_JETON);
    if (!jeton) return;
    const r = await this.client.snapshot(jeton);
    const compte = compteRecu(r['compte']);
    if (r['ok'] === true && compte) {
      this.poser({ jeton, compte });
      this.adopter(r);
      this.demarrerMinuterie();
      return;
    }
    effacer(this.session, CLE_JETON);
    this.poser({ messageDeconnexion: typeof r['erreur'] === 'string' ? r['erreur'] : '' });
  }

  /** After a successful login: the account is in, the tables follow at once. */
  connecter(jeton: string, compte: Compte, structure: unknown): void {
    ecrire(this.session, CLE_JETON, jeton);
    this.etiquette = '';
    this.revisionTables = null;
    this.poser({ jeton, compte, structure: fusionnerStructure(structure), messageDeconnexion: '', messageFile: '' });
    this.demarrerMinuterie();
    void this.rafraichir();
  }

  private demarrerMinuterie(): void {
    this.minuterie ??= setInterval(() => void this.synchroniser(), PERIODE_SECONDAIRE_MS);
  }

  /** The timer's and the "Synchroniser" button's work: the queue first, else a refresh. */
  synchroniser(): Promise<void> {
    if (!this.etat.jeton || !this.etat.compte) return Promise.resolve();
    return this.etat.file.length > 0 ? this.vider() : this.rafraichir();
  }

  private adopter(r: Corps): void {
    const changement: Partial<EtatSecondaire> = { enLigne: true };
    if (r['structure'] !== undefined) changement.structure = fusionnerStructure(r['structure']);
    const compte = compteRecu(r['compte']);
    if (compte) changement.compte = compte;
    const tables = r['tables'];
    if (tables && typeof tables === 'object') {
      const recues = tables as Record<string, unknown>;
      if (typeof r['depuis'] === 'number' && r['depuis'] === this.revisionTables) {
        this.tablesServeur = appliquerChangementsRecus(this.tablesServeur, recues, r['supprimes']);
      } else {
        this.tablesServeur = Object.fromEntries(
          MAGASINS_PARTAGE.map((table) => [table, Array.isArray(recues[table]) ? (recues[table] as Enregistrement[]) : []]),
        );
      }
      this.revisionTables = typeof r['revision'] === 'number' ? r['revision'] : null;
      if (typeof r['etiquette'] === 'string') this.etiquette = r['etiquette'];
    }
    changement.tables = this.avecFile(this.tablesServeur, this.etat.file);
    this.poser(changement);
  }

  /** The server's tables with the queued changes replayed on copies, oldest first. */
  private avecFile(tables: Tables, file: readonly OperationEnAttente[]): Tables {
    if (file.length === 0) return tables;
    const copies: Record<string, Record<string, unknown>[]> = {};
    for (const [table, liste] of Object.entries(tables)) copies[table] = [...liste];
    for (const operation of file) copies[operation.table] = rejouer(copies[operation.table] ?? [], operation);
    return copies as unknown as Tables;
  }

  /**
   * Takes the principal device's current snapshot. Refreshes never overlap: on a slow phone a
   * snapshot may take longer than the 4 s timer, and piled-up downloads would never catch up. One
   * asked for while another runs (after a change was accepted) runs once that one ends.
   */
  rafraichir(): Promise<void> {
    if (this.rafraichissement) {
      this.rafraichirEncore = true;
      return this.rafraichissement;
    }
    this.rafraichissement = (async () => {
      do {
        this.rafraichirEncore = false;
        await this.unRafraichissement();
      } while (this.rafraichirEncore && this.etat.jeton);
    })().finally(() => {
      this.rafraichissement = null;
    });
    return this.rafraichissement;
  }

  private async unRafraichissement(): Promise<void> {
    const jeton = this.etat.jeton;
    if (!jeton) return;
    const r = await this.client.snapshot(jeton, this.etiquette, this.revisionTables);
    if (jeton !== this.etat.jeton) return;
    if (r['revoque'] === true) {
      this.deconnecterLocalement(typeof r['erreur'] === 'string' ? r['erreur'] : 'Votre session a été révoquée ou a expiré.');
      return;
    }
    if (r['ok'] !== true) {
      this.poser({ enLigne: false });
      return;
    }
    this.adopter(r);
  }

  private mettreEnFile(operation: OperationEnAttente): void {
    const file = ajouterOperation(lireFile(this.local), operation);
    ecrireFile(this.local, file);
    this.poser({ enLigne: false, file, tables: this.avecFile(this.tablesServeur, file) });
  }

  private noterConflit(operation: OperationEnAttente, r: Corps, conflits: Conflit[]): boolean {
    const current = r['current'];
    if (r['conflit'] !== true || !current || typeof current !== 'object' || !operation.record) return false;
    conflits.push({ id: String(operation.record['id'] ?? ''), table: operation.table, local: operation.record, distant: current as Record<string, unknown>, source: 'wifi' });
    return true;
  }

  /** A module screen's save or delete. */
  soumettre = async (mutation: MutationSecondaire): Promise<ReponseSoumission> => {
    const jeton = this.etat.jeton;
    if (!jeton) return { ok: false, message: 'Session Wi-Fi non active.' };
    const record = mutation.type === 'upsert' ? mutation.record : undefined;
    const operation: OperationEnAttente = {
      op_uuid: typeof record?.['op_uuid'] === 'string' && record['op_uuid'] !== '' ? record['op_uuid'] : nouvelUuid(),
      type: mutation.type,
      table: mutation.table,
      cree_le: new Date().toISOString(),
    };
    if (mutation.type === 'upsert') {
      operation.record = mutation.record;
      if (mutation.base_version !== undefined) operation.base_version = mutation.base_version;
    } else {
      operation.id = mutation.id;
    }
    const r = await this.client.envoyer(jeton, operation as unknown as Corps, false);
    if (r['revoque'] === true) {
      const message = typeof r['erreur'] === 'string' ? r['erreur'] : 'Session révoquée ou expirée par le Propriétaire.';
      this.deconnecterLocalement(message);
      return { ok: false, message };
    }
    if (r['horsLigne'] === true) {
      this.mettreEnFile(operation);
      return { ok: true, horsLigne: true, record: record as Enregistrement | undefined, message: 'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.' };
    }
    const conflits: Conflit[] = [];
    if (this.noterConflit(operation, r, conflits)) {
      ajouterConflits(conflits);
      return { ok: false, conflit: true, message: 'Conflit de version détecté (HTTP 409) : choisissez la version à conserver.' };
    }
    if (r['ok'] === true) {
      this.poser({ enLigne: true });
      void this.rafraichir();
      const stocke = r['record'] && typeof r['record'] === 'object' ? (r['record'] as Enregistrement) : (record as Enregistrement | undefined);
      return stocke ? { ok: true, record: stocke } : { ok: true };
    }
    return { ok: false, message: typeof r['erreur'] === 'string' ? r['erreur'] : "Action refusée par l'appareil maître." };
  };

  /** Sends the queue in order; one flush at a time. */
  vider(): Promise<void> {
    this.vidageEnCours ??= this.unVidage().finally(() => {
      this.vidageEnCours = null;
    });
    return this.vidageEnCours;
  }

  private async unVidage(): Promise<void> {
    const jeton = this.etat.jeton;
    const aEnvoyer = lireFile(this.local);
    if (!jeton || aEnvoyer.length === 0) return;
    const traitees = new Set<string>();
    const conflits: Conflit[] = [];
    const refus: string[] = [];
    let horsLigne = false;
    for (const operation of aEnvoyer) {
      const r = await this.client.envoyer(jeton, operation as unknown as Corps, false);
      if (jeton !== this.etat.jeton) return;
      if (r['revoque'] === true) {
        this.deconnecterLocalement(typeof r['erreur'] === 'string' ? r['erreur'] : 'Session révoquée ou expirée.');
        return;
      }
      if (r['horsLigne'] === true) {
        horsLigne = true;
        break;
      }
      if (!this.noterConflit(operation, r, conflits) && r['ok'] !== true) {
        refus.push(typeof r['erreur'] === 'string' ? r['erreur'] : "Action refusée par l'appareil maître.");
      }
      traitees.add(operation.op_uuid);
    }
    // Operations queued while this flush ran are kept: only what was answered leaves.
    const file = retirerTraitees(lireFile(this.local), traitees);
    ecrireFile(this.local, file);
    const messageFile = refus.length > 0 ? `${refus.length} opération(s) refusée(s) par l'appareil maître : ${refus[0]}` : this.etat.messageFile;
    this.poser({ file, enLigne: !horsLigne, messageFile, tables: this.avecFile(this.tablesServeur, file) });
    ajouterConflits(conflits);
    if (!horsLigne) await this.rafraichir();
  }

  /** The conflict dialog's decision for a LAN conflict. */
  resoudreConflit = async (conflit: Conflit, choix: ChoixConflit): Promise<void> => {
    const jeton = this.etat.jeton;
    if (choix === 'local' && jeton) {
      const distant = Number(conflit.distant['version_enregistrement']);
      const operation: Corps = {
        op_uuid: nouvelUuid(),
        type: 'upsert',
        table: conflit.table,
        record: { ...conflit.local, op_uuid: undefined },
        base_version: Number.isFinite(distant) ? distant : 0,
        cree_le: new Date().toISOString(),
      };
      const r = await this.client.envoyer(jeton, operation, true);
      if (r['ok'] !== true && r['horsLigne'] !== true) throw new Error(typeof r['erreur'] === 'string' ? r['erreur'] : 'Résolution refusée.');
      if (r['horsLigne'] === true) this.mettreEnFile(operation as unknown as OperationEnAttente);
    }
    const file = lireFile(this.local).filter((o) => !(o.type === 'upsert' && o.table === conflit.table && o.record?.['id'] === conflit.id));
    ecrireFile(this.local, file);
    this.poser({ file, tables: this.avecFile(this.tablesServeur, file) });
    await this.rafraichir();
  };

  /** "Déconnexion": the server forgets the session too. */
  async deconnecter(message = 'Vous avez été déconnecté de l\'équipe.'): Promise<void> {
    const jeton = this.etat.jeton;
    this.oublierSession(message);
    // The logout itself goes through the channel, closed only once it is sent.
    if (jeton) await this.client.deconnecter(jeton);
    this.client.fermerCanal();
  }

  /** Revocation, expiry or logout: the queue stays for the next login. */
  deconnecterLocalement(message: string): void {
    this.oublierSession(message);
    this.client.fermerCanal();
  }

  private oublierSession(message: string): void {
    effacer(this.session, CLE_JETON);
    if (this.minuterie) clearInterval(this.minuterie);
    this.minuterie = null;
    this.tablesServeur = tablesVides();
    this.etiquette = '';
    this.revisionTables = null;
    this.poser({ jeton: '', compte: null, tables: tablesVides(), enLigne: true, messageDeconnexion: message, messageFile: '' });
  }
}

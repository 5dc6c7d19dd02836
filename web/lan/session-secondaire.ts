// A collaborator's session on a secondary device: the token, the account, the settings and the
// tables of the principal device's snapshot, the online flag and the offline queue. Module screens
// read the tables and submit their changes here; the shell shows the banner from it.
import { nouvelUuid } from '../core/crypto';
import { MAGASINS_PARTAGE } from '../core/magasins';
import { fusionnerStructure, structureParDefaut, type Structure } from '../core/parametres';
import { effacer, ecrire, lire, stockageLocal, stockageSession, type StockageWeb } from '../core/stockage-web';
import { ajouterConflits, type ChoixConflit, type Conflit } from '../exchange/conflits';
import type { Compte } from '../security/roles';
import { appliquerChangementsRecus, type Tables } from './changements-recus';
import { ClientLan, type ResultatEnvoi } from './client-http';
import { ajouterOperation, ecrireFile, lireFile, rejouer, retirerTraitees } from './file-attente';
import { demandeMutation, estFiche, lireFiches, operationDe, type Mutation, type OperationEnAttente, type ReponseSnapshot, type ReponseSoumission } from './messages';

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
    const compte = r.ok && !r.inchange ? compteRecu(r.snapshot.compte) : null;
    if (r.ok && !r.inchange && compte) {
      this.poser({ jeton, compte });
      this.adopter(r.snapshot, r.etiquette);
      this.demarrerMinuterie();
      return;
    }
    effacer(this.session, CLE_JETON);
    this.poser({ messageDeconnexion: r.ok ? '' : r.erreur });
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

  /** A snapshot answer taken in; none for an unchanged one, which only says the server is there. */
  private adopter(r: ReponseSnapshot | null, etiquette = ''): void {
    const changement: Partial<EtatSecondaire> = { enLigne: true };
    if (r?.structure !== undefined) changement.structure = fusionnerStructure(r.structure);
    const compte = compteRecu(r?.compte);
    if (compte) changement.compte = compte;
    const recues = r?.tables;
    if (r && recues) {
      if (r.depuis !== undefined && r.depuis === this.revisionTables) {
        this.tablesServeur = appliquerChangementsRecus(this.tablesServeur, recues, r.supprimes);
      } else {
        this.tablesServeur = Object.fromEntries(MAGASINS_PARTAGE.map((table) => [table, lireFiches(recues[table])]));
      }
      this.revisionTables = r.revision ?? null;
      if (etiquette) this.etiquette = etiquette;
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
    if (!r.ok) {
      if (r.revoque) this.deconnecterLocalement(r.erreur);
      else this.poser({ enLigne: false });
      return;
    }
    if (r.inchange) this.adopter(null);
    else this.adopter(r.snapshot, r.etiquette);
  }

  private mettreEnFile(operation: OperationEnAttente): void {
    const file = ajouterOperation(lireFile(this.local), operation);
    ecrireFile(this.local, file);
    this.poser({ enLigne: false, file, tables: this.avecFile(this.tablesServeur, file) });
  }

  private noterConflit(operation: OperationEnAttente, r: ResultatEnvoi, conflits: Conflit[]): boolean {
    if (r.issue !== 'conflit' || !operation.record) return false;
    conflits.push({ id: String(operation.record['id'] ?? ''), table: operation.table, local: operation.record, distant: r.conflit.current, source: 'wifi' });
    return true;
  }

  /** A module screen's save or delete. */
  soumettre = async (mutation: Mutation): Promise<ReponseSoumission> => {
    const jeton = this.etat.jeton;
    if (!jeton) return { ok: false, message: 'Session Wi-Fi non active.' };
    const record = mutation.type === 'upsert' ? mutation.record : undefined;
    const opUuid = typeof record?.['op_uuid'] === 'string' && record['op_uuid'] !== '' ? record['op_uuid'] : nouvelUuid();
    const operation = operationDe(mutation, opUuid, new Date().toISOString());
    const r = await this.client.envoyer(jeton, demandeMutation(operation, false));
    const fiche = record && estFiche(record) ? record : undefined;
    switch (r.issue) {
      case 'revoque':
        this.deconnecterLocalement(r.erreur);
        return { ok: false, message: r.erreur };
      case 'horsLigne':
        this.mettreEnFile(operation);
        return { ok: true, horsLigne: true, record: fiche, message: 'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.' };
      case 'conflit': {
        const conflits: Conflit[] = [];
        if (!this.noterConflit(operation, r, conflits)) return { ok: false, message: r.erreur };
        ajouterConflits(conflits);
        return { ok: false, conflit: true, message: 'Conflit de version détecté (HTTP 409) : choisissez la version à conserver.' };
      }
      case 'accepte': {
        this.poser({ enLigne: true });
        void this.rafraichir();
        const stocke = r.reponse.record && estFiche(r.reponse.record) ? r.reponse.record : fiche;
        return stocke ? { ok: true, record: stocke } : { ok: true };
      }
      case 'refuse':
        return { ok: false, message: r.erreur };
    }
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
      const r = await this.client.envoyer(jeton, demandeMutation(operation, false));
      if (jeton !== this.etat.jeton) return;
      if (r.issue === 'revoque') {
        this.deconnecterLocalement(r.erreur);
        return;
      }
      if (r.issue === 'horsLigne') {
        horsLigne = true;
        break;
      }
      if (r.issue === 'refuse') refus.push(r.erreur);
      else if (r.issue === 'conflit' && !this.noterConflit(operation, r, conflits)) refus.push(r.erreur);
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
      const operation = operationDe(
        { type: 'upsert', table: conflit.table, record: { ...conflit.local, op_uuid: undefined }, base_version: Number.isFinite(distant) ? distant : 0 },
        nouvelUuid(),
        new Date().toISOString(),
      );
      const r = await this.client.envoyer(jeton, demandeMutation(operation, true));
      if (r.issue === 'horsLigne') this.mettreEnFile(operation);
      else if (r.issue !== 'accepte') throw new Error(r.erreur);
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

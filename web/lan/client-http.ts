// The collaborator's calls to the LAN server of the principal device, all to the page's own
// origin. Each answers the body as the screens use it; a refusal without a body of its own, an
// answer that is not JSON and a network failure become the fixed French sentences.
//
// Nothing readable crosses the Wi-Fi (README.md, "The phones' protocol"): the join is sealed with
// the device key derived from the invitation link's secret, the login with a single-use challenge,
// and every request of a session goes sealed through one channel with a counter per direction.
import { octetsAleatoires, versHex } from '../core/crypto';
import { effacer, ecrire, lire, stockageLocal, stockageSession, type StockageWeb } from '../core/stockage-web';
import {
  cleAppareil, cleDerivee, CONTEXTES, depuisHex, LIBELLES, nonceCompteur, ouvertureProgressive, ouvrirAleatoire, sceller, scellerAleatoire, utf8,
  type Ouverture,
} from './chiffrement';
import {
  erreurDe, lireMessage, type Conflit, type DemandeConnexion, type DemandeMutation, type Objet, type ReponseConnexion, type ReponseDefi,
  type ReponseMutation, type ReponseRejoindre, type ReponseSnapshot,
} from './messages';

export type Recuperer = (url: string, init?: RequestInit) => Promise<Response>;

export const ERREUR_RESEAU_SNAPSHOT = 'Réseau Wi-Fi temporairement inaccessible.';
export const ERREUR_HORS_LIGNE = 'Hors ligne : opération mise en attente de synchronisation.';
export const ERREUR_REFUS_MAITRE = "Action refusée par l'appareil maître.";
/** A phone without its device key: it joins again with a new invitation. */
export const ERREUR_SANS_CLE =
  "Cet appareil n'a pas de clé d'accès à l'équipe (lien d'invitation incomplet ou ancien, ou données du navigateur effacées) : ouvrez le lien d'une nouvelle invitation du propriétaire.";

/** The device key, kept across visits: local storage. */
export const CLE_APPAREIL = 'korvel-wifi-device';
/** The session channel, for this tab only: session storage. */
export const CLE_CANAL = 'korvel-wifi-secondary-channel';

const TYPE_SCELLE = 'application/octet-stream';
const OCTETS_EPOQUE = 16;

interface AppareilConnu {
  appareil: string;
  cle: string;
}

interface EtatCanal {
  canal: string;
  cle: string;
  /** The counter of the last request sent; the next one carries one more. */
  compteur: number;
}

const recupererParDefaut: Recuperer = (url, init) => fetch(url, init);
const decodeur = new TextDecoder();

function lireJson<T>(stockage: StockageWeb | null, cle: string, valide: (v: Record<string, unknown>) => boolean): T | null {
  try {
    const valeur: unknown = JSON.parse(lire(stockage, cle) ?? 'null');
    return valeur && typeof valeur === 'object' && valide(valeur as Record<string, unknown>) ? (valeur as T) : null;
  } catch {
    return null;
  }
}

/**
 * An opened message: a line of JSON (status, tag), then the body, handed over as the bytes it is
 * (a snapshot's tens of megabytes are decoded once, by the JSON reading, never copied as a text).
 */
function reponseOuverte(clair: Uint8Array): Response {
  const fin = clair.indexOf(0x0a);
  const tete = lireMessage('tete_reponse', JSON.parse(decodeur.decode(fin < 0 ? clair : clair.subarray(0, fin))));
  const statut = tete.ok ? tete.message.statut : 502;
  const entetes: Record<string, string> = { 'Content-Type': 'application/json' };
  if (tete.ok && tete.message.etag) entetes['ETag'] = tete.message.etag;
  const corps = statut === 304 || fin < 0 ? null : (clair.subarray(fin + 1) as Uint8Array<ArrayBuffer>);
  return new Response(corps, { status: statut, headers: entetes });
}

/**
 * A session's sealed answer, opened while it downloads: its first bytes name the server's epoch,
 * from which the answers' key derives, and the rest is authenticated and decrypted piece by piece
 * (a whole snapshot then costs little more than its download). Null when it does not open.
 */
async function ouvrirReponseCanal(reponse: Response, cle: Uint8Array, compteur: number): Promise<Uint8Array | null> {
  const taille = Number(reponse.headers.get('Content-Length')) || 0;
  const lecteur = reponse.body?.getReader();
  let debut = new Uint8Array(0);
  let ouverture: Ouverture | null = null;
  const ajouter = (morceau: Uint8Array) => {
    if (!ouverture) {
      const tout = new Uint8Array(debut.length + morceau.length);
      tout.set(debut);
      tout.set(morceau, debut.length);
      if (tout.length < OCTETS_EPOQUE) {
        debut = tout;
        return;
      }
      const cleReponse = cleDerivee(cle, LIBELLES.reponse, tout.subarray(0, OCTETS_EPOQUE));
      ouverture = ouvertureProgressive(cleReponse, nonceCompteur(1, compteur), utf8(CONTEXTES.canal), Math.max(0, taille - OCTETS_EPOQUE));
      morceau = tout.subarray(OCTETS_EPOQUE);
    }
    ouverture.ajouter(morceau);
  };
  if (!lecteur) {
    ajouter(new Uint8Array(await reponse.arrayBuffer()));
  } else {
    for (let lu = await lecteur.read(); !lu.done; lu = await lecteur.read()) ajouter(lu.value);
  }
  return ouverture ? (ouverture as Ouverture).terminer() : null;
}

/** A sealed answer that does not open reads as a failed gateway: nothing of it is believed. */
const reponseIllisible = () => new Response(null, { status: 502 });

// One sealed request at a time for the whole page: the server refuses a counter that goes back,
// and two requests in flight could arrive in the other order.
let fileCanal: Promise<unknown> = Promise.resolve();

/** The body as a JSON object; null for anything else (a portal's HTML page, a cut answer). */
async function objetJson(reponse: Response): Promise<Objet | null> {
  try {
    const valeur: unknown = await reponse.json();
    return valeur && typeof valeur === 'object' && !Array.isArray(valeur) ? (valeur as Objet) : null;
  } catch {
    return null;
  }
}

function posterJson(recuperer: Recuperer, chemin: string, corps: unknown, jeton?: string): Promise<Response> {
  const entetes: Record<string, string> = { 'Content-Type': 'application/json', Accept: 'application/json' };
  if (jeton) entetes['Authorization'] = `Bearer ${jeton}`;
  return recuperer(chemin, { method: 'POST', headers: entetes, body: JSON.stringify(corps), cache: 'no-store' });
}

function posterScelle(recuperer: Recuperer, chemin: string, corps: Uint8Array): Promise<Response> {
  return recuperer(chemin, {
    method: 'POST',
    headers: { 'Content-Type': TYPE_SCELLE, Accept: `${TYPE_SCELLE}, application/json` },
    body: corps as Uint8Array<ArrayBuffer>,
    cache: 'no-store',
  });
}

/** What a step before the session answers: the message, or the refusal's sentence. */
export type Reponse<T> = ({ ok: true } & T) | { ok: false; erreur: string };

/** A one-off sealed answer opened with `cle`, or a plain refusal as it came, read by `lecteur`. */
async function lireScelle<T>(reponse: Response, cle: Uint8Array, contexte: string, lecteur: (valeur: unknown) => Reponse<T>): Promise<Reponse<T>> {
  if (!(reponse.headers.get('Content-Type') ?? '').includes(TYPE_SCELLE)) return lecteur(await objetJson(reponse));
  const clair = ouvrirAleatoire(cle, contexte, new Uint8Array(await reponse.arrayBuffer()));
  return lecteur(clair ? await objetJson(reponseOuverte(clair)) : null);
}

/** A reader of sorte `sorte` whose refusal falls back on `defaut`. */
function lecteur<S extends 'reponse_rejoindre' | 'reponse_defi' | 'reponse_connexion'>(sorte: S, defaut: string) {
  return (valeur: unknown) => {
    const lu = lireMessage(sorte, valeur, defaut);
    return lu.ok ? { ...lu.message, ok: true as const } : { ok: false as const, erreur: lu.erreur };
  };
}

/** Why a step before the session could not read the server's answer, by step. */
export const ERREURS_ETAPES = {
  rejoindre: "Code d'invitation refusé par l'appareil maître.",
  defi: "Compte collaborateur introuvable sur l'appareil maître.",
  connexion: "Connexion refusée par l'appareil maître.",
} as const;

/** A snapshot request's outcome: unchanged, the snapshot with its tag, or why not. */
export type ResultatSnapshot =
  | { ok: true; inchange: true }
  | { ok: true; inchange?: false; snapshot: ReponseSnapshot; etiquette: string }
  | { ok: false; revoque: boolean; erreur: string };

/** A change's outcome. */
export type ResultatEnvoi =
  | { issue: 'accepte'; reponse: ReponseMutation }
  | { issue: 'conflit'; conflit: Conflit; erreur: string }
  | { issue: 'revoque' | 'refuse' | 'horsLigne'; erreur: string };

export class ClientLan {
  /** The `recuperer` of session requests: each sealed into the channel. */
  private readonly canal: Recuperer;

  constructor(
    private readonly recuperer: Recuperer = recupererParDefaut,
    private readonly local: StockageWeb | null = stockageLocal(),
    private readonly session: StockageWeb | null = stockageSession(),
    canal?: Recuperer,
  ) {
    this.canal = canal ?? ((url, init) => this.parCanal(url, init));
  }

  private appareil(): AppareilConnu | null {
    return lireJson<AppareilConnu>(this.local, CLE_APPAREIL, (v) => typeof v['appareil'] === 'string' && typeof v['cle'] === 'string');
  }

  /** The device key's bytes, for the login proof; null without one. */
  cleAppareil(): Uint8Array | null {
    const connu = this.appareil();
    const cle = connu ? depuisHex(connu.cle) : null;
    return cle && cle.length === 32 ? cle : null;
  }

  /** Whether this phone holds a device key (it joined once and kept its storage). */
  aUneCle(): boolean {
    return this.cleAppareil() !== null;
  }

  /**
   * The one place a step before the session crosses the Wi-Fi: `envoi` (if any) sealed with `cle`
   * for its context, the answer opened with the same key for the answer's context and read.
   */
  private async etapeScellee<T>(
    cible: string,
    cle: Uint8Array,
    contextes: { envoi?: string; reponse: string },
    envoi: unknown,
    lecteurReponse: (valeur: unknown) => Reponse<T>,
  ): Promise<Reponse<T>> {
    const reponse =
      contextes.envoi === undefined
        ? await this.recuperer(cible, { method: 'POST', headers: { Accept: TYPE_SCELLE }, cache: 'no-store' })
        : await posterScelle(this.recuperer, cible, scellerAleatoire(cle, contextes.envoi, utf8(JSON.stringify(envoi))));
    return lireScelle(reponse, cle, contextes.reponse, lecteurReponse);
  }

  /**
   * The join: a device id drawn here and the key derived from the invitation link's secret, which
   * never leaves the phone; the request is sealed with it, so only the link's holder joins.
   */
  async rejoindre(code: string, secretHex: string): Promise<Reponse<ReponseRejoindre>> {
    const secret = depuisHex(secretHex);
    if (!secret || secret.length !== 16) return { ok: false, erreur: ERREUR_SANS_CLE };
    const appareil = versHex(octetsAleatoires(16));
    const cle = cleAppareil(secret, code.trim(), appareil);
    const cible = `/api/wifi/rejoindre?code=${encodeURIComponent(code.trim())}&appareil=${appareil}`;
    const contextes = { envoi: CONTEXTES.rejoindre, reponse: CONTEXTES.rejoindreReponse };
    const r = await this.etapeScellee(cible, cleDerivee(cle, LIBELLES.rejoindre), contextes, {}, lecteur('reponse_rejoindre', ERREURS_ETAPES.rejoindre));
    if (r.ok) ecrire(this.local, CLE_APPAREIL, JSON.stringify({ appareil, cle: versHex(cle) } satisfies AppareilConnu));
    return r;
  }

  /** A single-use login challenge, with the account's salt and first-access state. */
  async defi(): Promise<Reponse<ReponseDefi>> {
    const connu = this.appareil();
    const cle = this.cleAppareil();
    if (!connu || !cle) return { ok: false, erreur: ERREUR_SANS_CLE };
    const cible = `/api/wifi/defi?appareil=${connu.appareil}`;
    return this.etapeScellee(cible, cleDerivee(cle, LIBELLES.defi), { reponse: CONTEXTES.defi }, undefined, lecteur('reponse_defi', ERREURS_ETAPES.defi));
  }

  /**
   * The login under challenge `defi`, `demande` sealed with the key of that challenge; once
   * accepted, the session channel opens with the key derived from the device key and it.
   */
  async connecter(defi: string, demande: DemandeConnexion): Promise<Reponse<ReponseConnexion>> {
    const connu = this.appareil();
    const cle = this.cleAppareil();
    const sel = depuisHex(defi);
    if (!connu || !cle || !sel) return { ok: false, erreur: ERREUR_SANS_CLE };
    const cible = `/api/wifi/login?appareil=${connu.appareil}&defi=${defi}`;
    const contextes = { envoi: CONTEXTES.connexion, reponse: CONTEXTES.connexionReponse };
    const r = await this.etapeScellee(cible, cleDerivee(cle, LIBELLES.connexion, sel), contextes, demande, lecteur('reponse_connexion', ERREURS_ETAPES.connexion));
    if (r.ok) {
      const etat: EtatCanal = { canal: defi, cle: versHex(cleDerivee(cle, LIBELLES.session, sel)), compteur: 0 };
      ecrire(this.session, CLE_CANAL, JSON.stringify(etat));
    }
    return r;
  }

  /** Logout, revocation or expiry: the channel's key goes; the device key stays. */
  fermerCanal(): void {
    effacer(this.session, CLE_CANAL);
  }

  /** The identifiers a proof names: this device's id. */
  idAppareil(): string {
    return this.appareil()?.appareil ?? '';
  }

  private parCanal(url: string, init?: RequestInit): Promise<Response> {
    const suite = fileCanal.then(() => this.uneRequeteScellee(url, init));
    fileCanal = suite.catch(() => undefined);
    return suite;
  }

  private async uneRequeteScellee(url: string, init?: RequestInit): Promise<Response> {
    const etat = lireJson<EtatCanal>(this.session, CLE_CANAL, (v) => typeof v['canal'] === 'string' && typeof v['cle'] === 'string' && typeof v['compteur'] === 'number');
    const cle = etat ? depuisHex(etat.cle) : null;
    if (!etat || !cle) return new Response(JSON.stringify({ ok: false, erreur: 'Session inconnue ou expirée.' }), { status: 401 });
    // The counter moves before the request leaves: one lost on the way is never used again.
    const compteur = etat.compteur + 1;
    ecrire(this.session, CLE_CANAL, JSON.stringify({ ...etat, compteur }));
    const entetes = new Headers(init?.headers);
    const tete = {
      methode: init?.method ?? 'GET',
      chemin: url,
      jeton: (entetes.get('Authorization') ?? '').replace(/^Bearer /, ''),
      si_aucun: entetes.get('If-None-Match') ?? '',
    };
    const clair = utf8(`${JSON.stringify(tete)}\n${typeof init?.body === 'string' ? init.body : ''}`);
    const scelle = sceller(cle, nonceCompteur(0, compteur), utf8(CONTEXTES.canal), clair);
    const reponse = await posterScelle(this.recuperer, `/api/wifi/canal?canal=${etat.canal}&n=${compteur}`, scelle);
    // A refusal of the channel itself comes plain (a replay, an unknown session); so does a portal's page.
    if (!(reponse.headers.get('Content-Type') ?? '').includes(TYPE_SCELLE)) return reponse;
    const ouvert = await ouvrirReponseCanal(reponse, cle, compteur);
    return ouvert ? reponseOuverte(ouvert) : reponseIllisible();
  }

  /**
   * The snapshot of the session's account. `etiquette` is the tag of the copy already held: an
   * unchanged snapshot answers `inchange` with no tables. With `depuis`, the revision of that copy,
   * the server may send only what changed since (the answer then carries `depuis`).
   */
  async snapshot(jeton: string, etiquette = '', depuis: number | null = null): Promise<ResultatSnapshot> {
    let reponse: Response;
    try {
      const entetes: Record<string, string> = { Authorization: `Bearer ${jeton}`, Accept: 'application/json' };
      if (etiquette) entetes['If-None-Match'] = etiquette;
      const adresse = depuis !== null && Number.isSafeInteger(depuis) && depuis >= 0 ? `/api/wifi/snapshot?depuis=${depuis}` : '/api/wifi/snapshot';
      reponse = await this.canal(adresse, { headers: entetes, cache: 'no-store' });
    } catch {
      return { ok: false, revoque: false, erreur: ERREUR_RESEAU_SNAPSHOT };
    }
    if (reponse.status === 304) return { ok: true, inchange: true };
    const corps = await objetJson(reponse);
    if (reponse.status === 401 || reponse.status === 403) {
      return { ok: false, revoque: true, erreur: erreurDe(corps, 'Session expirée ou révoquée par le Propriétaire.') };
    }
    // Not an answer of the principal device (a portal, a proxy, a cut connection): as unreachable.
    if (!corps) return { ok: false, revoque: false, erreur: ERREUR_RESEAU_SNAPSHOT };
    const lu = lireMessage('reponse_snapshot', corps, ERREUR_RESEAU_SNAPSHOT);
    if (!lu.ok) return { ok: false, revoque: false, erreur: lu.erreur };
    return { ok: true, snapshot: lu.message, etiquette: reponse.headers.get('ETag') ?? '' };
  }

  async envoyer(jeton: string, demande: DemandeMutation): Promise<ResultatEnvoi> {
    let reponse: Response;
    try {
      reponse = await posterJson(this.canal, '/api/wifi/mutate', demande, jeton);
    } catch {
      return { issue: 'horsLigne', erreur: ERREUR_HORS_LIGNE };
    }
    const corps = await objetJson(reponse);
    switch (reponse.status) {
      case 401:
        return { issue: 'revoque', erreur: erreurDe(corps, 'Session révoquée ou expirée.') };
      case 403:
        return { issue: 'refuse', erreur: erreurDe(corps, 'Action refusée pour votre rôle.') };
      case 409: {
        const conflit = lireMessage('conflit', corps, 'Conflit de version.');
        return conflit.ok ? { issue: 'conflit', conflit: conflit.message, erreur: erreurDe(corps, 'Conflit de version.') } : { issue: 'refuse', erreur: conflit.erreur };
      }
      default: {
        // An answer that is not the principal device's JSON (a portal's page, a failing gateway,
        // a cut connection) proves nothing was stored: the change waits offline.
        if (!corps) return { issue: 'horsLigne', erreur: ERREUR_HORS_LIGNE };
        const lu = lireMessage('reponse_mutation', corps, ERREUR_REFUS_MAITRE);
        return lu.ok ? { issue: 'accepte', reponse: lu.message } : { issue: 'refuse', erreur: lu.erreur };
      }
    }
  }

  async deconnecter(jeton: string): Promise<void> {
    try {
      await posterJson(this.canal, '/api/wifi/logout', {}, jeton);
    } catch {
      // Ignored: the token is already forgotten here.
    }
  }
}

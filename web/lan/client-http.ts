// The collaborator's calls to the LAN server of the principal device, all to the page's own
// origin. Each answers the body as the screens use it; a refusal without a body of its own, an
// answer that is not JSON and a network failure become the fixed French sentences.

export type Corps = Record<string, unknown>;
export type Recuperer = (url: string, init?: RequestInit) => Promise<Response>;

export const ERREUR_RESEAU_SNAPSHOT = 'Réseau Wi-Fi temporairement inaccessible.';
export const ERREUR_HORS_LIGNE = 'Hors ligne : opération mise en attente de synchronisation.';

const recupererParDefaut: Recuperer = (url, init) => fetch(url, init);

/** The body as a JSON object; null for anything else (a portal's HTML page, a cut answer). */
async function objetJson(reponse: Response): Promise<Corps | null> {
  try {
    const valeur: unknown = await reponse.json();
    return valeur && typeof valeur === 'object' && !Array.isArray(valeur) ? (valeur as Corps) : null;
  } catch {
    return null;
  }
}

async function corpsJson(reponse: Response): Promise<Corps> {
  return (await objetJson(reponse)) ?? {};
}

function erreurDe(corps: Corps, defaut: string): string {
  return typeof corps['erreur'] === 'string' && corps['erreur'] !== '' ? corps['erreur'] : defaut;
}

function posterJson(recuperer: Recuperer, chemin: string, corps: unknown, jeton?: string): Promise<Response> {
  const entetes: Record<string, string> = { 'Content-Type': 'application/json', Accept: 'application/json' };
  if (jeton) entetes['Authorization'] = `Bearer ${jeton}`;
  return recuperer(chemin, { method: 'POST', headers: entetes, body: JSON.stringify(corps), cache: 'no-store' });
}

export class ClientLan {
  constructor(private readonly recuperer: Recuperer = recupererParDefaut) {}

  async rejoindre(code: string, libelleAppareil: string): Promise<Corps> {
    return corpsJson(await posterJson(this.recuperer, '/api/wifi/rejoindre', { code: code.trim(), device_label: libelleAppareil }));
  }

  async sel(identifiant: string): Promise<Corps> {
    const cible = `/api/wifi/salt?identifiant=${encodeURIComponent(identifiant.trim().toLowerCase())}`;
    return corpsJson(await this.recuperer(cible, { headers: { Accept: 'application/json' }, cache: 'no-store' }));
  }

  async connecter(formulaire: Corps): Promise<Corps> {
    return corpsJson(await posterJson(this.recuperer, '/api/wifi/login', formulaire));
  }

  /**
   * The snapshot of the session's account. `etiquette` is the tag of the copy already held: an
   * unchanged snapshot answers `inchange` with no tables. With `depuis`, the revision of that copy,
   * the server may send only what changed since (the answer then carries `depuis`).
   */
  async snapshot(jeton: string, etiquette = '', depuis: number | null = null): Promise<Corps> {
    let reponse: Response;
    try {
      const entetes: Record<string, string> = { Authorization: `Bearer ${jeton}`, Accept: 'application/json' };
      if (etiquette) entetes['If-None-Match'] = etiquette;
      const adresse = depuis !== null && Number.isSafeInteger(depuis) && depuis >= 0 ? `/api/wifi/snapshot?depuis=${depuis}` : '/api/wifi/snapshot';
      reponse = await this.recuperer(adresse, { headers: entetes, cache: 'no-store' });
    } catch {
      return { ok: false, erreur: ERREUR_RESEAU_SNAPSHOT };
    }
    if (reponse.status === 304) return { ok: true, inchange: true };
    const corps = await objetJson(reponse);
    if (reponse.status === 401 || reponse.status === 403) {
      return { ok: false, revoque: true, erreur: erreurDe(corps ?? {}, 'Session expirée ou révoquée par le Propriétaire.') };
    }
    // Not an answer of the principal device (a portal, a proxy, a cut connection): as unreachable.
    if (!corps) return { ok: false, erreur: ERREUR_RESEAU_SNAPSHOT };
    const tag = reponse.headers.get('ETag');
    return tag ? { ...corps, etiquette: tag } : corps;
  }

  async envoyer(jeton: string, operation: Corps, force: boolean): Promise<Corps> {
    let reponse: Response;
    try {
      reponse = await posterJson(this.recuperer, '/api/wifi/mutate', { ...operation, force }, jeton);
    } catch {
      return { ok: false, horsLigne: true, erreur: ERREUR_HORS_LIGNE };
    }
    const recu = await objetJson(reponse);
    const corps = recu ?? {};
    switch (reponse.status) {
      case 401:
        return { ok: false, revoque: true, erreur: erreurDe(corps, 'Session révoquée ou expirée.') };
      case 403:
        return { ok: false, erreur: erreurDe(corps, 'Action refusée pour votre rôle.') };
      case 409:
        return { ok: false, conflit: true, current: corps['current'], revision: corps['revision'], erreur: erreurDe(corps, 'Conflit de version.') };
      default:
        // An answer that is not the principal device's JSON (a portal's page, a failing gateway,
        // a cut connection) proves nothing was stored: the change waits offline.
        return recu ?? { ok: false, horsLigne: true, erreur: ERREUR_HORS_LIGNE };
    }
  }

  async deconnecter(jeton: string): Promise<void> {
    try {
      await posterJson(this.recuperer, '/api/wifi/logout', {}, jeton);
    } catch {
      // Ignored: the token is already forgotten here.
    }
  }
}

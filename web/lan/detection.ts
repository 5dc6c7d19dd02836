// Whether this page runs as a secondary device, served by a principal device's LAN share: decided
// before anything else at start-up, from the address, the marker the LAN server puts in the page,
// and the server's own answer.

export interface InfoServeur {
  app_nom?: string;
  app_version?: string;
  structure_nom?: string;
  revision?: number;
}

export type DetectionSecondaire = { secondaire: false } | { secondaire: true; invite: string; info: InfoServeur | null };

export interface EnvironnementDetection {
  adresse: string;
  marqueurHote: boolean;
  pontNatif: boolean;
  /** GET "/api/wifi/info" of the page's own origin. */
  info: () => Promise<{ ok: boolean; typeContenu: string; corps: () => Promise<unknown> }>;
}

export async function detecterSecondaire(env: EnvironnementDetection): Promise<DetectionSecondaire> {
  const url = new URL(env.adresse);
  const invite = (url.searchParams.get('invite') ?? '').trim();
  const chemin = url.pathname.includes('/rejoindre-equipe');
  const rejoindre = chemin || invite !== '';
  if (env.pontNatif && !rejoindre) return { secondaire: false };
  if (!env.marqueurHote && !rejoindre) return { secondaire: false };
  const parDefaut: DetectionSecondaire = rejoindre ? { secondaire: true, invite, info: null } : { secondaire: false };
  try {
    const reponse = await env.info();
    if (!reponse.ok) return parDefaut;
    if (!reponse.typeContenu.includes('application/json')) return { secondaire: false };
    const corps = (await reponse.corps()) as Record<string, unknown> | null;
    if (corps && typeof corps === 'object' && corps['mode_principal'] === true) {
      const info: InfoServeur = {};
      if (typeof corps['app_nom'] === 'string') info.app_nom = corps['app_nom'];
      if (typeof corps['app_version'] === 'string') info.app_version = corps['app_version'];
      if (typeof corps['structure_nom'] === 'string') info.structure_nom = corps['structure_nom'];
      if (typeof corps['revision'] === 'number') info.revision = corps['revision'];
      return { secondaire: true, invite, info };
    }
    return parDefaut;
  } catch {
    return parDefaut;
  }
}

/** The page's own environment. */
export function environnementPage(pontNatif: boolean): EnvironnementDetection {
  return {
    adresse: window.location.href,
    marqueurHote: document.querySelector('meta[name="korvel-wifi-host"]') !== null,
    pontNatif,
    info: async () => {
      const r = await fetch('/api/wifi/info', { headers: { Accept: 'application/json' }, cache: 'no-store' });
      return { ok: r.ok, typeContenu: r.headers.get('content-type') ?? '', corps: () => r.json() };
    },
  };
}

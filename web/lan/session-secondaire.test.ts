import { beforeEach, describe, expect, it } from 'vitest';
import type { StockageWeb } from '../core/stockage-web';
import { conflitsEnAttente, viderConflits } from '../exchange/conflits';
import { ClientLan, type Recuperer } from './client-http';
import { CLE_FILE_HORS_LIGNE, ajouterOperation, lireFile, type OperationEnAttente } from './file-attente';
import { libelleAppareil } from './rejoindre';
import { CLE_JETON, SessionSecondaire } from './session-secondaire';

const T = 'transactions_immo';

function stockage(initial: Record<string, string> = {}): StockageWeb & { donnees: Map<string, string> } {
  const donnees = new Map(Object.entries(initial));
  return {
    donnees,
    getItem: (c) => donnees.get(c) ?? null,
    setItem: (c, v) => void donnees.set(c, v),
    removeItem: (c) => void donnees.delete(c),
  };
}

type Reponse = { status: number; corps?: unknown; texte?: string; etag?: string } | 'reseau';

/** A server on the other end of fetch: each mutation and snapshot answer comes from the script. */
function serveur() {
  const envois: Record<string, unknown>[] = [];
  const suite: Reponse[] = [];
  const snapshots: Reponse[] = [];
  const adresses: string[] = [];
  const recuperer: Recuperer = (url, init) => {
    adresses.push(url);
    const ecrite = url.includes('/api/wifi/mutate');
    if (ecrite) envois.push(JSON.parse(String(init?.body)) as Record<string, unknown>);
    const r = (ecrite ? suite.shift() : snapshots.shift()) ?? { status: 200, corps: { ok: true } };
    if (r === 'reseau') return Promise.reject(new TypeError('Failed to fetch'));
    const texte = r.texte ?? JSON.stringify(r.corps ?? {});
    return Promise.resolve(new Response(r.status === 304 ? null : texte, { status: r.status, headers: r.etag ? { ETag: r.etag } : {} }));
  };
  return { envois, suite, snapshots, adresses, client: new ClientLan(recuperer, null, null, recuperer) };
}

const compte = { id: 'c-awa', identifiant: 'awa', nom_complet: 'Awa Diallo', role: 'operateur' };
const snapshot = (ids: string[], etag = '"r1"'): Reponse => ({
  status: 200,
  etag,
  corps: { ok: true, compte, structure: { nomOrganisme: 'Agence Lagune' }, tables: { [T]: ids.map((id) => ({ id, version_enregistrement: 1 })) } },
});
const upsert = (id: string, op = `op-${id}`): OperationEnAttente => ({ op_uuid: op, type: 'upsert', table: T, record: { id, op_uuid: op }, cree_le: '2026-12-13T10:00:00.000Z' });

async function connecte(s = serveur(), local = stockage()) {
  const session = new SessionSecondaire(s.client, local, stockage());
  s.snapshots.push(snapshot(['a']));
  session.connecter('jeton-1', compte as never, {});
  await session.rafraichir();
  return { session, s, local };
}

beforeEach(() => viderConflits());

describe('device label', () => {
  it.each([
    ['Mozilla/5.0 (Linux; Android 13; SM-A145F)', 'Téléphone / Tablette Android'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X)', 'iPhone / iPad'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'Ordinateur Windows'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_1)', 'Ordinateur Mac'],
    ['Mozilla/5.0 (X11; Linux x86_64)', 'Navigateur collaborateur'],
  ])('%s', (agent, libelle) => expect(libelleAppareil(agent)).toBe(libelle));
});

describe('offline queue', () => {
  it('reads an unreadable or non-list value as empty, and keeps one entry per operation id', () => {
    for (const valeur of ['{pas du json', '{"a":1}', '42']) expect(lireFile(stockage({ [CLE_FILE_HORS_LIGNE]: valeur }))).toEqual([]);
    const file = ajouterOperation(ajouterOperation([upsert('x', 'op-1'), upsert('y', 'op-2')], upsert('x2', 'op-1')), upsert('z', 'op-3'));
    expect(file.map((o) => o.record?.['id'])).toEqual(['y', 'x2', 'z']);
  });

  it('a change made offline shows at once, waits, and leaves the queue once sent', async () => {
    const { session, s, local } = await connecte();
    s.suite.push('reseau');
    const r = await session.soumettre({ type: 'upsert', table: T, record: { id: 'b', op_uuid: 'op-b' } });
    expect(r).toMatchObject({ ok: true, horsLigne: true });
    expect(session.lire().enLigne).toBe(false);
    expect(session.lire().tables[T]!.map((e) => e.id)).toEqual(['b', 'a']);
    expect(lireFile(local).map((o) => o.op_uuid)).toEqual(['op-b']);
    s.snapshots.push(snapshot(['b', 'a'], '"r2"'));
    await session.synchroniser();
    expect(s.envois.at(-1)).toMatchObject({ op_uuid: 'op-b', force: false });
    expect([lireFile(local), session.lire().enLigne, session.lire().file.length]).toEqual([[], true, 0]);
  });

  it('with three queued where the second finds no server, the second and third stay', async () => {
    const { session, s, local } = await connecte();
    local.setItem(CLE_FILE_HORS_LIGNE, JSON.stringify([upsert('1'), upsert('2'), upsert('3')]));
    s.suite.push({ status: 200, corps: { ok: true } }, 'reseau');
    await session.vider();
    expect(lireFile(local).map((o) => o.op_uuid)).toEqual(['op-2', 'op-3']);
    expect(session.lire().enLigne).toBe(false);
  });

  it('keeps an operation queued while a flush runs, and never runs two flushes at once', async () => {
    const { session, s, local } = await connecte();
    local.setItem(CLE_FILE_HORS_LIGNE, JSON.stringify([upsert('1')]));
    const premier = session.vider();
    // Queued between the flush's start and its end, as a save made offline meanwhile would be.
    local.setItem(CLE_FILE_HORS_LIGNE, JSON.stringify([upsert('1'), upsert('4')]));
    const second = session.vider();
    await Promise.all([premier, second]);
    expect(s.envois.map((e) => e['op_uuid'])).toEqual(['op-1']);
    expect(lireFile(local).map((o) => o.op_uuid)).toEqual(['op-4']);
  });

  it('says how many queued operations the principal refused, and notes conflicts for the dialog', async () => {
    const { session, s, local } = await connecte();
    local.setItem(CLE_FILE_HORS_LIGNE, JSON.stringify([upsert('1'), upsert('2'), upsert('3')]));
    s.suite.push(
      { status: 403, corps: { ok: false, erreur: 'Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.' } },
      { status: 409, corps: { ok: false, conflit: true, current: { id: '2', version_enregistrement: 4 } } },
      { status: 400, corps: { ok: false, erreur: 'Table inconnue.' } },
    );
    await session.vider();
    expect(lireFile(local)).toEqual([]);
    expect(session.lire().messageFile).toBe(
      "2 opération(s) refusée(s) par l'appareil maître : Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.",
    );
    expect(conflitsEnAttente().map((c) => [c.id, c.source, c.distant['version_enregistrement']])).toEqual([['2', 'wifi', 4]]);
  });

  it.each<[string, Reponse]>([
    ['une page HTML', { status: 200, texte: '<!doctype html><p>portail captif</p>' }],
    ['un JSON tronqué', { status: 200, texte: '{"ok":tr' }],
    ['une erreur 500', { status: 500, texte: 'Internal Server Error' }],
    ['rien du tout', 'reseau'],
  ])('survives a server answering %s to a snapshot and to a change, losing nothing', async (_cas, reponse) => {
    const { session, s, local } = await connecte();
    s.snapshots.push(reponse);
    await session.rafraichir();
    expect(session.lire().compte).not.toBeNull();
    expect(session.lire().tables[T]!.map((e) => e.id)).toEqual(['a']);
    s.suite.push(reponse);
    const r = await session.soumettre({ type: 'upsert', table: T, record: { id: 'b', op_uuid: 'op-b' } });
    expect(r).toMatchObject({ ok: true, horsLigne: true });
    expect(lireFile(local).map((o) => o.op_uuid)).toEqual(['op-b']);
    expect(session.lire().tables[T]!.map((e) => e.id)).toEqual(['b', 'a']);
  });
});

describe('session', () => {
  it('keeps its tables on an unchanged snapshot and sends the tag it holds', async () => {
    const { session, s } = await connecte();
    const tables = session.lire().tables;
    let entetes: Headers | null = null;
    const direct: Recuperer = (_url, init) => {
      entetes = new Headers(init?.headers);
      return Promise.resolve(new Response(null, { status: 304 }));
    };
    const client = new ClientLan(direct, null, null, direct);
    expect(await client.snapshot('jeton-1', '"r1"')).toEqual({ ok: true, inchange: true });
    expect(entetes!.get('If-None-Match')).toBe('"r1"');
    s.snapshots.push({ status: 304 });
    await session.rafraichir();
    expect(session.lire().tables).toBe(tables);
  });

  it('refreshes from the revision it holds: changes laid over its tables, untouched stores kept, a whole answer replaces', async () => {
    const { session, s } = await connecte();
    s.snapshots.push({ status: 200, etag: '"r5"', corps: { ...(snapshot(['a', 'b', 'c']) as { corps: object }).corps, revision: 5 } });
    await session.rafraichir();
    const autre = session.lire().tables['clients_immo'];
    const fiche = (id: string, v: number) => ({ id, version_enregistrement: v });
    s.snapshots.push({
      status: 200,
      etag: '"r7"',
      corps: { ok: true, compte, revision: 7, depuis: 5, tables: { [T]: [fiche('b', 2), fiche('d', 1), { pas: 'de id' }] }, supprimes: { [T]: ['c', 'absent', 4] } },
    });
    await session.rafraichir();
    expect(s.adresses.at(-1)).toBe('/api/wifi/snapshot?depuis=5');
    expect(session.lire().tables[T]).toEqual([fiche('a', 1), fiche('b', 2), fiche('d', 1)]);
    expect(session.lire().tables['clients_immo']).toBe(autre);
    // An answer built on another revision than the one held is not laid over: the next is whole.
    s.snapshots.push({ status: 200, corps: { ok: true, compte, revision: 9, depuis: 6, tables: { [T]: [fiche('z', 1)] } } });
    await session.rafraichir();
    expect(session.lire().tables[T]).toEqual([fiche('z', 1)]);
  });

  it("a revoked session goes back to the join screen with the server's message and keeps the queue", async () => {
    const sessionStockage = stockage();
    const s = serveur();
    const local = stockage({ [CLE_FILE_HORS_LIGNE]: JSON.stringify([upsert('q')]) });
    const session = new SessionSecondaire(s.client, local, sessionStockage);
    s.snapshots.push(snapshot(['a']));
    session.connecter('jeton-1', compte as never, {});
    expect(sessionStockage.getItem(CLE_JETON)).toBe('jeton-1');
    s.snapshots.push({ status: 401, corps: { ok: false, erreur: 'Session révoquée par le Propriétaire.' } });
    await session.rafraichir();
    await session.rafraichir();
    expect([session.lire().compte, session.lire().messageDeconnexion]).toEqual([null, 'Session révoquée par le Propriétaire.']);
    expect(sessionStockage.getItem(CLE_JETON)).toBeNull();
    expect(lireFile(local).map((o) => o.op_uuid)).toEqual(['op-q']);
  });

  it('keeping the local version of a conflict sends it forced above the remote version and cleans the queue', async () => {
    const { session, s, local } = await connecte();
    local.setItem(CLE_FILE_HORS_LIGNE, JSON.stringify([upsert('a'), upsert('autre')]));
    await session.resoudreConflit({ table: T, id: 'a', local: { id: 'a', montant: 5 }, distant: { id: 'a', version_enregistrement: 7 }, source: 'wifi' }, 'local');
    expect(s.envois.at(-1)).toMatchObject({ type: 'upsert', table: T, record: { id: 'a', montant: 5 }, base_version: 7, force: true });
    expect(lireFile(local).map((o) => o.record?.['id'])).toEqual(['autre']);
  });
});

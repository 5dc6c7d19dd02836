import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { dansTransaction, requete } from '../core/base';
import { baseNeuve } from '../core/base-essai';
import type { Enregistrement } from '../core/definition';
import * as enregistrements from '../core/enregistrements';
import { chargerExemples, effacerExemples } from '../core/exemples';
import { lireEntreesRecentes, type EntreeJournal } from '../core/journal';
import { lireEnregistrements } from '../core/lecture';
import { structureParDefaut } from '../core/parametres';
import { lireTombstones } from '../core/tombstones';
import { ecrireCompte, MAGASIN_COMPTES, lireComptes } from '../security/comptes';
import { bail, paiement } from '../loyers/essai.test-outil';
import { ecrireInvitationsDansTransaction, lireInvitations, type Invitation } from '../security/invitations';
import type { Compte } from '../security/roles';
import { basculerPartage, cycleTirage, reinitialiserPilote, revoquerAppareil, statutLan } from './pilote';
import { texteSnapshot } from './snapshot';
import { CLE_TIREES, lireTireesEnAttente, oublierTireesConnues } from './tirage';

vi.mock('../core/enregistrements', async (original) => {
  const m = await original<typeof import('../core/enregistrements')>();
  return { ...m, enregistrer: vi.fn(m.enregistrer) };
});

const T = 'transactions_immo';
const global = globalThis as { korvelNatif?: unknown };

/** A native bridge that answers like the host's LAN commands and records every call. */
function pontFactice() {
  const appels: { commande: string; args: Record<string, unknown> }[] = [];
  let tirees: unknown[] = [];
  const pont = {
    appels,
    tirer(reponse: unknown) {
      tirees.push(reponse);
    },
    invoke: (commande: string, args: Record<string, unknown>) => {
      appels.push({ commande, args });
      const statut = { actif: true, ip: '192.168.1.20', port: 47820, url_base: 'http://192.168.1.20:47820', sessions: [], revision: 3 };
      switch (commande) {
        case 'demarrer_serveur_wifi':
        case 'etat_serveur_wifi':
          return Promise.resolve(JSON.stringify(statut));
        case 'maj_snapshot_wifi':
          return Promise.resolve(JSON.stringify({ ok: true, revision: 4 }));
        case 'tirer_mutations_wifi': {
          const [premiere, ...reste] = tirees;
          tirees = reste;
          return Promise.resolve(JSON.stringify(premiere ?? { mutations: [], comptes_maj: null, invitations_maj: null, sessions: [], revision: 3 }));
        }
        default:
          return Promise.resolve(null);
      }
    },
  };
  global.korvelNatif = pont;
  return pont;
}

const journal = async () =>
  (await dansTransaction('journal', 'readonly', (tx) => requete(tx.objectStore('journal').getAll() as IDBRequest<EntreeJournal[]>)))
    .sort((a, b) => (a.horodatage < b.horodatage ? -1 : 1))
    .map((e) => `${e.utilisateur} ${e.action} ${e.cible}`);

const fiche = (id: string, extra: Record<string, unknown> = {}) => ({ id, op_uuid: `op-${id}`, numero_dossier: id, version_enregistrement: 1, ...extra });
const publications = (pont: ReturnType<typeof pontFactice>) => pont.appels.filter((a) => a.commande === 'maj_snapshot_wifi').length;

beforeEach(async () => {
  await baseNeuve();
  reinitialiserPilote();
  oublierTireesConnues();
});
afterEach(() => {
  reinitialiserPilote();
  delete global.korvelNatif;
});

describe('snapshot', () => {
  it('leaves training records out, fills expire_le_ms and follows the catalogue', () => {
    const base = { op_uuid: 'o', version_enregistrement: 1, cree_le: '', modifie_le: '', est_exemple: false };
    const texte = texteSnapshot({
      structure: structureParDefaut(),
      comptes: [],
      invitations: [{ code: '123456', expire_le: '2026-12-13T10:15:00.000Z' }, { code: '654321', expire_le_ms: 5 }],
      tables: new Map<string, readonly Enregistrement[]>([[T, [{ ...base, id: 'reel', est_formation: false }, { ...base, id: 'essai', est_formation: true }]]]),
      tombstones: [{ table: T, id: 'x', deleted_at: '2026-12-01T00:00:00.000Z', deleted_by: 'awa' }],
    });
    const s = JSON.parse(texte) as Record<string, unknown> & { tables: Record<string, { id: string }[]>; invitations: { expire_le_ms: number }[] };
    expect(Object.keys(s)).toEqual(['app_nom', 'app_version', 'identifiant_paquet', 'structure', 'comptes', 'invitations', 'tables', 'tombstones']);
    expect([s['app_nom'], s['app_version'], s['identifiant_paquet']]).toEqual(['KORVEL Agence Immobilière Pro', '1.0.1', 'com.korvel.agence_immobiliere']);
    expect(Object.keys(s.tables)).toEqual(['transactions_immo', 'mandats_baremes', 'portefeuille_biens', 'clients_immo', 'caisse_immo', 'baux', 'encaissements', 'operations_proprietaires', 'documents_emis']);
    expect(s.tables[T]!.map((e) => e.id)).toEqual(['reel']);
    expect(s.invitations.map((i) => i.expire_le_ms)).toEqual([Date.parse('2026-12-13T10:15:00.000Z'), 5]);
  });
});

describe('pull cycle', () => {
  it('applies upserts and deletes as the collaborator, skips what is not a module change, then publishes once', async () => {
    const pont = pontFactice();
    await enregistrements.enregistrer(T, fiche('a-supprimer'), 'proprietaire');
    expect(await basculerPartage('proprietaire')).toBe(
      "Partage Wi-Fi local actif sur http://192.168.1.20:47820. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.",
    );
    pont.tirer({
      mutations: [
        { op_uuid: 'op-n1', type: 'upsert', table: T, record: fiche('n1'), utilisateur: 'awa' },
        { op_uuid: 'op-d', type: 'delete', table: T, id: 'a-supprimer', utilisateur: 'awa' },
        { op_uuid: 'op-x', type: 'upsert', table: 'comptes', record: { id: 'pirate', role: 'proprietaire' }, utilisateur: 'awa' },
        { op_uuid: 'op-y', type: 'upsert', table: T, record: { sans: 'id' }, utilisateur: 'awa' },
        { op_uuid: 'op-z', type: 'delete', table: T, utilisateur: 'awa' },
        { op_uuid: 'op-s', type: 'upsert', table: T, record: fiche('sans-auteur') },
      ],
      sessions: [{ token: 'jeton-1', identifiant: 'awa', device_label: 'iPhone / iPad' }],
      revision: 9,
    });
    const avant = publications(pont);
    await cycleTirage();
    expect((await lireEnregistrements(T)).map((e) => e.id).sort()).toEqual(['n1', 'sans-auteur']);
    expect((await lireTombstones()).map((t) => [t.id, t.deleted_by])).toEqual([['a-supprimer', 'awa']]);
    expect(await journal()).toEqual(
      expect.arrayContaining(['awa CREATION transactions_immo:n1', 'awa SUPPRESSION_GROUPEE transactions_immo', 'collab_wifi CREATION transactions_immo:sans-auteur']),
    );
    expect((await lireComptes()).map((c) => c.id)).not.toContain('pirate');
    expect([statutLan().sessions.map((s) => s.token), statutLan().revision]).toEqual([['jeton-1'], 9]);
    expect(publications(pont)).toBe(avant + 1);
    // Nothing new: an idle cycle publishes nothing.
    await cycleTirage();
    expect(publications(pont)).toBe(avant + 1);
  });

  it('never lets a change set the example or training flag, nor a record beyond the bounds in', async () => {
    const pont = pontFactice();
    await enregistrements.enregistrer(T, fiche('caisse', { montant_total: 1_200_000 }), 'proprietaire', { exemple: false });
    await chargerExemples('proprietaire');
    await basculerPartage('proprietaire');
    const change = (op: string, record: Record<string, unknown>) => ({ op_uuid: op, type: 'upsert', table: T, record, utilisateur: 'awa' });
    pont.tirer({
      mutations: [
        change('op-1', { ...fiche('caisse', { montant_total: 1_200_000 }), op_uuid: 'op-1', est_exemple: true, est_formation: true }),
        change('op-2', { ...fiche('neuve'), op_uuid: 'op-2', est_exemple: true, est_formation: true }),
        change('op-3', { ...fiche('ex-module1-1'), op_uuid: 'op-3', est_exemple: false }),
        change('op-4', fiche('profonde', { x: JSON.parse(`${'{"x":'.repeat(40)}1${'}'.repeat(40)}`) as unknown })),
        change('op-5', fiche('grosse', { observations: 'x'.repeat(300_000) })),
      ],
    });
    await cycleTirage();
    const stockes = new Map((await lireEnregistrements(T)).map((e) => [e.id, [e.est_exemple, e.est_formation]]));
    expect([stockes.get('caisse'), stockes.get('neuve'), stockes.get('ex-module1-1')]).toEqual([[false, false], [false, false], [true, false]]);
    expect([stockes.has('profonde'), stockes.has('grosse')]).toEqual([false, false]);
    // Removing the examples takes only the records the owner's side marked as such.
    expect(await effacerExemples('proprietaire')).toBe(24);
    expect((await lireEnregistrements(T)).map((e) => e.id).sort()).toEqual(['caisse', 'neuve']);
  });

  it("takes a collector's payment on a known lease, and refuses leases and payments with bad values by a journal entry", async () => {
    const pont = pontFactice();
    // A manager, whose role lets a lease in: only its values are refused.
    await ecrireCompte({ id: 'c-awa', identifiant: 'awa', nom_affiche: 'Awa', nom_complet: 'Awa Diallo', role: 'gestionnaire', sel_hex: '', pin_hash_hex: '', actif: true, cree_le: '2026-12-01T00:00:00.000Z' });
    await enregistrements.enregistrer('baux', { ...bail() }, 'proprietaire');
    await basculerPartage('proprietaire');
    pont.tirer({
      mutations: [
        { op_uuid: 'op-e1', type: 'upsert', table: 'encaissements', record: paiement('E1', '05/12/2026', 250000, { etat: 'À vérifier', encaisse_par: 'awa' }), utilisateur: 'awa' },
        { op_uuid: 'op-e2', type: 'upsert', table: 'encaissements', record: paiement('E2', '05/12/2026', 250000, { bail: 'B404' }), utilisateur: 'awa' },
        { op_uuid: 'op-b2', type: 'upsert', table: 'baux', record: bail({ id: 'B2', jour_echeance: 0 }), utilisateur: 'awa' },
      ],
      sessions: [],
      revision: 9,
    });
    await cycleTirage();
    expect((await lireEnregistrements('encaissements')).map((e) => [e.id, e['etat'], e.version_enregistrement])).toEqual([['E1', 'À vérifier', 1]]);
    expect((await lireEnregistrements('baux')).map((e) => e.id)).toEqual(['B1']);
    const refus = (await lireEntreesRecentes(3)).map((e) => [e.utilisateur, e.action, e.cible, e.details]);
    expect(refus).toEqual([
      ['awa', 'REFUS_MODIFICATION_WIFI', 'baux:B2', "Bail « B2 » : Le jour d'échéance doit être un nombre entier compris entre 1 et 31."],
      ['awa', 'REFUS_MODIFICATION_WIFI', 'encaissements:E2', "Encaissement « E2 » : Le bail « B404 » n'existe pas : l'encaissement ne peut pas lui être rattaché."],
      ['awa', 'CREATION', 'encaissements:E1', 'version=1; montant=250000; mode=Espèces; etat=À vérifier'],
    ]);
    expect(await lireTireesEnAttente()).toEqual([]);
  });

  it("refuses a phone's deletion of a client an active lease refers to, by a journal entry, and keeps the client", async () => {
    const pont = pontFactice();
    await enregistrements.enregistrer('clients_immo', { id: 'L1', nom_complet: 'Mme Prisca Moukoko' }, 'proprietaire');
    await enregistrements.enregistrer('portefeuille_biens', { id: 'BIEN1', designation: 'Villa Bacongo' }, 'proprietaire');
    await enregistrements.enregistrer('baux', { ...bail() }, 'proprietaire');
    await basculerPartage('proprietaire');
    pont.tirer({ mutations: [{ op_uuid: 'op-d1', type: 'delete', table: 'clients_immo', id: 'L1', utilisateur: 'awa' }], sessions: [], revision: 9 });
    const avant = publications(pont);
    await cycleTirage();
    expect((await lireEnregistrements('clients_immo')).map((e) => e.id)).toEqual(['L1']);
    expect(await lireTombstones()).toEqual([]);
    const [refus] = (await lireEntreesRecentes(1)).map((e) => [e.utilisateur, e.action, e.cible, e.details]);
    expect(refus).toEqual([
      'awa', 'REFUS_MODIFICATION_WIFI', 'clients_immo:L1', 'Suppression impossible : cette fiche est utilisée par le bail actif « Mme Prisca Moukoko — Villa Bacongo ».',
    ]);
    expect(publications(pont)).toBe(avant + 1);
    expect(await lireTireesEnAttente()).toEqual([]);
  });

  it('keeps drained changes when a cycle fails half-way and applies them at the next one', async () => {
    const pont = pontFactice();
    await basculerPartage('proprietaire');
    pont.tirer({ mutations: [
      { op_uuid: 'op-1', type: 'upsert', table: T, record: fiche('f1'), utilisateur: 'awa' },
      { op_uuid: 'op-2', type: 'upsert', table: T, record: fiche('f2'), utilisateur: 'awa' },
    ] });
    vi.mocked(enregistrements.enregistrer).mockImplementationOnce(() => Promise.reject(new Error('disque plein')));
    await cycleTirage();
    expect(await lireEnregistrements(T)).toEqual([]);
    expect((await lireTireesEnAttente()).map((m) => m.op_uuid)).toEqual(['op-1', 'op-2']);
    await cycleTirage();
    expect((await lireEnregistrements(T)).map((e) => e.id).sort()).toEqual(['f1', 'f2']);
    const reste = await dansTransaction('meta', 'readonly', (tx) => requete(tx.objectStore('meta').get(CLE_TIREES)));
    expect(reste).toBeUndefined();
  });

  it('takes only first-access credentials from the server accounts, and only statuses from its invitations', async () => {
    const pont = pontFactice();
    const revoque: Compte = {
      id: 'c-awa', identifiant: 'awa', nom_affiche: 'Awa', nom_complet: 'Awa Diallo', role: 'operateur', sel_hex: 'aa', pin_hash_hex: 'p0',
      mot_de_passe_hash_hex: 'm0', actif: false, premier_acces: true, cree_le: '2026-12-01T00:00:00.000Z',
    };
    const invitation = (code: string): Invitation => ({
      code, collaborateur_id: 'c-awa', identifiant: 'awa', nom_complet: 'Awa Diallo', telephone_whatsapp: '', lien_local: '', cree_le: '', expire_le: '', expire_le_ms: 0, statut: 'active',
    });
    await dansTransaction([MAGASIN_COMPTES, 'meta'], 'readwrite', async (tx) => {
      await requete(tx.objectStore(MAGASIN_COMPTES).put(revoque));
      await ecrireInvitationsDansTransaction(tx, [invitation('222222'), invitation('111111')]);
    });
    await basculerPartage('proprietaire');
    pont.tirer({
      mutations: [],
      comptes_maj: [{ ...revoque, actif: true, role: 'gestionnaire', sel_hex: 'bb', pin_hash_hex: 'p1', mot_de_passe_hash_hex: 'm1', premier_acces: false }, { id: 'inconnu', role: 'proprietaire' }],
      invitations_maj: [{ ...invitation('111111'), statut: 'consommee' }, { ...invitation('999999'), statut: 'active' }],
    });
    await cycleTirage();
    expect(await lireComptes()).toEqual([{ ...revoque, sel_hex: 'bb', pin_hash_hex: 'p1', mot_de_passe_hash_hex: 'm1', premier_acces: false }]);
    expect((await lireInvitations()).map((i) => `${i.code}:${i.statut}`)).toEqual(['222222:active', '111111:consommee']);
  });

  it('stops, revokes a device and journals both; without the bridge the toggle only explains', async () => {
    const pont = pontFactice();
    await basculerPartage('proprietaire');
    const session = { token: 'abcdefghijklmnop', identifiant: 'awa', device_label: 'iPhone / iPad' };
    expect(await revoquerAppareil(session, 'proprietaire')).toBe('Appareil « awa (iPhone / iPad) » déconnecté et révoqué immédiatement.');
    expect(pont.appels.at(-1)).toEqual({ commande: 'revoquer_session_wifi', args: { token: 'abcdefghijklmnop' } });
    expect(await basculerPartage('proprietaire')).toBe('Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.');
    expect(statutLan().actif).toBe(false);
    expect((await journal()).filter((l) => l.includes('WIFI'))).toEqual([
      'proprietaire DEMARRAGE_WIFI_LOCAL http://192.168.1.20:47820',
      'proprietaire REVOCATION_APPAREIL_WIFI awa (iPhone / iPad)',
      'proprietaire ARRET_WIFI_LOCAL serveur_lan',
    ]);
    delete global.korvelNatif;
    expect(await basculerPartage('proprietaire')).toMatch(/^Le serveur Wi-Fi local intégré s'exécute nativement/);
  });
});

import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { baseNeuve } from '../core/base-essai';
import * as enregistrements from '../core/enregistrements';
import { basculerPartage, cycleTirage, reinitialiserPilote } from './pilote';

const T = 'transactions_immo';

interface Changements {
  tables: Record<string, { id: string }[]>;
  supprimes: Record<string, string[]>;
  tombstones: { id: string }[];
}
const global = globalThis as { korvelNatif?: unknown };

/**
 * A native bridge that names publications as the host does and refuses a partial one that does
 * not build on its last publication; `oublier()` stands for a host restarted behind the page.
 */
function hoteFactice() {
  const appels: { commande: string; args: Record<string, string> }[] = [];
  let derniere = '';
  let n = 0;
  const nommer = () => (derniere = `p${++n}`);
  global.korvelNatif = {
    invoke: (commande: string, args: Record<string, string>) => {
      appels.push({ commande, args });
      switch (commande) {
        case 'demarrer_serveur_wifi':
          return Promise.resolve(JSON.stringify({ actif: true, url_base: 'http://192.168.1.20:47820', sessions: [], revision: 41, publication: nommer() }));
        case 'maj_snapshot_wifi':
          return Promise.resolve(JSON.stringify({ ok: true, revision: 2, publication: nommer() }));
        case 'maj_partielle_snapshot_wifi':
          if (args['base'] !== derniere) return Promise.reject(new Error('Publication de référence inconnue.'));
          return Promise.resolve(JSON.stringify({ ok: true, revision: 3, publication: nommer() }));
        case 'tirer_mutations_wifi':
          return Promise.resolve(JSON.stringify({ mutations: [], sessions: [], revision: 41 }));
        default:
          return Promise.resolve(null);
      }
    },
  };
  return {
    dernierEntier: () => JSON.parse(appels.filter((a) => a.commande === 'maj_snapshot_wifi').at(-1)?.args['snapshotJson'] ?? '{}') as { revision?: number },
    publications: () => appels.filter((a) => a.commande.startsWith('maj_')).map((a) => a.commande),
    derniersChangements: () => JSON.parse(appels.at(-1)?.args['changementsJson'] ?? '{}') as Changements,
    oublier: () => void (derniere = ''),
  };
}

const fiche = (id: string, montant = 1) => ({ id, op_uuid: `op-${id}-${montant}`, numero_dossier: id, montant_total: montant, version_enregistrement: 1 });

beforeEach(async () => {
  await baseNeuve();
  reinitialiserPilote();
});
afterEach(() => {
  reinitialiserPilote();
  delete global.korvelNatif;
});

describe('publications to the LAN server', () => {
  it('sends only the records written or removed since the last publication, and publishes whole when the host lost it', async () => {
    const hote = hoteFactice();
    await enregistrements.enregistrer(T, fiche('garde'), 'proprietaire');
    await enregistrements.enregistrer(T, fiche('partira'), 'proprietaire');
    await basculerPartage('proprietaire');

    await enregistrements.enregistrer(T, fiche('nouvelle'), 'proprietaire');
    await enregistrements.enregistrer(T, { ...fiche('garde', 2) }, 'proprietaire');
    await enregistrements.supprimer(T, ['partira'], 'proprietaire');
    await cycleTirage();
    expect(hote.publications()).toEqual(['maj_partielle_snapshot_wifi']);
    const changements = hote.derniersChangements();
    expect(changements.tables[T]!.map((e) => e.id).sort()).toEqual(['garde', 'nouvelle']);
    expect(changements.supprimes).toEqual({ [T]: ['partira'] });
    expect(changements.tombstones.map((t) => t.id)).toEqual(['partira']);
    expect(Object.keys(changements)).toEqual(['app_nom', 'app_version', 'identifiant_paquet', 'structure', 'comptes', 'invitations', 'tables', 'supprimes', 'tombstones']);

    // Nothing changed: nothing sent. A host that lost the page's last publication gets it whole.
    await cycleTirage();
    expect(hote.publications()).toHaveLength(1);
    hote.oublier();
    await enregistrements.enregistrer(T, fiche('apres'), 'proprietaire');
    await cycleTirage();
    expect(hote.publications()).toEqual(['maj_partielle_snapshot_wifi', 'maj_partielle_snapshot_wifi', 'maj_snapshot_wifi']);
    // It carries the last revision the page saw, below which the host never counts again.
    expect(hote.dernierEntier().revision).toBe(41);
    await enregistrements.enregistrer(T, fiche('ensuite'), 'proprietaire');
    await cycleTirage();
    expect(hote.publications().at(-1)).toBe('maj_partielle_snapshot_wifi');
    expect(hote.derniersChangements().tables[T]!.map((e) => e.id)).toEqual(['ensuite']);
  });
});

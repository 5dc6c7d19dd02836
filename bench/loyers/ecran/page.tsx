// Bench page in Chromium's real IndexedDB: 2 000 leases and 48 000 payments (with their tenants,
// owners and properties) read through the application's path against a bare getAll of the same
// stores, and the rent screen on a phone opened on the Impayés tab, to its painted cards.
import { createRoot, type Root } from 'react-dom/client';
import { dansTransaction, requete } from '../../../web/core/base';
import { lireEnregistrements, viderMemoireLectures } from '../../../web/core/lecture';
import { MAGASIN_BAUX, MAGASIN_ENCAISSEMENTS } from '../../../web/core/magasins';
import { permissionsDuRole } from '../../../web/security/roles';
import { structureParDefaut } from '../../../web/core/parametres';
import { EcranLoyers } from '../../../web/loyers/ecrans/EcranLoyers';
import { donneesDesTables, lireDonneesLoyers, TABLE_BIENS, TABLE_CLIENTS, TABLES_LOYERS } from '../../../web/loyers/ecrans/donnees';
import { baseVide, mediane } from '../../commun/donnees';
import { donnees } from '../banc';
import '../../../web/style.css';
import '../../../web/ui/controles.css';
import '../../../web/shell/shell.css';

const META = { version_enregistrement: 1, cree_le: '2025-01-01T08:00:00.000Z', modifie_le: '2025-01-01T08:00:00.000Z', est_exemple: false, est_formation: false };

async function preparer(): Promise<{ baux: number; encaissements: number }> {
  await baseVide();
  const { baux, encaissements } = donnees();
  const avecMeta = (f: object, i: number) => ({ ...META, op_uuid: `op-${i}`, ...f });
  const clients = new Map<string, Record<string, unknown>>();
  for (const b of baux) {
    clients.set(b.locataire, { id: b.locataire, nom_complet: `Locataire ${b.locataire.slice(10)} Mabiala` });
    clients.set(b.proprietaire, { id: b.proprietaire, nom_complet: `Propriétaire ${b.proprietaire.slice(13)} Ngoma` });
  }
  const tables: [string, object[]][] = [
    [MAGASIN_BAUX, baux],
    [MAGASIN_ENCAISSEMENTS, encaissements],
    [TABLE_CLIENTS, [...clients.values()]],
    [TABLE_BIENS, baux.map((b) => ({ id: b.bien, designation: `Appartement ${b.bien.slice(5)}` }))],
  ];
  for (const [table, fiches] of tables) {
    for (let debut = 0; debut < fiches.length; debut += 8000) {
      await dansTransaction(table, 'readwrite', (tx) => {
        const magasin = tx.objectStore(table);
        fiches.slice(debut, debut + 8000).forEach((f, i) => magasin.put(avecMeta(f, debut + i)));
      });
    }
  }
  return { baux: baux.length, encaissements: encaissements.length };
}

function getAllNu(tables: readonly string[]): Promise<number> {
  return Promise.all(tables.map((t) => dansTransaction(t, 'readonly', async (tx) => (await requete(tx.objectStore(t).getAll())).length))).then((n) => n.reduce((a, b) => a + b, 0));
}

async function chrono(travail: () => Promise<unknown>): Promise<number> {
  const t0 = performance.now();
  await travail();
  return performance.now() - t0;
}

/**
 * Round by round, a bare getAll and the application's read of the same stores (its memory emptied
 * first): the two rent stores through `lireEnregistrements` and the checks `lireDonneesLoyers`
 * applies, and the whole `lireDonneesLoyers` (five stores) against a bare getAll of those five.
 */
async function lecture(tours: number) {
  const deux = [MAGASIN_BAUX, MAGASIN_ENCAISSEMENTS];
  const r = { nuDeux: [] as number[], appliDeux: [] as number[], nuCinq: [] as number[], appliCinq: [] as number[] };
  // The order alternates round by round: a read right after another of the same store finds it
  // warmer, and neither side should always get that.
  const paire = async (nu: () => Promise<unknown>, appli: () => Promise<unknown>, t: number) => {
    if (t % 2 === 0) return [await chrono(nu), await chrono(appli)] as const;
    const a = await chrono(appli);
    return [await chrono(nu), a] as const;
  };
  for (let t = 0; t < tours; t++) {
    const [nuDeux, appliDeux] = await paire(
      () => getAllNu(deux),
      async () => {
        viderMemoireLectures();
        const [baux, encaissements] = await Promise.all(deux.map((table) => lireEnregistrements(table)));
        donneesDesTables({ [MAGASIN_BAUX]: baux, [MAGASIN_ENCAISSEMENTS]: encaissements }, false);
      },
      t,
    );
    r.nuDeux.push(nuDeux);
    r.appliDeux.push(appliDeux);
    const [nuCinq, appliCinq] = await paire(
      () => getAllNu(TABLES_LOYERS),
      () => {
        viderMemoireLectures();
        return lireDonneesLoyers(false);
      },
      t,
    );
    r.nuCinq.push(nuCinq);
    r.appliCinq.push(appliCinq);
  }
  // The checks alone, over the lists already in memory: what the application's path adds to a bare read.
  const listes = await Promise.all(deux.map((table) => lireEnregistrements(table)));
  const controles: number[] = [];
  for (let t = 0; t < tours; t++) {
    controles.push(await chrono(async () => donneesDesTables({ [MAGASIN_BAUX]: listes[0], [MAGASIN_ENCAISSEMENTS]: listes[1] }, false)));
  }
  const rapport = (a: number[], n: number[]) => mediane(a.map((x, i) => x / n[i]!));
  return {
    nuDeux: mediane(r.nuDeux), appliDeux: mediane(r.appliDeux), rapportDeux: rapport(r.appliDeux, r.nuDeux),
    controles: mediane(controles),
    nuCinq: mediane(r.nuCinq), appliCinq: mediane(r.appliCinq), rapportCinq: rapport(r.appliCinq, r.nuCinq),
  };
}

let racine: Root | null = null;
const conteneur = document.getElementById('root')!;
const rien = () => {};

/** Resolves once the frame after `pret()` turned true has been painted, with the time since `t0`. */
function peint(t0: number, pret: () => boolean): Promise<number> {
  return new Promise((ok) => {
    const image = () => {
      // The task after this frame's callbacks runs once the frame has been painted.
      if (pret()) setTimeout(() => ok(performance.now() - t0), 0);
      else requestAnimationFrame(image);
    };
    requestAnimationFrame(image);
  });
}

const impayesPeints = () => conteneur.querySelectorAll('.korvel-loyers-impayes-cartes .korvel-loyers-carte').length > 0;

/** The rent screen on a phone, on the Échéancier, its data read; resolves once it is painted. */
async function ouvrirEcran(onglet: 'echeancier' | 'impayes'): Promise<number> {
  racine?.unmount();
  racine = createRoot(conteneur);
  const t0 = performance.now();
  racine.render(
    <main className="korvel-principal">
      <EcranLoyers
        utilisateur="gerant"
        permissions={permissionsDuRole('proprietaire')}
        formation={false}
        telephone
        secondaire={null}
        structure={structureParDefaut()}
        delaiGrace={5}
        tauxHonorairesDefaut={10}
        {...(onglet === 'impayes' ? { vueInitiale: { type: 'onglet', onglet: 'impayes' } as const } : {})}
        donneesModifiees={rien}
        formulaireModifie={rien}
        vueChangee={rien}
      />
    </main>,
  );
  return peint(t0, onglet === 'impayes' ? impayesPeints : () => conteneur.querySelectorAll('.korvel-loyers-carte').length > 0);
}

/** From a press on the Impayés tab (the screen open on the Échéancier) to the painted cards. */
async function ongletImpayes(): Promise<number> {
  const bouton = (nom: string) => [...conteneur.querySelectorAll<HTMLButtonElement>('[role=tab]')].find((b) => b.textContent === nom)!;
  bouton('Échéancier').click();
  await peint(performance.now(), () => !impayesPeints() && conteneur.querySelectorAll('.korvel-loyers-carte').length > 0);
  const t0 = performance.now();
  bouton('Impayés').click();
  return peint(t0, impayesPeints);
}

const compter = () => ({ cartes: conteneur.querySelectorAll('.korvel-loyers-carte').length, largeur: document.documentElement.scrollWidth });

Object.assign(globalThis, { bancLoyers: { preparer, lecture, ouvrirEcran, ongletImpayes, compter } });

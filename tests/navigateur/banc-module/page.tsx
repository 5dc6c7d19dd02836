// A page that shows one module screen on its own, with its inputs taken from the address:
// ?module=module1&role=lecteur&formation=1&secondaire=1&exemples=1&dossiers=20000&theme=sombre;
// module=essai-references shows a small definition over the leases whose fields are references,
// with clients, properties and leases to point to (one lease's tenant deleted); references=1 adds
// those records to another module's page.
// Browser tests and the benchmark drive it; `window.banc` exposes what they need to look at.
import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { dansTransaction, requete, utiliserFabrique } from '../../../web/core/base';
import { definitionParId } from '../../../web/core/catalogue';
import type { Enregistrement } from '../../../web/core/definition';
import { chargerExemples } from '../../../web/core/exemples';
import { lireEnregistrements, signalerEcriture, viderMemoireLectures } from '../../../web/core/lecture';
import { recalculer } from '../../../web/core/modele';
import { enregistrerPlusieurs, type Ecriture } from '../../../web/core/enregistrements';
import { MAGASIN_BAUX, MAGASIN_BIENS, MAGASIN_CLIENTS } from '../../../web/core/magasins';
import { EcranModule, type VueEcran } from '../../../web/shell/module/EcranModule';
import { DEFINITION_ESSAI_REFERENCES } from '../../../web/shell/module/essai-references.test-outil';
import type { Mutation, ReponseSoumission } from '../../../web/shell/module/operations';
// In the application the module screen sits among the page's and the shell's style sheets; the
// page loads the same ones so that it looks the same.
import '../../../web/style.css';
import '../../../web/ui/controles.css';
import '../../../web/shell/shell.css';
import '../../../web/shell/barres.css';
import '../../../web/shell/tableau-de-bord.css';

const parametres = new URLSearchParams(location.search);
const definition = parametres.get('module') === DEFINITION_ESSAI_REFERENCES.id ? DEFINITION_ESSAI_REFERENCES : definitionParId(parametres.get('module') ?? 'module1');
const role = parametres.get('role') ?? 'proprietaire';
const permissions = { peutEcrire: role !== 'lecteur', peutSupprimer: role === 'proprietaire' || role === 'gestionnaire' };
document.documentElement.dataset['theme'] = parametres.get('theme') === 'sombre' ? 'sombre' : 'clair';

interface Banc {
  pret: boolean;
  vues: VueEcran[];
  sale: boolean;
  donneesModifiees: number;
  calendrier: boolean;
  mutations: Mutation[];
  reponse: ReponseSoumission;
  lire: (table: string) => Promise<readonly Enregistrement[]>;
}
const banc: Banc = {
  pret: false, vues: [], sale: false, donneesModifiees: 0, calendrier: false, mutations: [], reponse: { ok: true },
  lire: (table) => lireEnregistrements(table),
};
(window as unknown as { banc: Banc }).banc = banc;

function dossier(i: number): Record<string, unknown> {
  const d = definitionParId('module1');
  const jour = String((i % 28) + 1).padStart(2, '0');
  const mois = String((i % 12) + 1).padStart(2, '0');
  const instant = new Date(Date.UTC(2026, 0, 1) + i * 60000).toISOString();
  return {
    ...recalculer(d, {
      numero_dossier: `DOS-2026-${String(i).padStart(5, '0')}`, date_operation: `${jour}/${mois}/2026`, date_echeance: `${jour}/${mois}/2027`,
      nom_client: `Client ${i} Mabiala`, type_transaction: d.champs[4]!.options![i % 5], bien_concerne: `Appartement F${(i % 5) + 1} — quartier ${i % 40}`,
      quantite: (i % 12) + 1, prix_unitaire: 50000 + (i % 30) * 10000, montant_verse: (i % 9) * 25000, mode_paiement: 'Espèces',
      statut: d.champs[12]!.options![i % 4], observations: 'Bail signé, caution versée.',
    }),
    id: `dos-${i}`, op_uuid: `op-${i}`, version_enregistrement: 1, cree_le: instant, modifie_le: instant, est_exemple: false, est_formation: false,
  };
}

/** 120 clients (more than the picker draws), three properties, two leases, one of a client since deleted. */
function ecrituresReferences(): Ecriture[] {
  const prenoms = ['Élodie', 'Prisca', 'Gildas', 'Alain', 'Zoé', 'Brice'];
  const clients = Array.from({ length: 120 }, (_, i) => ({
    table: MAGASIN_CLIENTS,
    enregistrement: { id: `c${i}`, code_contact: `CLI-2026-${String(i).padStart(4, '0')}`, nom_complet: `${prenoms[i % prenoms.length]} ${['Moukoko', 'Ngoma', 'Mabiala', 'Bantsimba'][i % 4]} ${i}`, telephone: `+242 06 600 ${String(i).padStart(2, '0')} 00` },
  }));
  const biens = ['Appartement F3 — Centre-Ville', 'Villa Bacongo', 'Local commercial — Poto-Poto'].map((designation, i) => ({
    table: MAGASIN_BIENS,
    enregistrement: { id: `b${i}`, code_bien: `POR-2026-000${i}`, designation, categorie_bien: 'Appartement' },
  }));
  const baux = [
    { id: 'l1', locataire: 'c1', bien: 'b0', loyer: 250000, etat: 'Actif' },
    { id: 'l2', locataire: 'parti', bien: 'b1', loyer: 300000, etat: 'Résilié' },
  ].map((enregistrement) => ({ table: MAGASIN_BAUX, enregistrement }));
  return [...clients, ...biens, ...baux];
}

async function preparer(): Promise<void> {
  utiliserFabrique(indexedDB);
  const avecReferences = definition === DEFINITION_ESSAI_REFERENCES || parametres.get('references') === '1';
  if (avecReferences && (await lireEnregistrements(MAGASIN_BAUX)).length === 0) await enregistrerPlusieurs(ecrituresReferences(), 'proprietaire');
  if (parametres.get('exemples') === '1') await chargerExemples('proprietaire');
  if (parametres.get('bizarres') === '1') {
    // Records as other devices, imports or older versions may have left them.
    await dansTransaction(definition.table, 'readwrite', async (tx) => {
      const magasin = tx.objectStore(definition.table);
      magasin.put({ id: 'b1', quantite: 'abc', prix_unitaire: '250000', montant_total: null, statut: 42, nom_client: { a: 1 }, date_operation: '2026-11-20', modifie_le: '2026-11-20T00:00:00.000Z' });
      magasin.put({ id: 'b2' });
      await requete(magasin.put({ id: 'b3', numero_dossier: 12345, montant_verse: -5, version_enregistrement: 'x', est_exemple: 'oui', modifie_le: 7 }));
    });
    signalerEcriture([definition.table]);
  }
  const nombre = Number(parametres.get('dossiers') ?? 0);
  if (nombre > 0 && (await lireEnregistrements('transactions_immo')).length < nombre) {
    await dansTransaction('transactions_immo', 'readwrite', async (tx) => {
      const magasin = tx.objectStore('transactions_immo');
      for (let i = 0; i < nombre; i++) magasin.put(dossier(i));
      await requete(magasin.count());
    });
    signalerEcriture(['transactions_immo']);
  }
}

function Page() {
  const [formation, setFormation] = useState(parametres.get('formation') === '1');
  const secondaire =
    parametres.get('secondaire') === '1'
      ? { tables: {}, soumettre: async (m: Mutation) => (banc.mutations.push(m), banc.reponse) }
      : null;
  return (
    <main style={{ maxWidth: 1280, margin: '0 auto', padding: 16, boxSizing: 'border-box' }}>
      {formation && <p data-testid="bandeau-formation">Mode formation — Données fictives isolées</p>}
      <EcranModule
        definition={definition}
        identifiant="proprietaire"
        permissions={permissions}
        devise="FCFA"
        formation={formation}
        secondaire={secondaire}
        onEntrerFormation={() => setFormation(true)}
        onDonneesModifiees={() => banc.donneesModifiees++}
        onFormulaireModifie={(s) => (banc.sale = s)}
        onVueChangee={(v) => banc.vues.push(v)}
        onCalendrierOuvert={(o) => (banc.calendrier = o)}
      />
    </main>
  );
}

/** Resolves after the next painted frame. */
function apresPeinture(): Promise<number> {
  return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(performance.now()))));
}

// Measurements for bench/ecran-module.mjs: the screen is drawn on demand, timed to its painted list.
const mesures = {
  async getAllNu(): Promise<number> {
    const t0 = performance.now();
    await dansTransaction('transactions_immo', 'readonly', (tx) => requete(tx.objectStore('transactions_immo').getAll()));
    return performance.now() - t0;
  },
  async ouvrir(froid: boolean): Promise<number> {
    racine?.unmount();
    await apresPeinture();
    if (froid) viderMemoireLectures();
    const t0 = performance.now();
    racine = createRoot(document.getElementById('root')!);
    racine.render(<Page />);
    while (!document.querySelector('.korvel-table tbody tr:not(.korvel-espaceur)')) {
      // A store that cannot be read says so on the screen: the measure stops there, it does not wait forever.
      const alerte = document.querySelector('.korvel-module [role="alert"]');
      if (alerte) throw new Error(alerte.textContent ?? 'lecture impossible');
      await new Promise((r) => setTimeout(r, 0));
    }
    return (await apresPeinture()) - t0;
  },
  async frapper(texte: string): Promise<number[]> {
    const champ = document.querySelector<HTMLInputElement>('input[type=search]')!;
    const poser = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    const durees: number[] = [];
    for (const c of texte) {
      const t0 = performance.now();
      poser.call(champ, c === '⌫' ? champ.value.slice(0, -1) : champ.value + c);
      champ.dispatchEvent(new Event('input', { bubbles: true }));
      durees.push((await apresPeinture()) - t0);
    }
    return durees;
  },
  /** Scrolls by `pas` pixels a frame to the bottom of the list, or for `imagesMax` frames. */
  async defiler(pas: number, imagesMax = Infinity): Promise<{ longues: number[]; images: number; lignesMax: number; lignesArret: number }> {
    await mesures.frapper('⌫'.repeat(40));
    const longues: number[] = [];
    const observateur = new PerformanceObserver((l) => l.getEntries().forEach((e) => longues.push(e.duration)));
    observateur.observe({ type: 'longtask' });
    window.scrollTo(0, 0);
    await apresPeinture();
    let images = 0;
    let lignesMax = 0;
    while (images < imagesMax && window.scrollY + window.innerHeight < document.documentElement.scrollHeight - 2) {
      window.scrollBy(0, pas);
      await new Promise((r) => requestAnimationFrame(r));
      lignesMax = Math.max(lignesMax, document.querySelectorAll('tbody tr:not(.korvel-espaceur)').length);
      images++;
    }
    await apresPeinture();
    observateur.disconnect();
    // Once a full scroll stops in the middle of the list, the margin rows are drawn as well (not
    // for a trace, which holds the scrolling frames only).
    let lignesArret = 0;
    if (imagesMax === Infinity) {
      window.scrollTo(0, document.documentElement.scrollHeight / 2);
      await apresPeinture();
      await new Promise((r) => setTimeout(r, 50));
      await apresPeinture();
      lignesArret = document.querySelectorAll('tbody tr:not(.korvel-espaceur)').length;
    }
    return { longues, images, lignesMax, lignesArret };
  },
};
let racine: ReturnType<typeof createRoot> | null = null;

void preparer().then(() => {
  if (parametres.get('banc') === '1') {
    (window as unknown as { mesures: typeof mesures }).mesures = mesures;
  } else {
    racine = createRoot(document.getElementById('root')!);
    racine.render(
      <StrictMode>
        <Page />
      </StrictMode>,
    );
  }
  banc.pret = true;
});

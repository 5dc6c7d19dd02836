// Bench page: the dashboard's rent cards and charts over 2 000 leases and 48 000 payments in
// Chromium's real IndexedDB (written by the rent screen's bench page, imported for it), from the
// mount to the four charts painted, the stores already read into memory.
import { createRoot, type Root } from 'react-dom/client';
import { lireDonneesLoyers } from '../../../web/loyers/ecrans/donnees';
import { CartesLoyers } from '../../../web/loyers/ecrans/CartesLoyers';
import '../ecran/page';
import '../../../web/style.css';
import '../../../web/ui/controles.css';
import '../../../web/shell/shell.css';
import '../../../web/shell/tableau-de-bord.css';

const conteneur = document.getElementById('root')!;
let racine: Root | null = null;
const rien = () => {};

const dessines = () => conteneur.querySelectorAll('.korvel-graphique-toile[data-dessine]').length === 4;

/** Resolves with the time since `t0` once the frame after all four charts were drawn has been painted. */
function peint(t0: number): Promise<number> {
  return new Promise((ok) => {
    const image = () => {
      if (dessines()) setTimeout(() => ok(performance.now() - t0), 0);
      else requestAnimationFrame(image);
    };
    requestAnimationFrame(image);
  });
}

/** The dashboard's rent part mounted afresh; the stores' lists are in memory (read once before). */
async function ouvrir(): Promise<number> {
  racine?.unmount();
  await lireDonneesLoyers(false);
  racine = createRoot(conteneur);
  const t0 = performance.now();
  racine.render(
    <main className="korvel-principal">
      <CartesLoyers formation={false} secondaire={null} delaiGrace={5} actualisation={0} ouvrir={rien} />
    </main>,
  );
  return peint(t0);
}

const compter = () => ({
  largeur: document.documentElement.scrollWidth,
  toiles: [...conteneur.querySelectorAll<HTMLCanvasElement>('.korvel-graphique-toile')].map((t) => Math.round(t.getBoundingClientRect().width)),
});

Object.assign(globalThis, { bancGraphiques: { ouvrir, compter } });

// A bar chart in a PDF as the generator's vector shapes: no image, no chart library, so that it
// prints sharp at any zoom, weighs a few hundred bytes and costs the generator next to nothing.
import { formaterMontant } from '../core/montants';
import { FILET, GRIS_BLEU } from './couleurs';
import type { BlocBarres } from './requete';

type Noeud = Record<string, unknown>;

/** The top of the scale: the smallest 1, 2, 2.5 or 5 × 10^k at or above the largest value (1 when all are 0). */
export function hautEchelle(max: number): number {
  if (!(max > 0)) return 1;
  const puissance = 10 ** Math.floor(Math.log10(max));
  for (const pas of [1, 2, 2.5, 5, 10]) if (pas * puissance >= max) return pas * puissance;
  return 10 * puissance;
}

const GOUTTIERE = 58;
const LIGNES = 4;

/** The chart's description for the generator, `largeur` points wide. */
export function noeudBarres(b: BlocBarres, largeur: number): Noeud {
  const h = b.hauteur ?? 120;
  const n = Math.max(1, b.libelles.length);
  const large = largeur - GOUTTIERE;
  const groupe = large / n;
  const s = Math.max(1, b.series.length);
  const barre = (groupe * 0.72) / s;
  const haut = hautEchelle(Math.max(0, ...b.series.flatMap((x) => x.valeurs)));
  const formes: Noeud[] = [];
  for (let i = 0; i <= LIGNES; i++) {
    const y = h - (h * i) / LIGNES;
    formes.push({ type: 'line', x1: 0, y1: y, x2: large, y2: y, lineWidth: i === 0 ? 0.8 : 0.4, lineColor: i === 0 ? GRIS_BLEU : FILET });
  }
  b.series.forEach((serie, j) => {
    serie.valeurs.forEach((v, i) => {
      const hv = Math.max(0, Math.min(h, (h * v) / haut));
      if (hv <= 0) return;
      formes.push({ type: 'rect', x: i * groupe + groupe * 0.14 + j * barre, y: h - hv, w: barre * 0.92, h: hv, color: serie.couleur });
    });
  });
  const echelle: Noeud[] = [];
  for (let i = 0; i <= LIGNES; i++) {
    echelle.push({ text: formaterMontant((haut * i) / LIGNES, '').trim(), fontSize: 6.5, color: GRIS_BLEU, alignment: 'right', relativePosition: { x: 0, y: h - (h * i) / LIGNES - 4 } });
  }
  const legende: Noeud[] = [];
  for (const serie of b.series) {
    legende.push({ width: 9, canvas: [{ type: 'rect', x: 0, y: 1.5, w: 7, h: 7, color: serie.couleur }] }, { width: 'auto', text: serie.nom, fontSize: 8, margin: [0, 0, 10, 0] });
  }
  if (b.unite) legende.push({ width: '*', text: `Montants en ${b.unite}`, fontSize: 7.5, color: GRIS_BLEU, alignment: 'right' });
  return {
    unbreakable: true,
    margin: [0, 2, 0, 10],
    stack: [
      { columns: legende, columnGap: 2, margin: [0, 0, 0, 6] },
      { columns: [{ width: GOUTTIERE - 6, stack: echelle }, { width: 6, text: '' }, { width: large, canvas: formes }] },
      {
        columns: [{ width: GOUTTIERE, text: '' }, ...b.libelles.map((l) => ({ width: groupe, text: l, fontSize: 6.5, color: GRIS_BLEU, alignment: 'center' }))],
        columnGap: 0,
        margin: [0, 3, 0, 0],
      },
    ],
  };
}

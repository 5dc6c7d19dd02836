// One chart of the dashboard, drawn on a canvas by the chart library. This file is the only one that
// imports the library, and the dashboard loads it in a script of its own: the first paint never
// waits for it. Colours come from the theme's CSS variables, read again when the theme changes.
import { useEffect, useRef, useState } from 'react';
import {
  ArcElement,
  BarController,
  BarElement,
  CategoryScale,
  Chart,
  DoughnutController,
  Legend,
  LinearScale,
  Tooltip,
  type ChartConfiguration,
} from 'chart.js';
import { formaterMontant } from '../../core/montants';

Chart.register(BarController, BarElement, CategoryScale, LinearScale, DoughnutController, ArcElement, Legend, Tooltip);

export interface SerieGraphique {
  libelle: string;
  valeurs: readonly number[];
  /** A CSS variable of the theme ("--korvel-graphique-du"), or one per value for a ring. */
  couleurs: readonly string[];
}

export interface DescriptionGraphique {
  sorte: 'barres' | 'anneau';
  etiquettes: readonly string[];
  series: readonly SerieGraphique[];
  /** Counts of things (properties) rather than amounts in FCFA. */
  nombres?: boolean;
}

/** Axis steps in short form: 1 500 000 → "1,5 M". */
function abrege(valeur: number): string {
  const absolu = Math.abs(valeur);
  const texte = (v: number) => String(Math.round(v * 10) / 10).replace('.', ',');
  if (absolu >= 1e9) return `${texte(valeur / 1e9)} Md`;
  if (absolu >= 1e6) return `${texte(valeur / 1e6)} M`;
  if (absolu >= 1e3) return `${texte(valeur / 1e3)} k`;
  return texte(valeur);
}

function themeCourant(): string {
  return document.documentElement.getAttribute('data-theme') ?? 'clair';
}

function configuration(d: DescriptionGraphique, lire: (variable: string) => string): ChartConfiguration<'bar' | 'doughnut'> {
  const texte = lire('--korvel-text');
  const discret = lire('--korvel-text-muted');
  const grille = lire('--korvel-border');
  const surface = lire('--korvel-surface');
  const valeur = (v: number) => (d.nombres ? String(v) : formaterMontant(v));
  const commun = {
    responsive: true,
    maintainAspectRatio: false,
    // Drawn at once: the numbers are what matter, and a moving chart is harder to read.
    animation: false as const,
    plugins: {
      legend: {
        display: d.series.length > 1 || d.sorte === 'anneau',
        position: 'bottom' as const,
        labels: { color: texte, boxWidth: 14 },
      },
      tooltip: { callbacks: { label: (c: { dataset: { label?: string }; label: string; raw: unknown }) => `${d.sorte === 'anneau' ? c.label : (c.dataset.label ?? '')} : ${valeur(Number(c.raw))}` } },
    },
  };
  if (d.sorte === 'anneau') {
    return {
      type: 'doughnut',
      data: {
        labels: [...d.etiquettes],
        datasets: d.series.map((s) => ({ label: s.libelle, data: [...s.valeurs], backgroundColor: s.couleurs.map(lire), borderColor: surface, borderWidth: 2 })),
      },
      options: { ...commun, cutout: '55%' },
    };
  }
  // A few long names (the age buckets) are all shown, on two lines where needed; twelve months skip some.
  const peu = d.etiquettes.length <= 6;
  const coupe = (e: string) => (peu && e.length > 10 && e.includes(' ') ? [e.slice(0, e.lastIndexOf(' ')), e.slice(e.lastIndexOf(' ') + 1)] : e);
  return {
    type: 'bar',
    data: {
      labels: d.etiquettes.map(coupe),
      datasets: d.series.map((s) => ({ label: s.libelle, data: [...s.valeurs], backgroundColor: s.couleurs.map(lire), borderRadius: 3, maxBarThickness: 36 })),
    },
    options: {
      ...commun,
      scales: {
        x: { ticks: { color: discret, maxRotation: 0, autoSkip: !peu, autoSkipPadding: 6 }, grid: { display: false }, border: { color: grille } },
        y: { beginAtZero: true, ticks: { color: discret, callback: (v) => (d.nombres ? String(v) : abrege(Number(v))), precision: 0 }, grid: { color: grille }, border: { display: false } },
      },
    },
  };
}

/** Draws `description`; `data-dessine` on the canvas tells that the drawing is on it. */
export function Graphique({ description }: { description: DescriptionGraphique }) {
  const toile = useRef<HTMLCanvasElement>(null);
  const [theme, setTheme] = useState(themeCourant);
  useEffect(() => {
    const observateur = new MutationObserver(() => setTheme(themeCourant()));
    observateur.observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme'] });
    return () => observateur.disconnect();
  }, []);
  useEffect(() => {
    const element = toile.current;
    if (!element) return;
    const style = getComputedStyle(element);
    Chart.defaults.font.family = style.fontFamily;
    const graphique = new Chart(element, configuration(description, (v) => style.getPropertyValue(v).trim()));
    element.dataset.dessine = theme;
    return () => {
      graphique.destroy();
      delete element.dataset.dessine;
    };
  }, [description, theme]);
  return <canvas ref={toile} className="korvel-graphique-toile" aria-hidden="true" />;
}

// The dashboard's four rent charts, each with its figures in a table behind "Voir les chiffres".
// The table is the chart for a screen reader (the drawing itself is hidden from it) and holds the
// very numbers drawn. The drawing comes with the chart library in a script of its own; until it
// arrives the panel keeps its size, so nothing moves.
import { lazy, Suspense, useId, useMemo, useState, type ReactNode } from 'react';
import { formaterMontant } from '../../core/montants';
import { TRANCHES } from '../bail-encaissement';
import type { FiguresGraphiques } from '../graphiques';
import type { DescriptionGraphique } from './Graphique';
import { libelleMois } from './calculs-affichage';

const Graphique = lazy(() => import('./Graphique').then((m) => ({ default: m.Graphique })));

interface Ligne {
  libelle: string;
  valeurs: readonly string[];
}

interface Panneau {
  titre: string;
  graphique: DescriptionGraphique;
  colonnes: readonly string[];
  lignes: readonly Ligne[];
  pied?: Ligne;
}

function PanneauGraphique({ panneau }: { panneau: Panneau }) {
  const [ouvert, setOuvert] = useState(false);
  const id = useId();
  return (
    <figure className="korvel-graphique" aria-labelledby={`${id}-titre`}>
      <figcaption id={`${id}-titre`} className="korvel-graphique-titre">
        {panneau.titre}
      </figcaption>
      <div className="korvel-graphique-cadre">
        <Suspense fallback={null}>
          <Graphique description={panneau.graphique} />
        </Suspense>
      </div>
      <button type="button" className="korvel-bouton korvel-graphique-bascule" aria-expanded={ouvert} aria-controls={`${id}-table`} onClick={() => setOuvert((o) => !o)}>
        Voir les chiffres
      </button>
      <div id={`${id}-table`} className="korvel-graphique-chiffres" hidden={!ouvert}>
        <table aria-labelledby={`${id}-titre`}>
          <thead>
            <tr>
              {panneau.colonnes.map((c, i) => (
                <th key={c} scope="col" className={i > 0 ? 'korvel-graphique-nombre' : undefined}>
                  {c}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>{panneau.lignes.map((l) => rangee(l))}</tbody>
          {panneau.pied && <tfoot>{rangee(panneau.pied)}</tfoot>}
        </table>
      </div>
    </figure>
  );
}

function rangee(l: Ligne): ReactNode {
  return (
    <tr key={l.libelle}>
      <th scope="row">{l.libelle}</th>
      {l.valeurs.map((v, i) => (
        <td key={i} className="korvel-graphique-nombre">
          {v}
        </td>
      ))}
    </tr>
  );
}

const m = formaterMontant;

/** The four panels from the figures: what each chart draws and what its table says. */
export function panneaux(f: FiguresGraphiques): Panneau[] {
  const tranches = TRANCHES.map((t) => ({ libelle: t.libelle, valeur: f.impayes.tranches[t.cle] }));
  const depots = [
    { libelle: 'Reçus', valeur: f.depots.recues },
    { libelle: 'Restitués', valeur: f.depots.restituees },
    { libelle: 'Retenus', valeur: f.depots.retenues },
    { libelle: 'Détenus', valeur: f.depots.detenu },
  ];
  return [
    {
      titre: 'Loyers dus et encaissés sur 12 mois',
      graphique: {
        sorte: 'barres',
        etiquettes: f.douzeMois.map((x) => `${String(x.mois.mois).padStart(2, '0')}/${String(x.mois.annee % 100).padStart(2, '0')}`),
        series: [
          { libelle: 'Dû', valeurs: f.douzeMois.map((x) => x.du), couleurs: ['--korvel-graphique-du'] },
          { libelle: 'Encaissé', valeurs: f.douzeMois.map((x) => x.encaisse), couleurs: ['--korvel-graphique-encaisse'] },
        ],
      },
      colonnes: ['Mois', 'Dû', 'Encaissé'],
      lignes: f.douzeMois.map((x) => ({ libelle: libelleMois(x.mois), valeurs: [m(x.du), m(x.encaisse)] })),
      pied: { libelle: 'Total', valeurs: [m(f.douzeMois.reduce((s, x) => s + x.du, 0)), m(f.douzeMois.reduce((s, x) => s + x.encaisse, 0))] },
    },
    {
      titre: 'Impayés par ancienneté',
      graphique: {
        sorte: 'barres',
        etiquettes: tranches.map((t) => t.libelle),
        series: [{ libelle: 'Impayés', valeurs: tranches.map((t) => t.valeur), couleurs: ['--korvel-graphique-impaye'] }],
      },
      colonnes: ['Ancienneté', 'Montant'],
      lignes: tranches.map((t) => ({ libelle: t.libelle, valeurs: [m(t.valeur)] })),
      pied: { libelle: 'Total', valeurs: [m(f.impayes.total)] },
    },
    {
      titre: 'Biens occupés et vacants',
      graphique: {
        sorte: 'anneau',
        nombres: true,
        etiquettes: ['Occupés', 'Vacants'],
        series: [{ libelle: 'Biens', valeurs: [f.occupation.occupes, f.occupation.vacants], couleurs: ['--korvel-graphique-occupe', '--korvel-graphique-vacant'] }],
      },
      colonnes: ['Biens', 'Nombre'],
      lignes: [
        { libelle: 'Occupés', valeurs: [String(f.occupation.occupes)] },
        { libelle: 'Vacants', valeurs: [String(f.occupation.vacants)] },
      ],
      pied: { libelle: 'Total', valeurs: [String(f.occupation.occupes + f.occupation.vacants)] },
    },
    {
      titre: 'Dépôts de garantie',
      graphique: {
        sorte: 'barres',
        etiquettes: depots.map((d) => d.libelle),
        series: [{ libelle: 'Dépôts', valeurs: depots.map((d) => d.valeur), couleurs: ['--korvel-graphique-depot'] }],
      },
      colonnes: ['Dépôts', 'Montant'],
      lignes: depots.map((d) => ({ libelle: d.libelle, valeurs: [m(d.valeur)] })),
    },
  ];
}

export function GraphiquesLoyers({ figures }: { figures: FiguresGraphiques }) {
  const liste = useMemo(() => panneaux(figures), [figures]);
  return (
    <section className="korvel-graphiques-loyers" aria-labelledby="korvel-graphiques-loyers-titre">
      <h2 id="korvel-graphiques-loyers-titre" className="korvel-sous-titre">
        Loyers en graphiques
      </h2>
      <div className="korvel-graphiques">
        {liste.map((p) => (
          <PanneauGraphique key={p.titre} panneau={p} />
        ))}
      </div>
    </section>
  );
}

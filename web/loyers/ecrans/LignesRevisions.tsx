// The rent revisions of a lease: one row per new rent (the date it is in force, the new monthly
// rent), added and removed in the form.
import { ChampSaisie } from './ChampSaisie';
import type { SaisiesBail } from './saisies';

type Revisions = SaisiesBail['revisions'];

export function LignesRevisions(p: { revisions: Revisions; erreurs: Readonly<Record<string, string>>; onChange: (r: Revisions) => void }) {
  const changer = (i: number, cle: 'date_effet' | 'loyer', valeur: string) => p.onChange(p.revisions.map((r, j) => (j === i ? { ...r, [cle]: valeur } : r)));
  return (
    <div className="korvel-loyers-revisions">
      <h3 className="korvel-loyers-sous-titre">Révisions du loyer</h3>
      {p.revisions.length === 0 && <p className="korvel-loyers-discret">Aucune révision : le loyer reste le même pendant tout le bail.</p>}
      {p.revisions.map((r, i) => (
        <div key={i} className="korvel-loyers-revision" role="group" aria-label={`Révision n° ${i + 1}`}>
          <ChampSaisie libelle={`En vigueur le (n° ${i + 1})`} placeholder="JJ/MM/AAAA" inputMode="numeric" valeur={r.date_effet} onChange={(t) => changer(i, 'date_effet', t)} erreur={p.erreurs[`revision-${i}`]} />
          <ChampSaisie libelle="Nouveau loyer mensuel (FCFA)" inputMode="numeric" valeur={r.loyer} onChange={(t) => changer(i, 'loyer', t)} />
          <button type="button" className="korvel-bouton korvel-bouton-destructif korvel-loyers-retirer" aria-label={`Retirer la révision n° ${i + 1}`} onClick={() => p.onChange(p.revisions.filter((_, j) => j !== i))}>
            Retirer
          </button>
        </div>
      ))}
      <button type="button" className="korvel-bouton" onClick={() => p.onChange([...p.revisions, { date_effet: '', loyer: '' }])}>
        Ajouter une révision
      </button>
    </div>
  );
}

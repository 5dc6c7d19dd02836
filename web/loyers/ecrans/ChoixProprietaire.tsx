// The owner filter of the rent views: every owner of a lease, by name, or all of them.
import type { OptionReference } from '../../core/references';

export function ChoixProprietaire({ valeur, options, changer }: { valeur: string; options: readonly OptionReference[]; changer(id: string): void }) {
  return (
    <label className="korvel-champ">
      Propriétaire
      <select value={valeur} onChange={(e) => changer(e.target.value)}>
        <option value="">Tous les propriétaires</option>
        {options.map((o) => (
          <option key={o.id} value={o.id}>
            {o.libelle}
          </option>
        ))}
      </select>
    </label>
  );
}

// The owner filter of the rent views: every owner of a lease, by name, or all of them.
import { useId } from 'react';
import type { OptionReference } from '../../core/references';

export function ChoixProprietaire({ valeur, options, changer, aucun = 'Tous les propriétaires' }: { valeur: string; options: readonly OptionReference[]; changer(id: string): void; aucun?: string }) {
  const id = useId();
  return (
    <div className="korvel-champ">
      <label htmlFor={id}>Propriétaire</label>
      <select id={id} value={valeur} onChange={(e) => changer(e.target.value)}>
        <option value="">{aucun}</option>
        {options.map((o) => (
          <option key={o.id} value={o.id}>
            {o.libelle}
          </option>
        ))}
      </select>
    </div>
  );
}

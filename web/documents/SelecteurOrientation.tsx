// Portrait or landscape for one kind of document, as a small radio group.
import { orientationsParDefaut, nomOrientation, type Orientation, type TypeDocument } from './geometrie';
import './orientation.css';

export function SelecteurOrientation(p: {
  orientation: Orientation;
  typeDocument: TypeDocument;
  onChanger: (o: Orientation) => void;
  compact?: boolean;
  /** Accessible name; the default names what the choice is for. */
  nom?: string;
}) {
  const recommandee = orientationsParDefaut()[p.typeDocument];
  return (
    <div
      className="korvel-orientation"
      role="radiogroup"
      aria-label={p.nom ?? 'Orientation du document A4 (impression et PDF)'}
    >
      <span className="korvel-orientation-libelle">Orientation :</span>
      {(['portrait', 'landscape'] as const).map((o) => (
        <button
          key={o}
          type="button"
          role="radio"
          aria-checked={p.orientation === o}
          className={`korvel-bouton ${p.compact ? 'korvel-bouton-mini' : 'korvel-bouton-petit'}${p.orientation === o ? ' korvel-actif' : ''}`}
          onClick={() => p.onChanger(o)}
        >
          {nomOrientation(o)}
        </button>
      ))}
      {!p.compact && <span className="korvel-orientation-conseil">(Recommandé : {nomOrientation(recommandee)})</span>}
    </div>
  );
}

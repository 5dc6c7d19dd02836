// The settings block where each kind of document gets its remembered orientation.
import { useState } from 'react';
import { ecrireOrientation, lireOrientations, nomOrientation, reinitialiserOrientations, type Orientation, type TypeDocument } from './geometrie';
import { SelecteurOrientation } from './SelecteurOrientation';
import './bloc-orientations.css';

const RANGEES: readonly { libelle: string; type: TypeDocument; message: string }[] = [
  { libelle: 'Fiches individuelles', type: 'fiche', message: 'Orientation des fiches individuelles enregistrée' },
  { libelle: 'États récapitulatifs & tableaux', type: 'liste', message: 'Orientation des états récapitulatifs enregistrée' },
  { libelle: 'Fiches vierges terrain (PDF)', type: 'vierge', message: 'Orientation des fiches vierges enregistrée' },
];

export function BlocOrientations({ onMessage }: { onMessage: (message: string) => void }) {
  const [orientations, setOrientations] = useState(() => lireOrientations());
  const changer = (type: TypeDocument, message: string, o: Orientation) => {
    setOrientations(ecrireOrientation(type, o));
    onMessage(`${message} : ${nomOrientation(o)}.`);
  };
  return (
    <div className="korvel-bloc-orientations">
      <p>
        Choisissez l'orientation mémorisée (Portrait ou Paysage) pour vos impressions directes et fichiers PDF. Vous pouvez aussi la modifier à tout
        moment juste avant d'imprimer ou d'exporter.
      </p>
      {RANGEES.map((r) => (
        <div key={r.type} className="korvel-bloc-orientations-rangee">
          <span className="korvel-bloc-orientations-libelle">{r.libelle}</span>
          <SelecteurOrientation
            orientation={orientations[r.type]}
            typeDocument={r.type}
            nom={`Orientation du document A4 (impression et PDF) : ${r.libelle}`}
            onChanger={(o) => changer(r.type, r.message, o)}
          />
        </div>
      ))}
      <button
        type="button"
        className="korvel-bouton"
        onClick={() => {
          setOrientations(reinitialiserOrientations());
          onMessage('Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).');
        }}
      >
        Rétablir les recommandations (Portrait / Paysage)
      </button>
    </div>
  );
}

// The two bars of a module screen outside its views: the contextual bar that heads the form and the
// detail view below 640 px, and the information line.
import type { VueEcran } from './etat-ecran';

export function BarreContexte(p: { vue: Exclude<VueEcran, 'liste'>; modification: boolean; objetCentral: string; onQuitter: () => void }) {
  const titre = p.vue === 'formulaire' ? `${p.modification ? 'Modifier' : 'Nouveau'} · ${p.objetCentral}` : `Fiche · ${p.objetCentral}`;
  return (
    <div className="korvel-barre-contexte-module">
      <button type="button" className="korvel-bouton" onClick={p.onQuitter}>
        Retour
      </button>
      <span className="korvel-barre-contexte-titre">{titre}</span>
      <button type="button" className="korvel-bouton" onClick={p.onQuitter}>
        {p.vue === 'formulaire' ? 'Annuler' : 'Fermer'}
      </button>
    </div>
  );
}

export function LigneMessage(p: { message: string; onFermer: () => void }) {
  return (
    <div className="korvel-message" role="status">
      <span>{p.message}</span>
      <button type="button" className="korvel-bouton-petit" aria-label="Fermer le message" onClick={p.onFermer}>
        Fermer
      </button>
    </div>
  );
}

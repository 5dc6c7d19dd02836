// One module on the training screen: its exercise line, its badge and its three actions.
import type { DefinitionModule } from '../core/definition';
import { Icone } from '../ui/Icone';
import { badgeModule, estReussi, type ProgresModule } from './progression';

export function CarteModule(p: {
  module: DefinitionModule;
  progres: ProgresModule | undefined;
  fiches: number;
  onPratiquer(): void;
  onEvaluer(): void;
  onCertificat(): void;
}) {
  const m = p.module;
  const badge = badgeModule(p.progres);
  const note = p.progres?.note !== undefined ? `${p.progres.note}/20` : 'À évaluer';
  return (
    <article className="korvel-formation-carte" data-module={m.id}>
      <div className="korvel-formation-carte-tete">
        <Icone nom={m.icone} taille={22} />
        <h3>{m.nom}</h3>
        <span className={`korvel-formation-badge korvel-formation-badge-${badge.couleur}`}>{badge.texte}</span>
      </div>
      <p>{`Exercice guidé sur « ${m.objetCentral} » · Fiches d'entraînement créées : ${p.fiches} · Note : ${note}`}</p>
      <div className="korvel-actions">
        <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={p.onPratiquer}>
          <Icone nom="formation" />
          S'entraîner en mode formation
        </button>
        <button type="button" className="korvel-bouton" onClick={p.onEvaluer}>
          <Icone nom="check" />
          Passer l'évaluation (/20)
        </button>
        {estReussi(p.progres) && (
          <button type="button" className="korvel-bouton" onClick={p.onCertificat}>
            <Icone nom="certificat" />
            Certificat officiel
          </button>
        )}
      </div>
    </article>
  );
}

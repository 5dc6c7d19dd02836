// The offline help: a getting-started tab and one guide per module of the catalogue, each with
// a way into that module and into the training. The selected tab starts at "Prise en main".
import { useState } from 'react';
import type { DefinitionModule } from '../core/definition';
import { EDITEUR, texteEditeur } from '../core/editeur';
import { NOM_APPLICATION } from '../core/identite';
import { Icone } from '../ui/Icone';
import { CARTES_DEMARRAGE, documentAssocie, etapesModule, ONGLET_DEMARRAGE, onglets, type Segment } from './aide';
import './aide.css';

function Texte({ segments }: { segments: readonly Segment[] }) {
  return (
    <>
      {segments.map((s, i) => (s.gras ? <strong key={i}>{s.texte}</strong> : <span key={i}>{s.texte}</span>))}
    </>
  );
}

function GuideModule({ module: m, onOuvrir }: { module: DefinitionModule; onOuvrir(): void }) {
  return (
    <div className="korvel-aide-carte">
      <h3>{`Module : ${m.nom}`}</h3>
      <p>
        Objet géré : <strong>{m.objetCentral}</strong> · Document associé : <strong>{documentAssocie(m)}</strong>.
      </p>
      <ol>
        {etapesModule(m).map((etape, i) => (
          <li key={i}>
            <Texte segments={etape} />
          </li>
        ))}
      </ol>
      <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={onOuvrir}>
        <Icone nom={m.icone} />
        {`Ouvrir ${m.nom}`}
      </button>
    </div>
  );
}

export function EcranAide(p: { modules: readonly DefinitionModule[]; onOuvrirModule(moduleId: string): void; onOuvrirFormation(): void }) {
  const [onglet, setOnglet] = useState(ONGLET_DEMARRAGE);
  const module = p.modules.find((m) => m.id === onglet);
  return (
    <section className="korvel-section korvel-aide">
      <div className="korvel-section-tete">
        <div>
          <h2>{`Aide interactive hors ligne — ${NOM_APPLICATION}`}</h2>
          <p className="korvel-aide-sous-titre">
            Guide pas-à-pas disponible sans Internet · Assistance WhatsApp : <strong>{texteEditeur(EDITEUR.telephoneAssistance)}</strong>
          </p>
        </div>
        <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={p.onOuvrirFormation}>
          <Icone nom="formation" />
          Ouvrir la Formation
        </button>
      </div>
      <div className="korvel-aide-onglets" role="group" aria-label="Rubriques de l'aide">
        {onglets(p.modules).map((o) => (
          <button
            key={o.id}
            type="button"
            className={`korvel-bouton korvel-bouton-petit${o.id === onglet ? ' korvel-bouton-primaire' : ''}`}
            aria-pressed={o.id === onglet}
            onClick={() => setOnglet(o.id)}
          >
            {o.icone && <Icone nom={o.icone} taille={18} />}
            {o.libelle}
          </button>
        ))}
      </div>
      {module ? (
        <GuideModule module={module} onOuvrir={() => p.onOuvrirModule(module.id)} />
      ) : (
        <div className="korvel-aide-demarrage">
          {CARTES_DEMARRAGE.map((c, i) => (
            <div key={c.titre} className="korvel-aide-carte">
              <h3>{`${i + 1}. ${c.titre}`}</h3>
              <p>
                <Texte segments={c.texte} />
              </p>
            </div>
          ))}
        </div>
      )}
    </section>
  );
}

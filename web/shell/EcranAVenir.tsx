// Screens whose content arrives in a later version: their title and one honest line, nothing inert.
import { definitionParId } from '../core/catalogue';
import type { ContexteEcran } from './contexte';
import { Icone } from './Icone';

export function EcranAVenir({ description }: { description: string }) {
  return (
    <section className="korvel-section korvel-a-venir">
      <p>{description}</p>
    </section>
  );
}

export function EcranModuleAVenir({ contexte }: { contexte: ContexteEcran }) {
  const d = definitionParId(contexte.moduleId);
  const n = contexte.comptages[d.id] ?? 0;
  return (
    <section className="korvel-section korvel-a-venir">
      <h2 className="korvel-titre-module">
        <Icone nom={d.icone} taille={24} />
        {d.nom}
      </h2>
      <p>
        {`L'écran de saisie de ce module arrive dans une prochaine version. Ses ${n} fiche${n > 1 ? 's' : ''} reste${n > 1 ? 'nt' : ''} enregistrée${n > 1 ? 's' : ''} dans la base locale et comptée${n > 1 ? 's' : ''} au tableau de bord.`}
      </p>
    </section>
  );
}

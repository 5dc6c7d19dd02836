// Screens whose content arrives in a later version: their title and one honest line, nothing inert.
import { NOM_APPLICATION } from '../core/identite';
import '../security/carte.css';

export function EcranAVenir({ description }: { description: string }) {
  return (
    <section className="korvel-section korvel-a-venir">
      <p>{description}</p>
    </section>
  );
}

/** What a collaborator's browser shows on the LAN share until the collaborator sign-in exists. */
export function EcranSecondaireAVenir({ structure }: { structure: string | undefined }) {
  return (
    <main className="korvel-page-centree">
      <section className="korvel-carte korvel-carte-verrou">
        <h1 className="korvel-carte-titre">Rejoindre l'équipe</h1>
        <p className="korvel-carte-sous-titre">{`${NOM_APPLICATION} · ${structure || 'Réseau Wi-Fi local de l\'équipe'}`}</p>
        <p>La connexion des collaborateurs depuis un téléphone ou un autre ordinateur arrive dans une prochaine version de l'application.</p>
      </section>
    </main>
  );
}

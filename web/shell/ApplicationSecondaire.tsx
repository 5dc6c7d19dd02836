// A collaborator's browser on the LAN share: the join screen until a session is open, then the
// shell over the principal device's data, with the banner on top.
import { useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from 'react';
import { BandeauSecondaire } from '../lan/BandeauSecondaire';
import { ClientLan } from '../lan/client-http';
import { EcranRejoindre } from '../lan/EcranRejoindre';
import { SessionSecondaire } from '../lan/session-secondaire';
import type { Compte } from '../security/roles';
import { Coquille, type ModeSecondaire } from './Coquille';

let sessionPage: SessionSecondaire | null = null;

/** One session per page: a reload takes it up again from the tab's storage. */
function sessionDeLaPage(): SessionSecondaire {
  sessionPage ??= new SessionSecondaire(new ClientLan());
  return sessionPage;
}

export function ApplicationSecondaire(p: { invite: string; structureNom: string | undefined; cadre: (contenu: ReactNode) => ReactNode }) {
  const session = sessionDeLaPage();
  const etat = useSyncExternalStore(session.abonner, session.lire);
  const [pret, setPret] = useState(false);

  useEffect(() => {
    let actif = true;
    void session.reprendre().finally(() => actif && setPret(true));
    return () => {
      actif = false;
    };
  }, [session]);

  const { compte, structure, tables, enLigne } = etat;
  const mode: ModeSecondaire | null = useMemo(
    () =>
      compte
        ? {
            compte,
            structure,
            tables,
            enLigne,
            soumettre: session.soumettre,
            bandeau: null,
            deconnecter: (motif?: string) => void (motif ? session.deconnecter(motif) : session.deconnecter()),
            resoudreWifi: session.resoudreConflit,
          }
        : null,
    [compte, structure, tables, enLigne, session],
  );

  if (!pret) return p.cadre(<p className="korvel-chargement">Connexion à l'appareil maître...</p>);
  if (!mode || !compte) {
    return p.cadre(
      <EcranRejoindre
        client={new ClientLan()}
        invite={p.invite}
        structureNom={p.structureNom}
        messageInitial={etat.messageDeconnexion}
        onConnecte={(jeton, recu, structureRecue) => session.connecter(jeton, recu as Compte, structureRecue)}
      />,
    );
  }
  const bandeau = <BandeauSecondaire etat={etat} onSynchroniser={() => void session.synchroniser()} onDeconnecter={() => void session.deconnecter()} />;
  return (
    // A new session starts the shell afresh (dashboard, no drawer open).
    <Coquille key={etat.jeton} initial={{ comptes: [compte], compte, structure, verrouille: false, raison: '' }} secondaire={{ ...mode, bandeau }} />
  );
}

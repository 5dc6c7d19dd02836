// The team screen: the LAN share card on top (it carries the screen's one message box), then one
// card with the creation form, the invitation on display, the code check, the account table and
// the synchronisation package buttons. Every operation reports in the message box.
import { useCallback, useEffect, useRef, useState, useSyncExternalStore, type ReactNode } from 'react';
import { NOM_APPLICATION } from '../../core/identite';
import { messageErreur } from '../../core/natif';
import type { Structure } from '../../core/parametres';
import { paysParCode } from '../../core/pays';
import { ouvrirWhatsApp } from '../../documents/whatsapp';
import { abonnerComptesTires, adresseBaseInvitations, publierInstantane } from '../../lan/publication';
import { lireComptes } from '../../security/comptes';
import { basculerAcces, creerCollaborateur, reinviter, validerCode, type SaisieCollaborateur } from '../../security/equipe';
import { abonnerInvitationAffichee, afficherInvitation, invitationAffichee } from '../../security/invitation-affichee';
import { messageInvitation } from '../../security/invitations';
import type { Compte } from '../../security/roles';
import { copierTexte } from '../../ui/presse-papiers';
import { BlocInvitation } from './BlocInvitation';
import { FormulaireCode } from './FormulaireCode';
import { FormulaireCollaborateur, NOM_WIFI_DEFAUT } from './FormulaireCollaborateur';
import { TableComptes } from './TableComptes';
import './equipe.css';

export interface ProprietesEquipe {
  compte: Compte;
  structure: Structure;
  /**
   * The LAN share card, drawn at the top of the screen; it shows `info` (the screen's message
   * box) under its title and reports its own operations there through `annoncer`. Without it the
   * message box stands alone at the top.
   */
  cartePartage?: (info: ReactNode, annoncer: (message: string) => void) => ReactNode;
  /** The two synchronisation package buttons, at the bottom of the team card. */
  boutonsPaquets?: ReactNode;
}

// The Wi-Fi name is only used in invitation messages; it is kept for the page like the invitation.
let nomWifiPage = NOM_WIFI_DEFAUT;

export function EcranEquipe(p: ProprietesEquipe) {
  const [comptes, setComptes] = useState<Compte[] | null>(null);
  const [info, setInfo] = useState('');
  const [occupe, setOccupe] = useState(false);
  const [nomWifi, setNomWifiEtat] = useState(nomWifiPage);
  const invitation = useSyncExternalStore(abonnerInvitationAffichee, invitationAffichee);
  const monte = useRef(true);

  const recharger = useCallback(async () => {
    try {
      const liste = await lireComptes();
      if (monte.current) setComptes(liste);
    } catch (erreur) {
      if (!monte.current) return;
      setComptes([]);
      setInfo(`Lecture des comptes impossible : ${messageErreur(erreur)}`);
    }
  }, []);

  useEffect(() => {
    monte.current = true;
    void recharger();
    // A collaborator's first access, brought by a pull of the LAN share, shows at once.
    const fin = abonnerComptesTires(() => void recharger());
    return () => {
      monte.current = false;
      fin();
    };
  }, [recharger]);

  const setNomWifi = (nom: string) => {
    nomWifiPage = nom;
    setNomWifiEtat(nom);
  };

  const acteur = p.compte.identifiant;
  const texteInvitation = invitation ? messageInvitation(NOM_APPLICATION, invitation, nomWifi, p.compte.nom_complet) : '';

  /** Runs one operation with the screen busy; a failure of the database becomes the message. */
  const operation = async (travail: () => Promise<boolean>): Promise<boolean> => {
    setOccupe(true);
    try {
      return await travail();
    } catch (erreur) {
      setInfo(`Opération impossible : ${messageErreur(erreur)}`);
      return false;
    } finally {
      if (monte.current) setOccupe(false);
    }
  };

  const creer = (saisie: SaisieCollaborateur) =>
    operation(async () => {
      const r = await creerCollaborateur(saisie, { auteur: acteur, base: adresseBaseInvitations() });
      if (!r.ok) {
        setInfo(r.message);
        return false;
      }
      afficherInvitation(r.invitation);
      await recharger();
      await publierInstantane();
      setInfo(r.message);
      return true;
    });

  const inviter = (c: Compte) =>
    void operation(async () => {
      const r = await reinviter(c, adresseBaseInvitations());
      afficherInvitation(r.invitation);
      await publierInstantane();
      setInfo(r.message);
      return true;
    });

  const basculer = (c: Compte) =>
    void operation(async () => {
      const r = await basculerAcces(c, acteur);
      await recharger();
      if (r.ok) await publierInstantane({ puisTirer: true });
      setInfo(r.message);
      return r.ok;
    });

  const valider = (code: string) =>
    operation(async () => {
      const r = await validerCode(code);
      setInfo(r.message);
      return r.ok;
    });

  const copier = async (texte: string, message: string) => {
    await copierTexte(texte);
    setInfo(message);
  };

  const boiteInfo = info ? (
    <p className="korvel-info korvel-equipe-info" role="status">
      {info}
    </p>
  ) : null;

  return (
    <div className="korvel-equipe">
      <div className="korvel-equipe-partage">{p.cartePartage ? p.cartePartage(boiteInfo, setInfo) : boiteInfo}</div>
      <section className="korvel-section korvel-equipe-carte">
        <FormulaireCollaborateur indicatif={paysParCode(p.structure.paysCode).indicatif} nomWifi={nomWifi} onNomWifi={setNomWifi} occupe={occupe} onCreer={creer} />
        {invitation && (
          <BlocInvitation
            invitation={invitation}
            message={texteInvitation}
            onCopierLien={() => void copier(invitation.lien_local, 'Lien d\'invitation exact copié dans le presse-papiers.')}
            onCopierMessage={() => void copier(texteInvitation, "Message d'invitation copié dans le presse-papiers.")}
            onWhatsApp={() => void ouvrirWhatsApp(texteInvitation, invitation.telephone_whatsapp).then((r) => setInfo(r.message))}
          />
        )}
        <FormulaireCode onValider={valider} />
        <h3 className="korvel-equipe-titre-comptes">Comptes de l'appareil</h3>
        {comptes === null ? (
          <p className="korvel-chargement" aria-busy="true">
            Chargement des comptes…
          </p>
        ) : (
          <TableComptes comptes={comptes} occupe={occupe} onInviter={inviter} onBasculer={basculer} />
        )}
        <div className="korvel-equipe-paquets">{p.boutonsPaquets}</div>
      </section>
    </div>
  );
}

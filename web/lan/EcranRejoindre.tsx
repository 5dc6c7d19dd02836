// The collaborator's join screen: the invitation code tab, then the login tab with its
// first-access personalisation. At most 500 px wide, centred; on a phone it fills the width.
import { useMemo, useState, type FormEvent } from 'react';
import { NOM_APPLICATION } from '../core/identite';
import { ChampPin, ChampTexte } from '../ui/Champ';
import { Icone } from '../ui/Icone';
import { ClientLan } from './client-http';
import { libelleAppareil, secretDuLien, seConnecter, sixChiffres, validerInvitation, type CompteConnu, type SaisieConnexion } from './rejoindre';
import './lan.css';

type Onglet = 'code' | 'connexion';

const SAISIE_VIDE: SaisieConnexion = { identifiant: '', motDePasse: '', pin: '', nouveauMotDePasse: '', confirmationMotDePasse: '', nouveauPin: '', confirmationPin: '' };

export interface ProprietesRejoindre {
  client: ClientLan;
  invite: string;
  structureNom: string | undefined;
  /** The error line's first text: why the last session ended. */
  messageInitial: string;
  onConnecte: (jeton: string, compte: unknown, structure: unknown) => void;
}

function BlocPremierAcces(p: { saisie: SaisieConnexion; changer: (c: Partial<SaisieConnexion>) => void }) {
  return (
    <fieldset className="korvel-lan-premier-acces">
      <legend>Premier accès — Personnalisation obligatoire</legend>
      <ChampTexte libelle="Nouveau mot de passe personnel (6+ car.) *" type="password" autoComplete="new-password" valeur={p.saisie.nouveauMotDePasse} onChange={(v) => p.changer({ nouveauMotDePasse: v })} />
      <ChampTexte libelle="Confirmer le nouveau mot de passe *" type="password" autoComplete="new-password" valeur={p.saisie.confirmationMotDePasse} onChange={(v) => p.changer({ confirmationMotDePasse: v })} />
      <ChampPin libelle="Nouveau PIN (6 chiffres) *" placeholder="••••••" normaliser={sixChiffres} valeur={p.saisie.nouveauPin} onChange={(v) => p.changer({ nouveauPin: v })} />
      <ChampPin libelle="Confirmer le nouveau PIN *" placeholder="••••••" normaliser={sixChiffres} valeur={p.saisie.confirmationPin} onChange={(v) => p.changer({ confirmationPin: v })} />
    </fieldset>
  );
}

export function EcranRejoindre(p: ProprietesRejoindre) {
  const appareil = useMemo(() => libelleAppareil(globalThis.navigator?.userAgent ?? ''), []);
  const [onglet, setOnglet] = useState<Onglet>('code');
  const [code, setCode] = useState(() => sixChiffres(p.invite));
  // The invitation's secret, in the link's fragment: the browser never sends it.
  const secret = useMemo(() => secretDuLien(globalThis.location?.hash ?? ''), []);
  const [connu, setConnu] = useState<CompteConnu | null>(null);
  const [saisie, setSaisie] = useState<SaisieConnexion>(SAISIE_VIDE);
  const [info, setInfo] = useState('');
  const [erreur, setErreur] = useState(p.messageInitial);
  const [occupe, setOccupe] = useState(false);
  const changer = (c: Partial<SaisieConnexion>) => setSaisie((s) => ({ ...s, ...c }));
  // Without a known account a password is assumed and no first access.
  const aMotDePasse = connu ? connu.aMotDePasse : true;
  const premierAcces = connu?.premierAcces === true;
  const codeValide = connu !== null && connu.code !== '';

  const ouvrirConnexionDirecte = () => {
    setOnglet('connexion');
    setConnu(null);
    setErreur('');
  };

  const validerCode = async (e: FormEvent) => {
    e.preventDefault();
    if (occupe) return;
    setOccupe(true);
    const r = await validerInvitation(p.client, code, secret);
    setOccupe(false);
    if (!r.ok) {
      setErreur(r.erreur);
      setInfo('');
      return;
    }
    setConnu(r.compte);
    changer({ identifiant: r.compte.identifiant });
    setErreur('');
    setInfo(r.message);
    setOnglet('connexion');
  };

  const connecter = async (e: FormEvent) => {
    e.preventDefault();
    if (occupe) return;
    setOccupe(true);
    const r = await seConnecter(p.client, saisie, connu, appareil);
    setOccupe(false);
    if (r.etape === 'connecte') {
      setErreur('');
      p.onConnecte(r.jeton, r.compte, r.structure);
      return;
    }
    if (r.etape === 'premier_acces') {
      setConnu(r.connu);
      setErreur(r.message);
      return;
    }
    if (r.connu) setConnu(r.connu);
    setErreur(r.erreur);
  };

  return (
    <main className="korvel-lan-rejoindre">
      <div className="korvel-lan-rejoindre-tete">
        <img src="./favicon.svg" alt="" aria-hidden="true" width={48} height={48} />
        <div>
          <h1>{onglet === 'code' ? "Rejoindre l'équipe" : 'Connexion collaborateur'}</h1>
          <p>{`${NOM_APPLICATION} · ${p.structureNom || 'Réseau Wi-Fi local de l\'équipe'}`}</p>
        </div>
      </div>
      <section className="korvel-section">
        <div className="korvel-lan-onglets" role="tablist">
          <button type="button" role="tab" className="korvel-bouton" aria-selected={onglet === 'code'} onClick={() => setOnglet('code')}>
            <Icone nom="equipe" />
            Code d'invitation (15 min)
          </button>
          <button type="button" role="tab" className="korvel-bouton" aria-selected={onglet === 'connexion'} onClick={ouvrirConnexionDirecte}>
            <Icone nom="cadenas" />
            Connexion directe
          </button>
        </div>
        {info && (
          <p className="korvel-info" role="status">
            {info}
          </p>
        )}
        {erreur && (
          <p className="korvel-erreur" role="alert">
            {erreur}
          </p>
        )}
        {onglet === 'code' ? (
          <form className="korvel-lan-formulaire" onSubmit={validerCode} noValidate aria-busy={occupe}>
            <p>Saisissez le code d'invitation à 6 chiffres (valable 15 minutes) communiqué par le Propriétaire de l'appareil maître.</p>
            <ChampTexte libelle="Code d'invitation à 6 chiffres *" inputMode="numeric" autoComplete="one-time-code" placeholder="000000" valeur={code} onChange={(v) => setCode(sixChiffres(v))} />
            <button type="submit" className="korvel-bouton korvel-bouton-primaire korvel-bouton-large" disabled={occupe}>
              {occupe ? 'Vérification en cours...' : "Valider le code d'invitation"}
            </button>
          </form>
        ) : (
          <form className="korvel-lan-formulaire" onSubmit={connecter} noValidate aria-busy={occupe}>
            {connu && <p>{`Collaborateur : ${connu.nom}`}</p>}
            <ChampTexte
              libelle="Identifiant collaborateur *"
              autoComplete="username"
              autoCapitalize="none"
              readOnly={codeValide}
              valeur={saisie.identifiant}
              onChange={(v) => {
                changer({ identifiant: v });
                // Another identifier needs its own salt.
                if (!codeValide) setConnu(null);
              }}
            />
            {aMotDePasse && (
              <ChampTexte
                libelle={premierAcces ? 'Mot de passe initial (remis par le Propriétaire) *' : 'Mot de passe personnel *'}
                type="password"
                autoComplete="current-password"
                valeur={saisie.motDePasse}
                onChange={(v) => changer({ motDePasse: v })}
              />
            )}
            <ChampPin
              libelle={premierAcces ? 'Code PIN initial à 6 chiffres *' : 'Code PIN personnel à 6 chiffres *'}
              placeholder="••••••"
              normaliser={sixChiffres}
              valeur={saisie.pin}
              onChange={(v) => changer({ pin: v })}
            />
            {premierAcces && <BlocPremierAcces saisie={saisie} changer={changer} />}
            <button type="submit" className="korvel-bouton korvel-bouton-primaire korvel-bouton-large" disabled={occupe}>
              <Icone nom="cadenas" />
              {occupe ? 'Authentification sécurisée...' : premierAcces ? "Enregistrer mes accès et ouvrir l'application" : "Se connecter à l'équipe"}
            </button>
          </form>
        )}
      </section>
    </main>
  );
}

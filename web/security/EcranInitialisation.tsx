// Owner initialisation: two steps of one card, a draft kept across reloads (never the PIN).
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { PAYS, libelleOptionPays, paysParCode } from '../core/pays';
import { messageErreur } from '../core/natif';
import type { Structure } from '../core/parametres';
import { NOM_APPLICATION } from '../core/identite';
import {
  chiffresPin,
  creerProprietaire,
  ecrireBrouillon,
  lireBrouillon,
  structureInitiale,
  supprimerBrouillon,
  verifierSoumission,
  type Brouillon,
} from './initialisation';
import type { Compte } from './roles';
import { Champ, ChampPin, ChampTexte } from '../ui/Champ';
import './carte.css';

export function EcranInitialisation({ onCree }: { onCree: (compte: Compte, structure: Structure) => void }) {
  const [brouillon, setBrouillon] = useState<Brouillon>(() => lireBrouillon());
  const [pin, setPin] = useState('');
  const [message, setMessage] = useState('');
  const [occupe, setOccupe] = useState(false);
  const enCours = useRef(false);
  const id = useId();
  const premierRendu = useRef(true);

  useEffect(() => {
    // The draft on screen was just read; writing starts with the first change.
    if (premierRendu.current) {
      premierRendu.current = false;
      return;
    }
    ecrireBrouillon(brouillon);
  }, [brouillon]);

  const changer = <K extends keyof Brouillon>(cle: K, valeur: Brouillon[K]) => setBrouillon((b) => ({ ...b, [cle]: valeur }));

  const soumettre = async (e: FormEvent) => {
    e.preventDefault();
    if (enCours.current) return;
    const refus = verifierSoumission(brouillon.identifiant, pin);
    if (refus) {
      setMessage(refus);
      return;
    }
    setMessage('');
    const structure = structureInitiale(brouillon);
    enCours.current = true;
    setOccupe(true);
    try {
      const compte = await creerProprietaire(brouillon.identifiant.trim(), pin, structure);
      supprimerBrouillon();
      onCree(compte, structure);
    } catch (erreur) {
      setMessage(`Création du compte impossible : ${messageErreur(erreur)}`);
      enCours.current = false;
      setOccupe(false);
    }
  };

  const boutonCreer = (
    <button type="submit" className="korvel-bouton korvel-bouton-primaire" disabled={occupe}>
      {occupe ? 'Création sécurisée...' : 'Créer le compte et démarrer'}
    </button>
  );

  return (
    <main className="korvel-page-centree">
      <form className="korvel-carte korvel-carte-initialisation" onSubmit={soumettre} noValidate aria-busy={occupe}>
        <div className="korvel-carte-tete">
          <img src="./favicon.svg" alt="" aria-hidden="true" width={48} height={48} />
          <div>
            <h1 className="korvel-carte-titre">{NOM_APPLICATION}</h1>
            <p className="korvel-carte-sous-titre">Initialisation de l'appareil maître</p>
          </div>
        </div>
        <p className="korvel-etapes" aria-hidden="true">
          <span className={brouillon.etape === 1 ? 'actif' : ''}>1</span>
          <span className={brouillon.etape === 2 ? 'actif' : ''}>2</span>
        </p>
        {brouillon.etape === 1 ? (
          <div className="korvel-champs">
            <ChampTexte
              libelle="Identifiant du Propriétaire *"
              valeur={brouillon.identifiant}
              onChange={(v) => changer('identifiant', v)}
              autoComplete="username"
              autoCapitalize="none"
            />
            <ChampPin libelle="Code PIN personnel (6 chiffres) *" autoComplete="new-password" valeur={pin} normaliser={chiffresPin} onChange={setPin} />
            <Champ libelle="Pays et devise (CFA / RDC hors ligne) *">
              {/* A draft naming an unknown country shows the country the settings will receive. */}
              <select value={paysParCode(brouillon.paysCode).code} onChange={(e) => changer('paysCode', e.target.value)}>
                {PAYS.map((p) => (
                  <option key={p.code} value={p.code}>
                    {libelleOptionPays(p)}
                  </option>
                ))}
              </select>
            </Champ>
          </div>
        ) : (
          <div className="korvel-champs">
            <div className="korvel-rangee">
              <ChampTexte libelle="Nom de votre structure" style={{ flexBasis: '65%' }} valeur={brouillon.nomOrganisme} onChange={(v) => changer('nomOrganisme', v)} />
              <ChampTexte libelle="Ville de signature" style={{ flexBasis: '35%' }} valeur={brouillon.villeSignature} onChange={(v) => changer('villeSignature', v)} />
            </div>
            <div className="korvel-rangee">
              <ChampTexte libelle="Nom complet du signataire" style={{ flexBasis: '60%' }} valeur={brouillon.signataireNom} onChange={(v) => changer('signataireNom', v)} />
              <ChampTexte libelle="Fonction du signataire" style={{ flexBasis: '40%' }} valeur={brouillon.signataireFonction} onChange={(v) => changer('signataireFonction', v)} />
            </div>
          </div>
        )}
        <p id={`${id}-erreur`} className="korvel-erreur" role="alert">
          {message}
        </p>
        <div className="korvel-actions">
          {brouillon.etape === 1 ? (
            <button type="button" className="korvel-bouton" onClick={() => changer('etape', 2)} disabled={occupe}>
              Configurer ma structure
            </button>
          ) : (
            <button type="button" className="korvel-bouton" onClick={() => changer('etape', 1)} disabled={occupe}>
              Précédent
            </button>
          )}
          {boutonCreer}
        </div>
      </form>
    </main>
  );
}

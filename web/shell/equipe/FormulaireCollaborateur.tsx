// The creation form of a collaborator. After a creation the name, identifier, password and PIN
// are emptied; the role, the number and the Wi-Fi name keep their values for the next one.
import { useState, type FormEvent } from 'react';
import { chiffresPin } from '../../security/initialisation';
import { OPTIONS_ROLE, type RoleCollaborateur, type SaisieCollaborateur } from '../../security/equipe';
import { Champ, ChampPin, ChampTexte } from '../../ui/Champ';

export const NOM_WIFI_DEFAUT = 'Wi-Fi Équipe';

export function FormulaireCollaborateur(p: {
  indicatif: string;
  nomWifi: string;
  onNomWifi: (nom: string) => void;
  occupe: boolean;
  /** Resolves true when the collaborator was created. */
  onCreer: (saisie: SaisieCollaborateur) => Promise<boolean>;
}) {
  const [nomComplet, setNomComplet] = useState('');
  const [identifiant, setIdentifiant] = useState('');
  const [motDePasse, setMotDePasse] = useState('');
  const [pin, setPin] = useState('');
  const [role, setRole] = useState<RoleCollaborateur>('operateur');
  const [telephone, setTelephone] = useState(`${p.indicatif} `);

  const soumettre = async (e: FormEvent) => {
    e.preventDefault();
    if (p.occupe) return;
    if (await p.onCreer({ nomComplet, identifiant, motDePasse, pin, role, telephone })) {
      setNomComplet('');
      setIdentifiant('');
      setMotDePasse('');
      setPin('');
    }
  };

  return (
    <form className="korvel-equipe-formulaire" onSubmit={soumettre} noValidate>
      <h3>Créer un collaborateur &amp; générer son invitation (15 min)</h3>
      <div className="korvel-equipe-grille">
        <ChampTexte libelle="Nom complet *" valeur={nomComplet} onChange={setNomComplet} autoComplete="off" />
        <ChampTexte libelle="Identifiant *" valeur={identifiant} onChange={setIdentifiant} autoComplete="off" autoCapitalize="none" spellCheck={false} />
        <ChampTexte libelle="Mot de passe *" type="password" placeholder="6 caractères min." valeur={motDePasse} onChange={setMotDePasse} autoComplete="new-password" />
        <ChampPin libelle="PIN (6 chiffres) *" valeur={pin} onChange={setPin} normaliser={chiffresPin} autoComplete="new-password" />
        <Champ libelle="Rôle">
          <select value={role} onChange={(e) => setRole(e.target.value as RoleCollaborateur)}>
            {OPTIONS_ROLE.map((o) => (
              <option key={o.valeur} value={o.valeur}>
                {o.texte}
              </option>
            ))}
          </select>
        </Champ>
        <ChampTexte libelle="N° WhatsApp" type="tel" inputMode="tel" valeur={telephone} onChange={setTelephone} autoComplete="off" />
        <ChampTexte libelle="Nom Wi-Fi" valeur={p.nomWifi} onChange={p.onNomWifi} autoComplete="off" />
      </div>
      <div className="korvel-actions">
        <button type="submit" className="korvel-bouton korvel-bouton-primaire" disabled={p.occupe} aria-busy={p.occupe}>
          {p.occupe ? 'Création sécurisée en cours…' : 'Créer collaborateur & invitation 15 min'}
        </button>
      </div>
    </form>
  );
}

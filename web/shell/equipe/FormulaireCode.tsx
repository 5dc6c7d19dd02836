// Checking an invitation code on this device: six digits, nothing else is kept of what is typed.
import { useState, type FormEvent } from 'react';
import { chiffresCode } from '../../security/equipe';

export function FormulaireCode({ onValider }: { onValider: (code: string) => Promise<boolean> }) {
  const [code, setCode] = useState('');
  const soumettre = async (e: FormEvent) => {
    e.preventDefault();
    if (await onValider(code)) setCode('');
  };
  return (
    <form className="korvel-equipe-verification" onSubmit={soumettre} noValidate>
      <h3>Vérifier un code d'invitation (15 minutes)</h3>
      <div className="korvel-equipe-ligne-code">
        <input
          className="korvel-saisie"
          aria-label="Code d'invitation"
          placeholder="Code à 6 chiffres"
          inputMode="numeric"
          pattern="[0-9]*"
          autoComplete="one-time-code"
          value={code}
          onChange={(e) => setCode(chiffresCode(e.target.value))}
        />
        <button type="submit" className="korvel-bouton korvel-bouton-primaire">
          Valider l'invitation
        </button>
      </div>
    </form>
  );
}

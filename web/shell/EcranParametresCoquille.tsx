// The settings screen as the shell shows it: the shell's context turned into the screen's inputs.
import { EcranParametres } from '../exchange/EcranParametres';
import type { ContexteEcran } from './contexte';

export function EcranParametresCoquille({ contexte: c }: { contexte: ContexteEcran }) {
  return (
    <EcranParametres
      structure={c.structure}
      modifier={c.modifierStructure}
      enregistrer={c.enregistrerStructure}
      telephone={c.telephone}
      densite={c.densite}
      appliquerDensite={c.appliquerDensite}
      utilisateur={c.compte.identifiant}
      peutEcrire={c.permissions.peutEcrire}
      apresExemples={c.donneesModifiees}
      apresRestauration={(s) => {
        if (s) c.modifierStructure(s);
        c.donneesModifiees();
      }}
    />
  );
}

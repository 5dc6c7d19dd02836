// The conflict queue as the shell shows it: the dialog over any screen while conflicts wait. A
// package conflict is resolved here in the local database; a LAN conflict ("wifi") goes to the
// resolution the LAN client supplies.
import { useState, useSyncExternalStore } from 'react';
import {
  abonnerConflits,
  annoncerMessageSync,
  conflitsEnAttente,
  resoudreConflitPaquet,
  retirerPremierConflit,
  viderConflits,
  type ChoixConflit,
  type Conflit,
} from './conflits';
import { DialogueConflit } from './DialogueConflit';
import { DonneesRefusees } from '../core/refus';

/** Resolution of a LAN conflict on a secondary device: send or drop, clean the offline queue, refresh. */
export type ResoudreConflitWifi = (conflit: Conflit, choix: ChoixConflit) => Promise<void>;

export function ConflitsEnAttente(p: { utilisateur: string; resoudreWifi?: ResoudreConflitWifi; apresResolution: () => void }) {
  const file = useSyncExternalStore(abonnerConflits, conflitsEnAttente);
  const [occupe, setOccupe] = useState(false);
  const premier = file[0];
  if (!premier) return null;

  const choisir = async (choix: ChoixConflit) => {
    if (occupe) return;
    setOccupe(true);
    try {
      if (premier.source === 'wifi') {
        await p.resoudreWifi?.(premier, choix);
      } else {
        annoncerMessageSync(await resoudreConflitPaquet(premier, choix, p.utilisateur));
        p.apresResolution();
      }
      retirerPremierConflit();
    } catch (erreur) {
      // The conflict stays first in the queue; the user may try again or put it off.
      annoncerMessageSync(erreur instanceof DonneesRefusees ? erreur.message : 'Résolution du conflit impossible : réessayez.');
    } finally {
      setOccupe(false);
    }
  };

  return <DialogueConflit conflit={premier} restants={file.length} occupe={occupe} onReporter={viderConflits} onChoisir={(c) => void choisir(c)} />;
}

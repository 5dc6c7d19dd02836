// The rent data for the screens: read once, read again after each write of this screen, and taken
// as they come from the LAN copy on a collaborator's device.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { messageErreur } from '../../core/natif';
import type { ProprietesLoyers } from './proprietes-loyers';
import { donneesDesTables, lireDonneesLoyers, type DonneesLoyers } from './donnees';

export function useDonneesLoyers(p: Pick<ProprietesLoyers, 'formation' | 'secondaire'>): {
  donnees: DonneesLoyers | null;
  erreur: string | null;
  recharger: () => Promise<void>;
} {
  const tables = p.secondaire && !p.formation ? p.secondaire.tables : null;
  const duReseau = useMemo(() => (tables ? donneesDesTables(tables, false) : null), [tables]);
  const [locales, setLocales] = useState<DonneesLoyers | null>(null);
  const [erreur, setErreur] = useState<string | null>(null);

  const recharger = useCallback(async () => {
    if (tables) return;
    try {
      setLocales(await lireDonneesLoyers(p.formation, true));
      setErreur(null);
    } catch (e) {
      setErreur(`Lecture des données locales impossible : ${messageErreur(e)}`);
    }
  }, [tables, p.formation]);

  useEffect(() => {
    void recharger();
  }, [recharger]);

  return { donnees: duReseau ?? locales, erreur, recharger };
}

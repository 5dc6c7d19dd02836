// How the rent screens name the records a lease or a payment refers to: the shared labels of
// `core/references` over the records the screen holds, "(supprimé)" for a record that is gone.
import { libelleReference, optionsReference, type FichesDe, type OptionReference } from '../../core/references';
import { MAGASIN_BAUX } from '../../core/magasins';
import type { Bail } from '../bail-encaissement';
import { TABLE_BIENS, TABLE_CLIENTS, TABLE_DOSSIERS, type DonneesLoyers } from './donnees';

export function fichesDe(d: DonneesLoyers): FichesDe {
  return (table) => (table === TABLE_CLIENTS ? d.clients : table === TABLE_BIENS ? d.biens : table === TABLE_DOSSIERS ? d.dossiers : undefined);
}

export const libelleClient = (d: DonneesLoyers, id: unknown) => libelleReference(TABLE_CLIENTS, id, d.clients);
export const libelleBien = (d: DonneesLoyers, id: unknown) => libelleReference(TABLE_BIENS, id, d.biens);
export const libelleDossier = (d: DonneesLoyers, id: unknown) => libelleReference(TABLE_DOSSIERS, id, d.dossiers);

/** A lease by its tenant and property; "(supprimé)" when the lease itself is gone. */
export function libelleDuBail(d: DonneesLoyers, id: unknown): string {
  const bail = d.baux.find((b) => b.id === id);
  return libelleReference(MAGASIN_BAUX, id, bail ? new Map([[bail.id, bail]]) : undefined, fichesDe(d));
}

export interface OptionsLoyers {
  clients: OptionReference[];
  biens: OptionReference[];
  dossiers: OptionReference[];
  baux: OptionReference[];
}

export function optionsDesDonnees(d: DonneesLoyers): OptionsLoyers {
  return {
    clients: optionsReference(TABLE_CLIENTS, d.clients.values()),
    biens: optionsReference(TABLE_BIENS, d.biens.values()),
    dossiers: optionsReference(TABLE_DOSSIERS, d.dossiers.values()),
    baux: optionsReference(MAGASIN_BAUX, d.baux as readonly Bail[] as unknown as Iterable<Readonly<Record<string, unknown>>>, fichesDe(d)),
  };
}

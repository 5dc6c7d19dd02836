// What the lists of leases and payments show, and in which order: pure, so that the order rules
// are tested in Node.
import { normaliserRecherche } from '../../core/vue';
import type { EtatBail, EtatEncaissement } from '../bail-encaissement';
import { doublonsProbables, etatAffiche } from '../doublons';
import { finDuBail } from '../echeancier';
import { jourDe, texteDuJour } from '../jours';
import type { DonneesLoyers, FicheBail, FicheEncaissement } from './donnees';
import { libelleBien, libelleClient, libelleDuBail } from './libelles';

export interface LigneBail {
  bail: FicheBail;
  locataire: string;
  bien: string;
  proprietaire: string;
  /** The exit or end date, the earlier, or ''. */
  fin: string;
}

const collation = new Intl.Collator('fr', { sensitivity: 'base', numeric: true });

/** The leases kept by a search (every word, in tenant, property or owner) and a state, by tenant. */
export function lignesBaux(d: DonneesLoyers, recherche: string, etat: EtatBail | ''): LigneBail[] {
  const mots = normaliserRecherche(recherche).split(/\s+/).filter((m) => m !== '');
  const lignes: LigneBail[] = [];
  for (const bail of d.baux) {
    if (etat !== '' && bail.etat !== etat) continue;
    const fin = finDuBail(bail);
    const ligne = {
      bail,
      locataire: libelleClient(d, bail.locataire),
      bien: libelleBien(d, bail.bien),
      proprietaire: libelleClient(d, bail.proprietaire),
      fin: fin === null ? '' : texteDuJour(fin),
    };
    const cible = normaliserRecherche(`${ligne.locataire} ${ligne.bien} ${ligne.proprietaire}`);
    if (mots.every((m) => cible.includes(m))) lignes.push(ligne);
  }
  return lignes.sort((a, b) => collation.compare(a.locataire, b.locataire) || collation.compare(a.bien, b.bien) || (a.bail.id < b.bail.id ? -1 : 1));
}

export interface LigneEncaissement {
  encaissement: FicheEncaissement;
  /** The state shown: the stored one, or "Doublon probable" when it repeats another payment. */
  etat: EtatEncaissement;
  /** The lease as one label (tenant — property), and its tenant and property apart for the table. */
  bail: string;
  locataire: string;
  bien: string;
}

const A_VERIFIER: readonly EtatEncaissement[] = ['À vérifier', 'Doublon probable'];

/** Payments to check first, then the others; each group by payment date, newest first, then by creation. */
export function lignesEncaissements(d: DonneesLoyers, bail?: string): LigneEncaissement[] {
  const doublons = doublonsProbables(d.encaissements);
  const jour = (e: FicheEncaissement) => jourDe(e.date_paiement) ?? 0;
  const baux = new Map(d.baux.map((b) => [b.id, b]));
  return d.encaissements
    .filter((e) => bail === undefined || e.bail === bail)
    .map((e) => {
      const b = baux.get(e.bail);
      const libelle = libelleDuBail(d, e.bail);
      return { encaissement: e, etat: etatAffiche(e, doublons), bail: libelle, locataire: b ? libelleClient(d, b.locataire) : libelle, bien: b ? libelleBien(d, b.bien) : '' };
    })
    .sort((a, b) => {
      const va = A_VERIFIER.includes(a.etat) ? 0 : 1;
      const vb = A_VERIFIER.includes(b.etat) ? 0 : 1;
      if (va !== vb) return va - vb;
      const ecart = jour(b.encaissement) - jour(a.encaissement);
      if (ecart !== 0) return ecart;
      const ca = a.encaissement.cree_le;
      const cb = b.encaissement.cree_le;
      return ca === cb ? 0 : ca > cb ? -1 : 1;
    });
}

// Probable duplicates: an operator gives each transaction its own reference, so two payments not
// cancelled with the same operator and reference are most likely one payment entered twice (by
// the office and by a collector's phone, or twice on one phone).
//
// Which one of a group is flagged: the one that stands is a validated one if there is any, else
// the first in allocation order (payment date, creation instant, id); every other one that is not
// validated is "Doublon probable". A validated payment is never flagged here: validating one that
// was flagged is the person's decision that it is a distinct payment, and only validated payments
// count, so a flagged one counts nowhere until someone validates or cancels it. A new payment that
// repeats the reference of one already held is recorded "Doublon probable" (`etatALaSaisie`),
// whatever state its author asked for.
import { comparerEncaissements, indexer } from './imputation';
import type { Encaissement, EtatEncaissement } from './bail-encaissement';

/** Operator and reference, compared without case or spaces; null when there is no reference. */
export function cleTransaction(e: Pick<Encaissement, 'operateur' | 'mode' | 'reference_operateur'>): string | null {
  const reference = String(e.reference_operateur ?? '').replace(/\s+/g, '').toUpperCase();
  if (reference === '') return null;
  const operateur = String(e.operateur || e.mode || '').trim().toUpperCase();
  return `${operateur}\u0000${reference}`;
}

/** The payments flagged "Doublon probable", each with the id of the payment it repeats. */
export function doublonsProbables(encaissements: Iterable<Encaissement>): Map<string, string> {
  const groupes = new Map<string, Encaissement[]>();
  for (const e of encaissements) {
    if (e.etat === 'Annulé') continue;
    const cle = cleTransaction(e);
    if (cle === null) continue;
    const groupe = groupes.get(cle);
    if (groupe) groupe.push(e);
    else groupes.set(cle, [e]);
  }
  const doublons = new Map<string, string>();
  for (const groupe of groupes.values()) {
    if (groupe.length < 2) continue;
    const ordonne = groupe
      .map(indexer)
      .sort((a, b) => Number(b.encaissement.etat === 'Validé') - Number(a.encaissement.etat === 'Validé') || comparerEncaissements(a, b));
    const original = ordonne[0]!.encaissement.id;
    for (const { encaissement } of ordonne.slice(1)) if (encaissement.etat !== 'Validé') doublons.set(encaissement.id, original);
  }
  return doublons;
}

/** The state a payment shows: its own, or "Doublon probable" when it repeats another. */
export function etatAffiche(e: Encaissement, doublons: ReadonlyMap<string, string>): EtatEncaissement {
  return doublons.has(e.id) ? 'Doublon probable' : e.etat;
}

/** The state a new payment is recorded in: the one asked for, unless it repeats a payment already held. */
export function etatALaSaisie(nouveau: Encaissement, existants: Iterable<Encaissement>): EtatEncaissement {
  const cle = cleTransaction(nouveau);
  if (cle === null || nouveau.etat === 'Annulé') return nouveau.etat;
  for (const e of existants) if (e.id !== nouveau.id && e.etat !== 'Annulé' && cleTransaction(e) === cle) return 'Doublon probable';
  return nouveau.etat;
}

// "Relances à faire": per late lease, its arrears, its oldest unpaid due and the next step of the
// reminder ladder. A step falls due at its delay in days past the oldest unpaid due (reminder 1,
// reminder 2, then the formal notice), and the ladder is climbed one step at a time: the step shown
// is the one after the highest already issued for these arrears (issued on or after the oldest
// unpaid due's date, not cancelled), once its delay is reached. A tenant 40 days late to whom
// nothing was sent is thus offered the first reminder, then the second, then the formal notice
// (no tenant gets a formal notice without the reminders before it), and one who paid the oldest
// due starts a new ladder from the next one.
import type { Bail, Encaissement } from '../bail-encaissement';
import { situationDuBail } from '../echeancier';
import { indexerEncaissements } from '../imputation';
import { jourDe, texteDuJour } from '../jours';
import type { DocumentEmis } from './document-emis';

export interface DelaisRelance {
  delaiRelance1: number;
  delaiRelance2: number;
  delaiMiseEnDemeure: number;
}

export type NiveauRelance = 1 | 2 | 3;

export interface RelanceAFaire {
  bail: Bail;
  /** What is left of the dues already due. */
  arrieres: number;
  /** The oldest due not fully paid: its period's first day and its due date (DD/MM/YYYY). */
  plusAncienne: { debut: string; date_echeance: string; reste: number };
  joursRetard: number;
  /** The next step to send: 1 and 2 a relance, 3 the formal notice. */
  niveau: NiveauRelance;
  sorte: 'relance' | 'mise_en_demeure';
  /** The highest step already issued for these arrears, 0 for none. */
  dejaEmis: 0 | NiveauRelance;
}

function niveauAtteint(retard: number, d: DelaisRelance): 0 | NiveauRelance {
  if (retard >= d.delaiMiseEnDemeure) return 3;
  if (retard >= d.delaiRelance2) return 2;
  if (retard >= d.delaiRelance1) return 1;
  return 0;
}

function niveauDuDocument(d: DocumentEmis): 0 | NiveauRelance {
  if (d.sorte === 'mise_en_demeure') return 3;
  if (d.sorte !== 'relance') return 0;
  return d.contenu?.niveau === 2 ? 2 : d.contenu?.niveau === 3 ? 3 : 1;
}

/** Steps issued per lease (not cancelled) with the day each was issued. */
function relancesParBail(documents: Iterable<DocumentEmis>): Map<string, { jour: number; niveau: NiveauRelance }[]> {
  const parBail = new Map<string, { jour: number; niveau: NiveauRelance }[]>();
  for (const d of documents) {
    const niveau = niveauDuDocument(d);
    if (niveau === 0 || d.etat === 'Annulé') continue;
    const jour = jourDe(d.contenu?.date_emission) ?? jourDe(d.emis_le.slice(0, 10));
    if (jour === null) continue;
    const liste = parBail.get(d.bail) ?? [];
    liste.push({ jour, niveau });
    parBail.set(d.bail, liste);
  }
  return parBail;
}

/** The reminders due on `jour` (a day number), the latest first. */
export function relancesAFaire(
  baux: readonly Bail[],
  encaissements: Iterable<Encaissement>,
  documents: Iterable<DocumentEmis>,
  jour: number,
  delais: DelaisRelance,
  delaiGrace?: number,
): RelanceAFaire[] {
  const index = indexerEncaissements(encaissements);
  const emis = relancesParBail(documents);
  const resultat: RelanceAFaire[] = [];
  for (const bail of baux) {
    const situation = situationDuBail(bail, index.get(bail.id), jour, delaiGrace === undefined ? {} : { delaiGrace });
    const ancienne = situation.echeances.find((e) => e.jour <= jour && e.reste > 0);
    if (!ancienne) continue;
    const joursRetard = jour - ancienne.jour;
    const atteint = niveauAtteint(joursRetard, delais);
    if (atteint === 0) continue;
    let dejaEmis: 0 | NiveauRelance = 0;
    for (const r of emis.get(bail.id) ?? []) if (r.jour >= ancienne.jour && r.niveau > dejaEmis) dejaEmis = r.niveau;
    if (dejaEmis >= atteint) continue;
    const niveau = (dejaEmis + 1) as NiveauRelance;
    resultat.push({
      bail,
      arrieres: situation.impayes.total,
      plusAncienne: { debut: texteDuJour(ancienne.debut), date_echeance: ancienne.date_echeance, reste: ancienne.reste },
      joursRetard,
      niveau,
      sorte: niveau === 3 ? 'mise_en_demeure' : 'relance',
      dejaEmis,
    });
  }
  return resultat.sort((a, b) => b.joursRetard - a.joursRetard || b.arrieres - a.arrieres);
}


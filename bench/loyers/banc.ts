// The rent cycle's figures from memory, in Node: 2 000 monthly leases of 24 months each with
// 48 000 payments (as read from their two stores), then the Échéancier of the last month, and one
// new payment followed by the recomputation of its lease only.
import { echeancierDuMois, impayesPar, remplacerLigne } from '../../web/loyers/echeancier';
import { indexerEncaissements, mettreAJourIndex } from '../../web/loyers/imputation';
import { jourDe, texteDuJour } from '../../web/loyers/jours';
import { MODES_ENCAISSEMENT, type Bail, type Encaissement } from '../../web/loyers/bail-encaissement';
import { mediane } from '../commun/donnees';

const BAUX = 2000;
const MOIS = 24;
const LE = jourDe('15/12/2026')!;
const MOIS_VU = { annee: 2026, mois: 12 };

/**
 * A fixed spread of values in [0, 1) for the `k`-th draw of lease `i` (a multiplicative hash):
 * every run measures the same data.
 */
function part(i: number, k: number): number {
  return (Math.imul(i * 64 + k + 1, 0x9e3779b1) >>> 0) / 4294967296;
}

export function donnees(): { baux: Bail[]; encaissements: Encaissement[] } {
  const debut = jourDe('01/01/2025')!;
  const baux: Bail[] = [];
  const encaissements: Encaissement[] = [];
  for (let i = 0; i < BAUX; i++) {
    const loyer = 50_000 + Math.floor(part(i, 1) * 20) * 25_000;
    const charges = Math.floor(part(i, 2) * 4) * 5_000;
    const bail: Bail = {
      id: `bail-${i}`,
      locataire: `locataire-${i % 1700}`,
      proprietaire: `proprietaire-${i % 300}`,
      bien: `bien-${i}`,
      type_bail: i % 5 === 0 ? 'Commercial / Professionnel' : 'Habitation',
      date_debut: texteDuJour(debut + Math.floor(part(i, 3) * 28)),
      frequence: 'Mensuel',
      jour_echeance: 1 + Math.floor(part(i, 4) * 31),
      loyer,
      charges,
      revisions: i % 4 === 0 ? [{ date_effet: '01/01/2026', loyer: loyer + 10_000 }] : [],
      mois_caution: 2,
      mois_avance: 2,
      taux_honoraires: 10,
      etat: 'Actif',
    };
    baux.push(bail);
    for (let m = 0; m < MOIS; m++) {
      const jour = debut + Math.floor(m * 30.4) + Math.floor(part(BAUX + i * MOIS + m, 5) * 40);
      const mode = MODES_ENCAISSEMENT[Math.floor(part(BAUX + i * MOIS + m, 6) * MODES_ENCAISSEMENT.length)]!;
      // Some pay half a month, some catch up with two: the month's rows end in every state.
      const tirage = part(BAUX + i * MOIS + m, 7);
      const mois = tirage < 0.15 ? 0.5 : tirage > 0.8 ? 2 : 1;
      encaissements.push({
        id: `enc-${i}-${m}`,
        bail: bail.id,
        date_paiement: texteDuJour(Math.min(jour, LE)),
        montant: Math.floor((loyer + charges) * mois),
        nature: part(BAUX + i * MOIS + m, 8) < 0.97 ? 'Loyer et charges' : 'Caution',
        mode,
        reference_operateur: mode === 'Espèces' ? '' : `REF${i}.${m}.${Math.floor(part(BAUX + i * MOIS + m, 9) * 1e6)}`,
        etat: part(BAUX + i * MOIS + m, 10) < 0.95 ? 'Validé' : 'À vérifier',
        encaisse_par: 'awa',
        cree_le: new Date(Date.UTC(2025, 0, 1) + (i * MOIS + m) * 60_000).toISOString(),
      });
    }
  }
  return { baux, encaissements };
}

export interface Mesures {
  echeancier: number[];
  /** Processor time of the same runs: the machine may be shared, the wall clock then says little. */
  echeancierCpu: number[];
  /** The share of the payments' indexing in each run. */
  indexation: number[];
  recalcul: number[];
  impayes: number[];
  lignes: number;
  totaux: { du: number; paye: number; reste: number };
}

export function mesurer(tours: number, paiements: number): Mesures {
  const { baux, encaissements } = donnees();
  const mesures: Mesures = { echeancier: [], echeancierCpu: [], indexation: [], recalcul: [], impayes: [], lignes: 0, totaux: { du: 0, paye: 0, reste: 0 } };
  let echeancier = echeancierDuMois(baux, indexerEncaissements(encaissements), MOIS_VU, LE);
  for (let t = 0; t < tours; t++) {
    const cpu = process.cpuUsage();
    const debut = performance.now();
    const index = indexerEncaissements(encaissements);
    mesures.indexation.push(performance.now() - debut);
    echeancier = echeancierDuMois(baux, index, MOIS_VU, LE);
    mesures.echeancier.push(performance.now() - debut);
    const { user, system } = process.cpuUsage(cpu);
    mesures.echeancierCpu.push((user + system) / 1000);
  }
  mesures.lignes = echeancier.lignes.length;
  mesures.totaux = echeancier.totaux;
  const index = indexerEncaissements(encaissements);
  for (let p = 0; p < paiements; p++) {
    const bail = baux[(p * 397) % baux.length]!;
    const nouveau: Encaissement = {
      id: `nouveau-${p}`,
      bail: bail.id,
      date_paiement: texteDuJour(LE),
      montant: 25_000,
      nature: 'Loyer et charges',
      mode: 'MTN Mobile Money',
      reference_operateur: `NOUVEAU.${p}`,
      etat: 'Validé',
      cree_le: new Date().toISOString(),
    };
    const debut = performance.now();
    mettreAJourIndex(index, nouveau);
    echeancier = remplacerLigne(echeancier, bail, index);
    mesures.recalcul.push(performance.now() - debut);
  }
  for (let t = 0; t < Math.min(tours, 5); t++) {
    const debut = performance.now();
    impayesPar(baux, index, LE, 'locataire');
    mesures.impayes.push(performance.now() - debut);
  }
  return mesures;
}

export { mediane };


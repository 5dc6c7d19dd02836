// The example leases and payments "Charger les exemples" adds beside the modules' examples: three
// leases of the example tenant with the example owner, on the example flat (the first one from the
// example rental file), and their payments, dated from the day they are loaded so that the
// Échéancier of the month shows one due paid, one partly paid and one unpaid, and the payments
// list one waiting to be checked. The rules that read them live in loyers/, which core may not
// import: these are plain records.
import { CATALOGUE } from './catalogue';
import { aujourdhui as texteDuJour } from './dates';
import { MAGASIN_BAUX, MAGASIN_ENCAISSEMENTS } from './magasins';

/** The id of the n-th example of a module store (the ids `exemples.ts` gives). */
function exempleDe(table: string, numero: number): string {
  const definition = CATALOGUE.find((d) => d.table === table);
  return `ex-${definition?.id ?? table}-${numero}`;
}

const LOYER = 250000;

function texteDate(annee: number, mois: number, jour: number): string {
  return `${String(jour).padStart(2, '0')}/${String(mois).padStart(2, '0')}/${annee}`;
}

/**
 * The example leases and payments for a load on `maintenant` (local time). Each lease began on
 * the first day of the month before last, falls due on today's day of the month (so this month's
 * due is today, within the grace period), and had its first two months paid in advance at signing.
 */
export function exemplesLoyers(maintenant: Date = new Date()): { table: string; valeurs: Record<string, unknown> }[] {
  const annee = maintenant.getFullYear();
  const mois = maintenant.getMonth() + 1;
  const jour = maintenant.getDate();
  const debutMois = mois > 2 ? mois - 2 : mois + 10;
  const debutAnnee = mois > 2 ? annee : annee - 1;
  const debut = texteDate(debutAnnee, debutMois, 1);
  const aujourdhui = texteDuJour(maintenant);
  const locataire = exempleDe('clients_immo', 2);
  const proprietaire = exempleDe('clients_immo', 1);
  const bien = exempleDe('portefeuille_biens', 1);
  const bail = (n: number, champs: Record<string, unknown>) => ({
    table: MAGASIN_BAUX,
    valeurs: {
      id: `ex-bail-${n}`, locataire, proprietaire, bien, type_bail: 'Habitation', date_debut: debut, frequence: 'Mensuel',
      jour_echeance: jour, loyer: LOYER, charges: 0, revisions: [], mois_caution: 1, mois_avance: 2, taux_honoraires: 10, etat: 'Actif',
      ...champs,
    },
  });
  let rang = 0;
  const paiement = (n: number, date_paiement: string, montant: number, champs: Record<string, unknown> = {}) => ({
    table: MAGASIN_ENCAISSEMENTS,
    valeurs: {
      id: `ex-encaissement-${++rang}`, bail: `ex-bail-${n}`, date_paiement, montant, nature: 'Loyer et charges', mode: 'Virement bancaire',
      nom_payeur: 'M. Gildas Nkounkou', encaisse_par: 'proprietaire', etat: 'Validé',
      ...champs,
    },
  });
  const avance = (n: number, loyer = LOYER) => paiement(n, debut, 2 * loyer);
  return [
    bail(1, { dossier: exempleDe('transactions_immo', 1), notes: 'Appartement F3, Résidence Émeraude : bail issu du dossier IMM-LOC-001.' }),
    bail(2, { notes: 'Second F3 de la Résidence Émeraude.' }),
    bail(3, { notes: 'Parking couvert loué avec le second F3.', loyer: 40000 }),
    avance(1),
    paiement(1, aujourdhui, LOYER, { mode: 'MTN Mobile Money', operateur: 'MTN Mobile Money', reference_operateur: 'MP-EX-0001', numero_payeur: '+242 05 532 18 40' }),
    avance(2),
    paiement(2, aujourdhui, 100000, { mode: 'Espèces' }),
    avance(3, 40000),
    paiement(3, aujourdhui, 40000, {
      mode: 'Airtel Money', operateur: 'Airtel Money', reference_operateur: 'AM-EX-0002', numero_payeur: '+242 06 614 27 83', nom_payeur: 'Mme Nkounkou',
      encaisse_par: 'collaborateur', etat: 'À vérifier',
    }),
  ];
}

// Bench page: the management statement of an owner with 50 leases paid every month over 12
// months (600 payments, an expense and a payout a month), from the records to the PDF with its
// chart: the statement's rules, its content and the generator's rendering.
import { structureParDefaut } from '../../../web/core/parametres';
import type { Bail, Encaissement } from '../../../web/loyers/bail-encaissement';
import { contenuReleveGerance } from '../../../web/loyers/documents/contenu-gerance';
import { genererPdfDocumentLoyer } from '../../../web/loyers/documents/pdf-loyers';
import { indexerEncaissements } from '../../../web/loyers/imputation';
import { jourDe } from '../../../web/loyers/jours';
import type { OperationProprietaire } from '../../../web/loyers/operations-proprietaires';

const structure = { ...structureParDefaut(), nomOrganisme: 'Agence Émeraude', signataireTitre: 'M.', signataireNom: 'Jean Mabiala' };
const deux = (n: number) => String(n).padStart(2, '0');
const baux: Bail[] = Array.from({ length: 50 }, (_, i) => ({
  id: `B${i}`, locataire: `L${i}`, proprietaire: 'P1', bien: `BIEN${i % 20}`, type_bail: 'Habitation', date_debut: '01/01/2026', frequence: 'Mensuel', jour_echeance: 5,
  loyer: 150000 + 5000 * i, charges: 10000, revisions: [], mois_caution: 2, mois_avance: 0, taux_honoraires: 8 + (i % 3), etat: 'Actif',
}));
const encaissements: Encaissement[] = baux.flatMap((b, i) =>
  Array.from({ length: 12 }, (_, m) => ({
    id: `E${i}-${m}`, bail: b.id, date_paiement: `${deux(3 + (i % 20))}/${deux(m + 1)}/2026`, montant: b.loyer + b.charges, nature: 'Loyer et charges' as const, mode: 'Espèces' as const, etat: 'Validé' as const, cree_le: `2026-${deux(m + 1)}-01`,
  })),
);
const operations: OperationProprietaire[] = Array.from({ length: 12 }, (_, m) => [
  { id: `D${m}`, proprietaire: 'P1', bien: `BIEN${m}`, date: `15/${deux(m + 1)}/2026`, sorte: 'Dépense pour le compte du propriétaire' as const, montant: 35000, mode: 'Espèces' as const, note: 'Entretien', etat: 'Enregistrée' as const },
  { id: `V${m}`, proprietaire: 'P1', date: `28/${deux(m + 1)}/2026`, sorte: 'Reversement au propriétaire' as const, montant: 5_000_000, mode: 'Virement bancaire' as const, reference: `VIR-${m}`, etat: 'Enregistrée' as const },
]).flat();
const clients = new Map<string, Record<string, unknown>>([['P1', { id: 'P1', nom_complet: 'Albert Ngoma', telephone: '+33 6 12 34 56 78' }], ...baux.map((b, i) => [b.locataire, { id: b.locataire, nom_complet: `Locataire ${i}` }] as [string, Record<string, unknown>])]);
const biens = new Map<string, Record<string, unknown>>(Array.from({ length: 20 }, (_, i) => [`BIEN${i}`, { id: `BIEN${i}`, designation: `Immeuble ${i} — appartement` }]));

const periode = { du: jourDe('01/01/2026')!, au: jourDe('31/12/2026')! };

/** The year's statement, from the records to the PDF: wall clock, size and the leases listed. */
async function releve(): Promise<{ ms: number; octets: number; lignes: number }> {
  const t0 = performance.now();
  const demande = contenuReleveGerance({ proprietaire: 'P1', baux, index: indexerEncaissements(encaissements), operations, periode, clients, biens, structure });
  const base64 = await genererPdfDocumentLoyer({ ...demande.contenu, numero: 'RG-AGE-2027-0001', date_emission: '05/01/2027' }, undefined, 'K7M2Q9XRTA');
  return { ms: performance.now() - t0, octets: Math.floor((base64.length * 3) / 4), lignes: demande.contenu.releve!.biens.reduce((s, b) => s + b.baux.length, 0) };
}

(globalThis as Record<string, unknown>)['bancReleve'] = { releve };

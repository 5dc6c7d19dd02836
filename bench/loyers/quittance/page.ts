// Bench page: a quittance of a fully paid month built from its lease and payments and rendered to
// PDF, and beside it the record sheet of one module record, each the first document of a fresh
// page (the generator and its fonts loaded lazily on the way, as in the application).
import { definitionParId } from '../../../web/core/catalogue';
import type { Enregistrement } from '../../../web/core/definition';
import { recalculer } from '../../../web/core/modele';
import { structureParDefaut } from '../../../web/core/parametres';
import { miseEnPageParDefaut } from '../../../web/documents/mise-en-page';
import { genererPdfBase64 } from '../../../web/documents/pdf';
import { construireRequeteDocument } from '../../../web/documents/requete';
import type { Bail, Encaissement } from '../../../web/loyers/bail-encaissement';
import { contenuQuittance } from '../../../web/loyers/documents/contenu';
import { genererPdfDocumentLoyer } from '../../../web/loyers/documents/pdf-loyers';

const structure = { ...structureParDefaut(), nomOrganisme: 'Agence Émeraude', signataireTitre: 'M.', signataireNom: 'Jean Mabiala' };
const definition = definitionParId('module1');

const bail: Bail = {
  id: 'B1', locataire: 'L1', proprietaire: 'P1', bien: 'BIEN1', type_bail: 'Habitation', date_debut: '01/12/2026', frequence: 'Mensuel', jour_echeance: 5,
  loyer: 230000, charges: 20000, revisions: [], mois_caution: 2, mois_avance: 2, taux_honoraires: 10, etat: 'Actif',
};
const paiement = (id: string, date_paiement: string, montant: number, reference_operateur: string): Encaissement => ({
  id, bail: 'B1', date_paiement, montant, nature: 'Loyer et charges', mode: 'MTN Mobile Money', reference_operateur, etat: 'Validé', cree_le: `${id}-2026`,
});
// Twelve months, each paid in two parts.
const encaissements = Array.from({ length: 24 }, (_, i) => paiement(`E${String(i).padStart(2, '0')}`, `${String(5 + (i % 2) * 10).padStart(2, '0')}/${String(((11 + (i >> 1)) % 12) + 1).padStart(2, '0')}/${2026 + (i >= 2 ? 1 : 0)}`, 125000, `MP${i}`));
const clients = new Map([
  ['L1', { id: 'L1', nom_complet: 'Brigitte Okemba', telephone: '+242 06 612 34 56' }],
  ['P1', { id: 'P1', nom_complet: 'Albert Ngoma' }],
]);
const biens = new Map([['BIEN1', { id: 'BIEN1', designation: 'Appartement F3 — Moungali, rue Mbochi' }]]);

const dossier: Enregistrement = {
  ...recalculer(definition, {
    numero_dossier: 'DOS-2026-00001', date_operation: '01/12/2026', date_echeance: '01/12/2027', nom_client: 'Brigitte Okemba', type_transaction: 'Location mensuelle / Bail',
    bien_concerne: 'Appartement F3 — Moungali', quantite: 1, prix_unitaire: 250000, montant_verse: 250000, mode_paiement: 'Espèces', statut: 'Soldé',
  }),
  id: 'dos-1', op_uuid: 'op-1', version_enregistrement: 1, cree_le: '', modifie_le: '', est_exemple: false, est_formation: false,
};

async function mesurer(travail: () => Promise<string>): Promise<{ ms: number; octets: number }> {
  const t0 = performance.now();
  const base64 = await travail();
  return { ms: performance.now() - t0, octets: Math.floor((base64.length * 3) / 4) };
}

/** The record sheet of one record, portrait, as the module screen makes it. */
function fiche() {
  return mesurer(async () => {
    const requete = construireRequeteDocument({
      definition, structure, cibles: [dossier], titre: 'Dossier immo', orientation: 'portrait', typeDocument: 'fiche', miseEnPage: miseEnPageParDefaut(),
    });
    return (await genererPdfBase64(requete)).base64;
  });
}

/** The quittance of month `rang` (0 to 11): its content from the lease and payments, then its PDF. */
function quittance(rang: number) {
  return mesurer(async () => {
    const r = contenuQuittance({ bail, encaissements, clients, biens, structure, aLaDate: '31/12/2027' }, rang);
    if (!r.ok) throw new Error(r.message);
    const contenu = { ...r.demande.contenu, numero: `Q-AGE-2027-${String(rang + 1).padStart(4, '0')}`, date_emission: '31/12/2027' };
    return genererPdfDocumentLoyer(contenu, undefined, 'K7M2Q9XRTA');
  });
}

(globalThis as unknown as { bancQuittance: unknown }).bancQuittance = { fiche, quittance };

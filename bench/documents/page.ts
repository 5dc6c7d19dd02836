// Bench page: a landscape list report of module1 rendered to PDF in the page, the generator and
// its fonts loaded lazily by the first document exactly as in the application.
import { definitionParId } from '../../web/core/catalogue';
import type { Enregistrement } from '../../web/core/definition';
import { recalculer } from '../../web/core/modele';
import { structureParDefaut } from '../../web/core/parametres';
import { miseEnPageParDefaut } from '../../web/documents/mise-en-page';
import { genererPdfBase64 } from '../../web/documents/pdf';
import { construireRequeteDocument } from '../../web/documents/requete';

const definition = definitionParId('module1');

function dossier(i: number): Enregistrement {
  return {
    ...recalculer(definition, {
      numero_dossier: `DOS-2026-${String(i).padStart(5, '0')}`, date_operation: '01/12/2026', date_echeance: '01/12/2027',
      nom_client: `Client ${i} Mabiala`, type_transaction: 'Location mensuelle / Bail', bien_concerne: `Appartement F${(i % 5) + 1} — quartier ${i % 40}`,
      quantite: (i % 12) + 1, prix_unitaire: 50000 + (i % 30) * 10000, montant_verse: (i % 9) * 25000, mode_paiement: 'Espèces', statut: 'En cours de règlement',
    }),
    id: `dos-${i}`, op_uuid: `op-${i}`, version_enregistrement: 1, cree_le: '', modifie_le: '', est_exemple: false, est_formation: false,
  };
}

async function generer(lignes: number): Promise<{ ms: number; octets: number }> {
  const t0 = performance.now();
  const cibles = Array.from({ length: lignes }, (_, i) => dossier(i + 1));
  const requete = construireRequeteDocument({
    definition, structure: structureParDefaut(), cibles, titre: `État — ${definition.nom}`, orientation: 'landscape', typeDocument: 'liste', miseEnPage: miseEnPageParDefaut(),
  });
  const { base64 } = await genererPdfBase64(requete);
  return { ms: performance.now() - t0, octets: Math.floor((base64.length * 3) / 4) };
}

(window as unknown as { bancDocuments: unknown }).bancDocuments = { generer };

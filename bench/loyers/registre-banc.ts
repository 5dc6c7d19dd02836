// The register of issued documents from memory, in Node: 50 000 documents (five kinds over two
// years, 2 000 tenants, with the content each keeps to print again), then the index built once
// with a search by the start of a number and one by a tenant's name, and the verification of a
// number and its code.
import { codeDeVerification, empreinteDocument, formaterNumero, chercherDocuments, indexerRegistre, prefixeDe, serieDe, verifierDocument } from '../../web/loyers/documents/registre';
import { SORTES_DOCUMENT, type ContenuDocument, type DocumentEmis } from '../../web/loyers/documents/document-emis';

const DOCUMENTS = 50_000;
const LOCATAIRES = 2000;
const PRENOMS = ['Jean', 'Awa', 'Prisca', 'Serge', 'Mireille', 'Didier', 'Grâce', 'Rodrigue'];
const NOMS = ['Nkounkou', 'Mabiala', 'Moukoko', 'Massamba', 'Loemba', 'Ngoma', 'Bouanga', 'Kimbembé'];

export function registre(): DocumentEmis[] {
  const rangs = new Map<string, number>();
  const documents: DocumentEmis[] = [];
  for (let i = 0; i < DOCUMENTS; i++) {
    const sorte = SORTES_DOCUMENT[i % 5 === 4 ? 3 + ((i >> 3) % 2) : i % 3]!.sorte;
    const annee = i < DOCUMENTS / 2 ? 2025 : 2026;
    const serie = serieDe(prefixeDe(sorte), 'KV', annee);
    const rang = (rangs.get(serie) ?? 0) + 1;
    rangs.set(serie, rang);
    const t = i % LOCATAIRES;
    const mois = String(1 + (i % 12)).padStart(2, '0');
    const contenu: ContenuDocument = {
      sorte,
      numero: formaterNumero(prefixeDe(sorte), 'KV', annee, rang),
      date_emission: `05/${mois}/${annee}`,
      organisme: { nom: 'Korvel Immo', niveaux: ['Siège'], mentions: 'République du Congo', ville: 'Brazzaville', signataire_titre: '', signataire_nom: 'A. Mabiala', signataire_fonction: 'Gérante', devise: 'FCFA' },
      locataire: { nom: `${PRENOMS[t % 8]} ${NOMS[(t >> 3) % 8]} ${t}`, telephone: `+242 06 ${String(100000 + t)}` },
      proprietaire: { nom: `Propriétaire ${t % 300}` },
      bien: { libelle: `Appartement ${t}, Poto-Poto` },
      type_bail: 'Habitation',
      periode: { debut: `01/${mois}/${annee}`, fin: `28/${mois}/${annee}`, date_echeance: `05/${mois}/${annee}` },
      loyer: 100_000 + (t % 20) * 10_000,
      charges: 10_000,
      solde_anterieur: 0,
      total: 110_000 + (t % 20) * 10_000,
      montant: 110_000 + (t % 20) * 10_000,
      reste: 0,
      paiements: [{ date: `03/${mois}/${annee}`, mode: 'MTN Mobile Money', reference: `MP${i}`, montant: 110_000 + (t % 20) * 10_000 }],
      mentions: [],
    };
    const empreinte = empreinteDocument(contenu);
    documents.push({
      id: `doc-${i}`,
      numero: contenu.numero,
      sorte,
      serie,
      rang,
      installation: 'KV',
      annee,
      bail: `bail-${t}`,
      locataire: `locataire-${t}`,
      proprietaire: `proprietaire-${t % 300}`,
      encaissements: [`enc-${i}`],
      periode: contenu.periode.debut,
      montant: contenu.montant,
      empreinte,
      code: codeDeVerification(empreinte),
      etat: i % 97 === 0 ? 'Annulé' : 'Émis',
      emis_par: 'awa',
      emis_le: `${annee}-${mois}-05T09:00:00.000Z`,
      contenu,
    });
  }
  return documents;
}

export interface Mesures {
  documents: number;
  ouverture: number[];
  /** Processor time of the same step (user + system), which a queue of other processes does not stretch. */
  ouvertureCpu: number[];
  indexation: number[];
  verification: number[];
  trouves: { prefixe: number; nom: number };
}

export function mesurer(tours: number, verifications: number): Mesures {
  const documents = registre();
  const m: Mesures = { documents: documents.length, ouverture: [], ouvertureCpu: [], indexation: [], verification: [], trouves: { prefixe: 0, nom: 0 } };
  let index = indexerRegistre(documents, 'KV');
  for (let t = 0; t < tours; t++) {
    const cpu = process.cpuUsage();
    const debut = performance.now();
    index = indexerRegistre(documents, 'KV');
    const indexe = performance.now();
    m.trouves.prefixe = chercherDocuments(index, `q-kv-2026-00${t % 10}`).length;
    m.trouves.nom = chercherDocuments(index, `mabiala ${100 + t}`).length;
    m.ouverture.push(performance.now() - debut);
    const ecoule = process.cpuUsage(cpu);
    m.ouvertureCpu.push((ecoule.user + ecoule.system) / 1000);
    m.indexation.push(indexe - debut);
  }
  for (let v = 0; v < verifications; v++) {
    const d = documents[(v * 7919) % documents.length]!;
    const debut = performance.now();
    const r = verifierDocument(index, d.numero.toLowerCase(), `${d.code.slice(0, 5)}-${d.code.slice(5)}`);
    m.verification.push(performance.now() - debut);
    if (!r.authentique) throw new Error(`vérification manquée : ${d.numero}`);
  }
  return m;
}

// CSV export and import of the leases and payments, in the modules' format (semicolon-separated
// UTF-8 with a byte-order mark, the columns' labels as header, matched by label or key). Each line
// of an import is a new record; the file is checked whole by the rent rules and by the importer's
// role before anything is written, then written in one transaction with one journal entry per
// record: a file with one bad line writes nothing. The product's own flags (examples, training)
// are never read from the file.
import { dansTransaction, requete } from '../core/base';
import { nouvelUuid } from '../core/crypto';
import type { DefinitionChamp } from '../core/definition';
import { enregistrerPlusieurs } from '../core/enregistrements';
import { ficheDansLesLimites, TEXTE_LIMITES_FICHE } from '../core/limites';
import { MAGASIN_BAUX, MAGASIN_ENCAISSEMENTS } from '../core/magasins';
import { DonneesRefusees } from '../core/refus';
import { lireTombstones } from '../core/tombstones';
import { ETATS_BAIL, ETATS_ENCAISSEMENT, FREQUENCES, MODES_ENCAISSEMENT, NATURES_ENCAISSEMENT, TYPES_BAIL } from '../loyers/bail-encaissement';
import { etatImpose, refusLoyers, type DroitsLoyers } from '../loyers/droits';
import { controlerArrivees } from '../loyers/validation';
import { decouperLigne, lireFichierCsv, MESSAGES_CSV, valeurCellule, type TableCsv } from './csv';

const texte = (cle: string, libelle: string): DefinitionChamp => ({ cle, libelle, type: 'texte' });
const date = (cle: string, libelle: string): DefinitionChamp => ({ cle, libelle, type: 'date' });
const liste = (cle: string, libelle: string, options: readonly string[]): DefinitionChamp => ({ cle, libelle, type: 'select', options });
const nombre = (cle: string, libelle: string): DefinitionChamp => ({ cle, libelle, type: 'montant' });

/** The columns of a rent store, with the values a line without that column takes. */
interface TableCsvLoyers extends TableCsv {
  table: string;
  defauts: Readonly<Record<string, unknown>>;
}

export const CSV_BAUX: TableCsvLoyers = {
  id: 'baux',
  table: MAGASIN_BAUX,
  champs: [
    texte('id', 'Identifiant'),
    texte('locataire', 'Locataire'),
    texte('proprietaire', 'Propriétaire'),
    texte('bien', 'Bien'),
    texte('dossier', 'Dossier de location'),
    liste('type_bail', 'Type de bail', TYPES_BAIL),
    date('date_debut', 'Date de début'),
    date('date_fin', 'Date de fin'),
    date('date_sortie', 'Date de sortie'),
    liste('frequence', 'Fréquence', FREQUENCES),
    nombre('jour_echeance', "Jour d'échéance"),
    nombre('loyer', 'Loyer (FCFA)'),
    nombre('charges', 'Charges (FCFA)'),
    texte('revisions', 'Révisions de loyer'),
    nombre('mois_caution', 'Mois de caution'),
    nombre('mois_avance', "Mois d'avance"),
    nombre('taux_honoraires', "Taux d'honoraires (%)"),
    liste('etat', 'État', ETATS_BAIL),
    texte('notes', 'Notes'),
  ],
  defauts: { type_bail: 'Habitation', frequence: 'Mensuel', charges: 0, revisions: [], mois_caution: 0, mois_avance: 0, taux_honoraires: 10, etat: 'Actif' },
};

export const CSV_ENCAISSEMENTS: TableCsvLoyers = {
  id: 'encaissements',
  table: MAGASIN_ENCAISSEMENTS,
  champs: [
    texte('id', 'Identifiant'),
    texte('bail', 'Bail'),
    date('date_paiement', 'Date du paiement'),
    nombre('montant', 'Montant (FCFA)'),
    liste('nature', 'Nature', NATURES_ENCAISSEMENT),
    liste('mode', 'Mode de paiement', MODES_ENCAISSEMENT),
    texte('operateur', 'Opérateur'),
    texte('reference_operateur', 'Référence de transaction'),
    texte('numero_payeur', 'Numéro du payeur'),
    texte('nom_payeur', 'Nom du payeur'),
    texte('encaisse_par', 'Encaissé par'),
    liste('etat', 'État', ETATS_ENCAISSEMENT),
    texte('motif_annulation', "Motif d'annulation"),
  ],
  defauts: { nature: 'Loyer et charges', etat: 'À vérifier' },
};

export function tableCsvLoyers(table: string): TableCsvLoyers | null {
  return table === MAGASIN_BAUX ? CSV_BAUX : table === MAGASIN_ENCAISSEMENTS ? CSV_ENCAISSEMENTS : null;
}

export const ENTETE_CSV_REFUSE = "Fichier CSV refusé, rien n'a été importé :";

/**
 * A cell as the record holds it. A number that does not read as one stays text, so that the rent
 * rules refuse it by name rather than reading it as 0; the revisions are the JSON list the export
 * writes.
 */
function lireCellule(champ: DefinitionChamp, cellule: string): unknown {
  if (champ.cle === 'revisions') {
    if (cellule === '') return [];
    try {
      return JSON.parse(cellule) as unknown;
    } catch {
      return cellule;
    }
  }
  if (champ.type === 'montant') {
    const n = Number(cellule.replace(/\s/g, '').replace(',', '.'));
    return cellule !== '' && Number.isFinite(n) ? n : cellule;
  }
  return valeurCellule(champ, cellule);
}

function vide(v: unknown): boolean {
  return v === undefined || v === null || v === '';
}

/**
 * Imports a file of leases or payments. Returns the message for the screen; rejects with a
 * `DonneesRefusees` naming each line at fault, having written nothing. `droits` are the
 * importer's: leases need the Gestionnaire's or the Propriétaire's; an Opérateur's payments wait
 * "À vérifier" whatever the file says.
 */
export async function importerCsvLoyers(
  octets: Uint8Array,
  table: string,
  o: { droits: DroitsLoyers; utilisateur: string; formation: boolean },
): Promise<{ message: string; importes: number }> {
  const description = tableCsvLoyers(table);
  if (!description) throw new Error(`La table « ${table} » n'a pas de format CSV des loyers.`);
  let lecture: ReturnType<typeof lireFichierCsv>;
  try {
    lecture = lireFichierCsv(octets, description);
  } catch {
    return { message: MESSAGES_CSV.illisible, importes: 0 };
  }
  if (!lecture) return { message: MESSAGES_CSV.vide, importes: 0 };

  const fautes: string[] = [];
  const refus = refusLoyers(table, o.droits, 'upsert', undefined, undefined);
  if (refus) return { message: refus.message, importes: 0 };
  const existants = new Set((await dansTransaction(table, 'readonly', (tx) => requete(tx.objectStore(table).getAllKeys()))).map(String));
  const vus = new Set<string>();
  const fiches = lecture.lignes.map((ligne, n) => {
    const cellules = decouperLigne(ligne, lecture.separateur);
    const valeurs: Record<string, unknown> = {};
    // An empty cell is a value the record does not hold (an optional date, no notes).
    lecture.colonnes.forEach((champ, i) => {
      if (champ && i < cellules.length && cellules[i] !== '') valeurs[champ.cle] = lireCellule(champ, cellules[i]!);
    });
    for (const [cle, defaut] of Object.entries(description.defauts)) if (vide(valeurs[cle])) valeurs[cle] = defaut;
    const id = vide(valeurs['id']) ? nouvelUuid() : String(valeurs['id']);
    if (existants.has(id)) fautes.push(`Ligne ${n + 2} : l'identifiant « ${id} » existe déjà ; l'import CSV ne crée que de nouvelles fiches.`);
    else if (vus.has(id)) fautes.push(`Ligne ${n + 2} : l'identifiant « ${id} » figure deux fois dans le fichier.`);
    vus.add(id);
    const fiche = etatImpose(table, o.droits, { ...valeurs, id });
    if (!ficheDansLesLimites(fiche)) fautes.push(`Ligne ${n + 2} : fiche hors limites (${TEXTE_LIMITES_FICHE}).`);
    return fiche;
  });
  // A payment's lease is one held here or one deleted here (its payments stay).
  const baux = new Set((await dansTransaction(MAGASIN_BAUX, 'readonly', (tx) => requete(tx.objectStore(MAGASIN_BAUX).getAllKeys()))).map(String));
  for (const m of await lireTombstones()) if (m.table === MAGASIN_BAUX) baux.add(String(m.id));
  fautes.push(...controlerArrivees(new Map([[table, fiches]]), (id) => baux.has(id)));
  if (fautes.length > 0) throw new DonneesRefusees(ENTETE_CSV_REFUSE, fautes);

  await enregistrerPlusieurs(fiches.map((enregistrement) => ({ table, enregistrement })), o.utilisateur, { exemple: false, formation: o.formation });
  return { message: `${fiches.length} ligne(s) importée(s) depuis le fichier CSV.`, importes: fiches.length };
}

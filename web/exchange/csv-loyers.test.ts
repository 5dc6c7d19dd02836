// CSV of the leases and payments: a round trip between two databases, and files refused whole
// with their French messages, nothing written.
import { beforeEach, describe, expect, it } from 'vitest';
import { baseNeuve } from '../core/base-essai';
import type { Enregistrement } from '../core/definition';
import { enregistrer } from '../core/enregistrements';
import { permissionsDuRole } from '../security/roles';
import { bail, paiement } from '../loyers/essai.test-outil';
import { texteCsv } from './csv';
import { CSV_BAUX, CSV_ENCAISSEMENTS, importerCsvLoyers } from './csv-loyers';
import { empreinteBase, tout } from './essai-outils.test-outil';

const octets = (texte: string) => new TextEncoder().encode(texte);
const importer = (texte: string, table: string, role = 'gestionnaire') =>
  importerCsvLoyers(octets(texte), table, { droits: permissionsDuRole(role), utilisateur: 'gerant', formation: false });
const SANS_META = (e: Record<string, unknown>) => {
  const { op_uuid: _o, version_enregistrement: _v, cree_le: _c, modifie_le: _m, ...reste } = e;
  return reste;
};

beforeEach(async () => {
  await baseNeuve();
});

describe('CSV des baux et encaissements', () => {
  it('exportés puis importés dans une autre base : mêmes fiches, journalisées, jamais des exemples', async () => {
    const baux = [
      await enregistrer('baux', { ...bail({ revisions: [{ date_effet: '01/12/2027', loyer: 275000 }], notes: 'Clé; double "portail"' }) }, 'gerant', { exemple: true }),
      await enregistrer('baux', { ...bail({ id: 'B2', frequence: 'Trimestriel', date_fin: '30/11/2029' }) }, 'gerant'),
    ];
    const payes = [
      await enregistrer('encaissements', { ...paiement('E1', '05/12/2026', 250000, { mode: 'Wave', reference_operateur: '=CMD(1)' }) }, 'gerant'),
      await enregistrer('encaissements', { ...paiement('E2', '05/01/2027', 750000, { bail: 'B2', etat: 'Annulé', motif_annulation: 'Chèque rejeté' }) }, 'gerant'),
    ];
    const fichierBaux = texteCsv(CSV_BAUX, baux);
    const fichierPayes = texteCsv(CSV_ENCAISSEMENTS, payes);
    expect(fichierBaux.split('\r\n')[0]).toBe(
      "\ufeffIdentifiant;Locataire;Propriétaire;Bien;Dossier de location;Type de bail;Date de début;Date de fin;Date de sortie;Fréquence;Jour d'échéance;Loyer (FCFA);Charges (FCFA);Révisions de loyer;Mois de caution;Mois d'avance;Taux d'honoraires (%);État;Notes",
    );

    await baseNeuve();
    expect(await importer(fichierBaux, 'baux')).toEqual({ message: '2 ligne(s) importée(s) depuis le fichier CSV.', importes: 2 });
    expect((await importer(fichierPayes, 'encaissements')).importes).toBe(2);
    const relus = await tout<Enregistrement>('baux');
    expect(relus.map(SANS_META)).toEqual(baux.map((b) => ({ ...SANS_META(b), est_exemple: false })));
    expect((await tout<Enregistrement>('encaissements')).map(SANS_META)).toEqual(payes.map(SANS_META));
    const journal = (await tout<{ action: string; cible: string; details: string }>('journal')).map((e) => `${e.action} ${e.cible} ${e.details}`).sort();
    expect(journal).toContain('CREATION encaissements:E1 version=1; montant=250000; mode=Wave; reference==CMD(1); etat=Validé');
  });

  it("d'un Opérateur : ses encaissements attendent « À vérifier », même marqués validés ou exemples dans le fichier", async () => {
    await enregistrer('baux', { ...bail() }, 'gerant');
    const texte = 'Bail;Date du paiement;Montant (FCFA);Mode de paiement;État;est_exemple\r\nB1;05/12/2026;250 000;Espèces;Validé;true\r\n';
    expect((await importer(texte, 'encaissements', 'operateur')).importes).toBe(1);
    expect((await tout<Enregistrement>('encaissements')).map((e) => [e['montant'], e['nature'], e['etat'], e.est_exemple])).toEqual([[250000, 'Loyer et charges', 'À vérifier', false]]);
  });

  const ENTETE_BAIL = 'Identifiant;Locataire;Propriétaire;Bien;Date de début;Jour d\'échéance;Loyer (FCFA)';
  it.each([
    { cas: 'un loyer décimal', table: 'baux', texte: `${ENTETE_BAIL}\nB5;L1;P1;BIEN1;01/12/2026;5;250000,5`, message: "Fichier CSV refusé, rien n'a été importé : Bail « B5 » : Le loyer doit être un montant entier positif ou nul, en FCFA sans décimales." },
    { cas: 'un loyer illisible', table: 'baux', texte: `${ENTETE_BAIL}\nB5;L1;P1;BIEN1;01/12/2026;5;deux cent mille`, message: "Fichier CSV refusé, rien n'a été importé : Bail « B5 » : Le loyer doit être un montant entier positif ou nul, en FCFA sans décimales." },
    { cas: 'un jour d’échéance de 32, après une bonne ligne', table: 'baux', texte: `${ENTETE_BAIL}\nB4;L1;P1;BIEN1;01/12/2026;5;250000\nB5;L1;P1;BIEN1;01/12/2026;32;250000`, message: "Fichier CSV refusé, rien n'a été importé : Bail « B5 » : Le jour d'échéance doit être un nombre entier compris entre 1 et 31." },
    { cas: 'un identifiant déjà présent', table: 'baux', texte: `${ENTETE_BAIL}\nB1;L1;P1;BIEN1;01/12/2026;5;250000`, message: "Fichier CSV refusé, rien n'a été importé : Ligne 2 : l'identifiant « B1 » existe déjà ; l'import CSV ne crée que de nouvelles fiches." },
    { cas: 'des baux importés par un Opérateur', table: 'baux', role: 'operateur', texte: `${ENTETE_BAIL}\nB5;L1;P1;BIEN1;01/12/2026;5;250000`, message: 'Rôle Opérateur : les baux sont réservés au Gestionnaire ou au Propriétaire.' },
    { cas: 'un encaissement sur un bail inexistant', table: 'encaissements', texte: 'Identifiant;Bail;Date du paiement;Montant (FCFA);Mode de paiement\nE7;B404;05/12/2026;1000;Espèces', message: "Fichier CSV refusé, rien n'a été importé : Encaissement « E7 » : Le bail « B404 » n'existe pas : l'encaissement ne peut pas lui être rattaché." },
    { cas: 'un mode hors liste', table: 'encaissements', texte: 'Identifiant;Bail;Date du paiement;Montant (FCFA);Mode de paiement\nE7;B1;05/12/2026;1000;Chèque', message: "Fichier CSV refusé, rien n'a été importé : Encaissement « E7 » : Le mode de paiement « Chèque » n'est pas dans la liste (Espèces, MTN Mobile Money, Airtel Money, Orange Money, Wave, Virement bancaire)." },
    { cas: 'des encaissements importés par un Lecteur', table: 'encaissements', role: 'lecteur', texte: 'Bail;Date du paiement;Montant (FCFA);Mode de paiement\nB1;05/12/2026;1000;Espèces', message: 'Rôle Lecteur : accès strictement en lecture seule.' },
  ])('refuse $cas avec son message, sans rien écrire', async ({ table, texte, role, message }) => {
    await enregistrer('baux', { ...bail() }, 'gerant');
    const avant = await empreinteBase();
    const r = importer(texte, table, role);
    if (message.startsWith('Fichier CSV refusé')) await expect(r).rejects.toThrow(message);
    else await expect(r).resolves.toEqual({ message, importes: 0 });
    expect(await empreinteBase()).toBe(avant);
  });
});

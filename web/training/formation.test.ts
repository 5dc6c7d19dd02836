// Questions, marking, progress records and the help guide, in Node (fake-indexeddb for the store).
import { beforeEach, describe, expect, it } from 'vitest';
import { baseNeuve } from '../core/base-essai';
import { CATALOGUE, definitionParId } from '../core/catalogue';
import type { DefinitionModule } from '../core/definition';
import { enregistrer } from '../core/enregistrements';
import { champsAFournir, documentAssocie, etapesModule, onglets, texteSegments } from './aide';
import {
  badgeModule,
  compterFichesFormation,
  diplomeAcquis,
  ecrireProgres,
  ligneProgression,
  lireProgression,
  MESSAGE_INCOMPLET,
  nombreReussis,
  noterEvaluation,
  progressionDepuis,
  referenceCertificat,
  referenceDiplome,
  type ProgresModule,
  type Reponses,
} from './progression';
import { questionsEvaluation } from './questions';

const M1 = definitionParId('module1');
/** A module without any mandatory field and without documents. */
const LIBRE: DefinitionModule = {
  ...M1,
  id: 'module9',
  nom: 'Module libre',
  champs: M1.champs.map((c) => ({ ...c, obligatoire: false })),
  documents: [],
};
const VIDE: DefinitionModule = { ...LIBRE, champs: [] };

/** Answers with the first `justes` questions right and the others wrong. */
function reponses(m: DefinitionModule, justes: number): Reponses {
  return Object.fromEntries(questionsEvaluation(m).map((q, i) => [q.id, i < justes ? q.bonneIndex : (q.bonneIndex + 1) % 3]));
}

describe('questions', () => {
  it('cinq questions à trois options, dans cet ordre, bonnes réponses tirées de la définition', () => {
    const q = questionsEvaluation(M1);
    expect(q.map((x) => x.id)).toEqual(['q1', 'q2', 'q3', 'q4', 'q5']);
    expect(q[0]!.enonce).toBe(`Quel objet métier principal gère le module « ${M1.nom} » ?`);
    expect(q.map((x) => x.options[x.bonneIndex])).toEqual([
      'Dossier immo',
      'N° bail / dossier',
      "Quittance de loyer, reçu d'honoraires et fiche transaction immobilière A4",
      "Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles",
      "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application",
    ]);
  });

  it.each([
    ['sans champ obligatoire : le premier champ', LIBRE, 'N° bail / dossier', 'Document Module libre A4'],
    ['sans aucun champ : « Référence »', VIDE, 'Référence', 'Document Module libre A4'],
  ])('%s', (_cas, m, q2, q3) => {
    const q = questionsEvaluation(m);
    expect(q[1]!.options).toEqual(['Clé API distante', q2, 'Mot de passe serveur']);
    expect(q[2]!.options).toEqual(['Aucun document', q3, 'Une page web externe']);
  });
});

describe('notation', () => {
  const matin = new Date(2026, 11, 10, 9, 0, 0, 4460);
  const lendemain = new Date(2026, 11, 11, 9, 0, 0);

  it('moins de 5 réponses : le message, et rien à écrire', () => {
    const quatre = Object.fromEntries(Object.entries(reponses(M1, 5)).slice(0, 4));
    expect(noterEvaluation({ definition: M1, apprenant: 'Awa', reponses: quatre, precedent: undefined })).toEqual({ complet: false, message: MESSAGE_INCOMPLET });
    expect(MESSAGE_INCOMPLET).toBe("Répondez à l'ensemble des 5 questions avant de valider votre évaluation.");
  });

  it('12/20, puis 16/20, puis 8/20 : meilleure note, référence et dates fixées au bon moment', () => {
    const premier = noterEvaluation({ definition: M1, apprenant: 'Awa Ndiaye', reponses: reponses(M1, 3), precedent: undefined, maintenant: matin });
    if (!premier.complet) throw new Error('incomplet');
    const reference = referenceCertificat('module1', matin.getTime());
    expect(reference).toMatch(/^CERT-IMM-MODULE1-\d{4}$/);
    expect(premier.message).toBe('Note obtenue : 12/20 (3/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.');
    expect(premier.enregistrement).toEqual({ id: 'Awa Ndiaye::module1', apprenant_id: 'Awa Ndiaye', module_id: 'module1', etat: 'en_cours', note: 12, reference });

    const p1: ProgresModule = progressionDepuis([premier.enregistrement], 'Awa Ndiaye').get('module1')!;
    const second = noterEvaluation({ definition: M1, apprenant: 'Awa Ndiaye', reponses: reponses(M1, 4), precedent: p1, maintenant: lendemain });
    if (!second.complet) throw new Error('incomplet');
    expect(second.message).toBe(`Évaluation réussie pour « ${M1.nom} » : 16/20 (4/5 bonnes réponses). Certificat officiel débloqué !`);
    expect(second.enregistrement).toMatchObject({ etat: 'reussi', note: 16, reference, date_reussite: '11/12/2026', date_delivrance: '11/12/2026' });

    const p2 = progressionDepuis([second.enregistrement], 'Awa Ndiaye').get('module1')!;
    const troisieme = noterEvaluation({ definition: M1, apprenant: 'Awa Ndiaye', reponses: reponses(M1, 2), precedent: p2, maintenant: new Date(2027, 0, 5) });
    if (!troisieme.complet) throw new Error('incomplet');
    expect(troisieme.message).toBe('Note obtenue : 8/20 (2/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.');
    expect(troisieme.enregistrement).toEqual({ ...second.enregistrement });
    expect(badgeModule(progressionDepuis([troisieme.enregistrement], 'Awa Ndiaye').get('module1')).texte).toBe('Réussi');
  });

  it.each([
    [0, 'À reprendre'],
    [1, 'À reprendre'],
    [3, 'À reprendre'],
    [4, 'Réussi'],
    [5, 'Réussi'],
  ])('%i bonne(s) réponse(s) : badge « %s »', (justes, badge) => {
    const r = noterEvaluation({ definition: M1, apprenant: 'A', reponses: reponses(M1, justes), precedent: undefined });
    if (!r.complet) throw new Error('incomplet');
    expect(r.score).toBe(4 * justes);
    expect(badgeModule({ note: r.enregistrement.note }).texte).toBe(badge);
  });

  it('références : quatre derniers chiffres du temps en millisecondes', () => {
    expect(referenceCertificat('module3', 1765000004460)).toBe('CERT-IMM-MODULE3-4460');
    expect(referenceDiplome(1765000000007)).toBe('DIPL-IMM-0007');
  });
});

describe('progression', () => {
  beforeEach(baseNeuve);

  it('ignore les fiches étrangères, sans module ou à note non numérique, sans casser', () => {
    const p = progressionDepuis(
      [
        { apprenant_id: 'Awa', module_id: 'module1', note: 16, reference: 'R1', date_reussite: '01/12/2026', date_delivrance: 3 },
        { apprenant_id: 'Awa', module_id: 'module2', note: '18' },
        { apprenant_id: 'Awa', note: 20 },
        { apprenant_id: 'Jean', module_id: 'module3', note: 20 },
        null,
        'texte',
      ],
      'Awa',
    );
    expect([...p.entries()]).toEqual([
      ['module1', { note: 16, reference: 'R1', dateReussite: '01/12/2026' }],
      ['module2', {}],
    ]);
    expect(badgeModule(p.get('module2')).texte).toBe('À commencer');
    expect(badgeModule(p.get('module4')).texte).toBe('À commencer');
  });

  it('compte les modules à 14/20 ou plus ; diplôme seulement quand les cinq ont réussi', () => {
    const notes = (n: number[]) => new Map(CATALOGUE.map((m, i) => [m.id, n[i] === undefined ? {} : { note: n[i]! }]));
    expect(nombreReussis(CATALOGUE, notes([16, 12, 14, 20]))).toBe(3);
    expect(diplomeAcquis(CATALOGUE, notes([16, 12, 14, 20, 20]))).toBe(false);
    expect(diplomeAcquis(CATALOGUE, notes([16, 16, 14, 20]))).toBe(false);
    expect(diplomeAcquis(CATALOGUE, notes([16, 16, 14, 20, 20]))).toBe(true);
    expect(diplomeAcquis([], new Map())).toBe(false);
  });

  it("la ligne nomme l'identifiant du compte à côté du nom complet", () => {
    expect(ligneProgression('Awa Ndiaye', 'awa2', 2, 5)).toBe(
      'Apprenant : Awa Ndiaye (awa2) · Progression : 2 module(s) réussi(s) sur 5 (seuil de réussite : 14/20).',
    );
    expect(ligneProgression('Gerant', 'Gerant', 0, 5)).toBe('Apprenant : Gerant · Progression : 0 module(s) réussi(s) sur 5 (seuil de réussite : 14/20).');
  });

  it("écrit une fiche par apprenant et module, relue telle quelle ; compte les fiches d'entraînement", async () => {
    const r = noterEvaluation({ definition: M1, apprenant: 'Awa', reponses: reponses(M1, 5), precedent: undefined, maintenant: new Date(2026, 11, 1) });
    if (!r.complet) throw new Error('incomplet');
    await ecrireProgres(r.enregistrement);
    await ecrireProgres({ ...r.enregistrement, note: 20 });
    await ecrireProgres({ ...r.enregistrement, id: 'Jean::module1', apprenant_id: 'Jean', note: 4 });
    expect([...(await lireProgression('Awa')).entries()]).toEqual([
      ['module1', { note: 20, reference: r.enregistrement.reference, dateReussite: '01/12/2026', dateDelivrance: '01/12/2026' }],
    ]);
    await enregistrer(M1.table, { nom_client: 'Essai' }, 'awa', { formation: true });
    await enregistrer(M1.table, { nom_client: 'Essai 2' }, 'awa', { formation: true });
    await enregistrer(M1.table, { nom_client: 'Réel' }, 'awa');
    const comptes = await compterFichesFormation();
    expect(comptes).toEqual(Object.fromEntries(CATALOGUE.map((m) => [m.id, m.id === 'module1' ? 2 : 0])));
  });
});

describe('aide', () => {
  it('onglets : « Prise en main » puis un par module, nom court ou nom', () => {
    expect(onglets(CATALOGUE).map((o) => o.libelle)).toEqual(['Prise en main', 'Locations & Ventes', 'Mandats & Barèmes', 'Biens & Terrains', 'Clients & Bailleurs', 'Caisse & Résultat']);
    expect(onglets([{ ...LIBRE, nomCourt: undefined }])[1]).toEqual({ id: 'module9', libelle: 'Module libre', icone: LIBRE.icone });
  });

  it("étape 2 : les champs obligatoires, sinon les quatre premiers libellés ; « Document A4 » sans document", () => {
    expect(champsAFournir(LIBRE)).toEqual(LIBRE.champs.slice(0, 4).map((c) => c.libelle));
    expect(texteSegments(etapesModule(LIBRE)[1]!)).toBe('Renseignez les champs obligatoires : N° bail / dossier, Date dossier, Échéance / remise clés, Locataire / Acquéreur.');
    expect(documentAssocie(LIBRE)).toBe('Document A4');
    expect(documentAssocie(M1)).toBe(M1.documents[0]!.nom);
    expect(champsAFournir(M1)).toEqual(M1.champs.filter((c) => c.obligatoire).map((c) => c.libelle));
    expect(etapesModule(M1)).toHaveLength(4);
  });
});

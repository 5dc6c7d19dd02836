// The five evaluation questions of a module, built from its definition so that they always match
// the catalogue. The options keep a fixed order; `bonneIndex` names the right one.
import type { DefinitionModule } from '../core/definition';

/** The passing mark out of 20. */
export const SEUIL_REUSSITE = 14;
export const POINTS_PAR_QUESTION = 4;
export const NOMBRE_QUESTIONS = 5;

export interface Question {
  id: string;
  enonce: string;
  options: readonly [string, string, string];
  bonneIndex: 0 | 1 | 2;
}

/** The right answer of question 2: the first mandatory field, else the first field, else "Référence". */
export function champDeReference(m: DefinitionModule): string {
  return (m.champs.find((c) => c.obligatoire) ?? m.champs[0])?.libelle ?? 'Référence';
}

export function questionsEvaluation(m: DefinitionModule): Question[] {
  return [
    {
      id: 'q1',
      enonce: `Quel objet métier principal gère le module « ${m.nom} » ?`,
      options: [m.objetCentral, 'Un compte cloud distant', "Un réglage d'imprimante système"],
      bonneIndex: 0,
    },
    {
      id: 'q2',
      enonce: `Lequel de ces champs appartient au formulaire du module « ${m.nom} » ?`,
      options: ['Clé API distante', champDeReference(m), 'Mot de passe serveur'],
      bonneIndex: 1,
    },
    {
      id: 'q3',
      enonce: 'Quel document officiel ce module permet-il d\'éditer ?',
      options: ['Aucun document', m.documents[0]?.nom ?? `Document ${m.nom} A4`, 'Une page web externe'],
      bonneIndex: 1,
    },
    {
      id: 'q4',
      enonce: 'Où sont enregistrées vos données saisies en mode formation ?',
      options: [
        "Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles",
        "Elles remplacent définitivement les données réelles de l'entreprise",
        'Sur un serveur externe sur Internet',
      ],
      bonneIndex: 0,
    },
    {
      id: 'q5',
      enonce: "Comment utiliser l'application sur le terrain en cas de coupure ou de saisie papier ?",
      options: [
        'Attendre une connexion Internet obligatoire',
        "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application",
        'Supprimer la base locale avant chaque saisie',
      ],
      bonneIndex: 1,
    },
  ];
}

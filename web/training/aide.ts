// The content of the help screen, built from the module definitions so that the guide of each
// module always matches the catalogue. Texts are split into runs, bold or not, for the screen.
import type { DefinitionModule } from '../core/definition';

/** A piece of a sentence: plain text, or bold when `gras` is set. */
export type Segment = { texte: string; gras?: boolean };

export const ONGLET_DEMARRAGE = 'demarrage';

export interface Onglet {
  id: string;
  libelle: string;
  icone?: string;
}

export function onglets(modules: readonly DefinitionModule[]): Onglet[] {
  return [{ id: ONGLET_DEMARRAGE, libelle: 'Prise en main' }, ...modules.map((m) => ({ id: m.id, libelle: m.nomCourt ?? m.nom, icone: m.icone }))];
}

export interface CarteDemarrage {
  titre: string;
  texte: Segment[];
}

export const CARTES_DEMARRAGE: readonly CarteDemarrage[] = [
  {
    titre: 'Travail 100 % hors ligne et données locales',
    texte: [
      {
        texte:
          'Toutes vos données sont enregistrées directement sur votre appareil. Aucune connexion Internet n\'est requise pour saisir, rechercher, filtrer, imprimer ou exporter vos documents PDF et CSV.',
      },
    ],
  },
  {
    titre: 'Sauvegardes chiffrées et sécurité',
    texte: [
      { texte: 'Dans ' },
      { texte: 'Paramètres', gras: true },
      {
        texte:
          ', exportez régulièrement une sauvegarde chiffrée AES-256-GCM protégée par votre phrase secrète. Verrouillez votre session en un clic avec le bouton cadenas dans la barre supérieure.',
      },
    ],
  },
];

/** The document a module's guide names: its first document, else a plain A4 one. */
export function documentAssocie(m: DefinitionModule): string {
  return m.documents[0]?.nom ?? 'Document A4';
}

/** The fields step 2 asks for: the mandatory ones, else the first four. */
export function champsAFournir(m: DefinitionModule): string[] {
  const obligatoires = m.champs.filter((c) => c.obligatoire);
  return (obligatoires.length > 0 ? obligatoires : m.champs.slice(0, 4)).map((c) => c.libelle);
}

/** The four steps of a module's guide. */
export function etapesModule(m: DefinitionModule): Segment[][] {
  return [
    [
      { texte: 'Touchez le bouton carré ' },
      { texte: '« + »', gras: true },
      { texte: ' en haut à droite de la liste pour ouvrir le formulaire de création.' },
    ],
    [{ texte: 'Renseignez les champs obligatoires : ' }, { texte: champsAFournir(m).join(', '), gras: true }, { texte: '.' }],
    [
      { texte: 'Cliquez sur ' },
      { texte: 'Ouvrir', gras: true },
      { texte: " sur n'importe quelle ligne pour consulter la fiche complète, modifier, partager sur WhatsApp, afficher l'" },
      { texte: 'Aperçu A4', gras: true },
      { texte: ', ' },
      { texte: 'Imprimer', gras: true },
      { texte: ' ou ' },
      { texte: 'Exporter en PDF', gras: true },
      { texte: '.' },
    ],
    [
      { texte: 'Utilisez ' },
      { texte: 'Fiche vierge', gras: true },
      { texte: ' pour imprimer un relevé papier à remplir sur le terrain puis reporter sans doublon, ou ' },
      { texte: 'CSV', gras: true },
      { texte: ' pour exporter / importer vos tableaux.' },
    ],
  ];
}

/** A run of segments as one plain text (tests, accessible names). */
export function texteSegments(segments: readonly Segment[]): string {
  return segments.map((s) => s.texte).join('');
}

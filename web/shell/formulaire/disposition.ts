// The adaptive layout of a record form: each field gets a width profile from its type and key,
// fields fill rows of at most four, the rows' weights become percentages that add up to 100, and
// on phones two short fields share a line.
import type { DefinitionChamp } from '../../core/definition';
import { presenterChamp } from './presentation';

export type ProfilLargeur = 'compact' | 'modere' | 'genereux' | 'etendu' | 'pleine_largeur';
export type LargeurTelephone = 'half' | 'full';

export const POIDS_PROFIL: Readonly<Record<ProfilLargeur, number>> = {
  compact: 10,
  modere: 20,
  genereux: 30,
  etendu: 40,
  pleine_largeur: 100,
};

export const CHAMPS_PAR_LIGNE = 4;
const POURCENT_MINIMUM = 10;

export interface DispositionChamp {
  profil: ProfilLargeur;
  poids: number;
  ligne: number;
  pourcentage: number;
  telephone: LargeurTelephone;
}

const CLES_PLEINE_LARGEUR = /observations?|commentaires?|remarques?|notes?_?long|description_?long|protocole|programme_?detail|consignes|bibliographie/;
const CLES_COMPACTES = new Set([
  'age', 'coefficient', 'coef', 'credit', 'credits', 'credit_ects', 'credits_ects', 'credit_valides', 'credits_valides',
  'seuil', 'seuil_alerte', 'seuil_mini', 'quantite', 'quantite_stock', 'qte', 'effectif', 'effectif_presents',
  'nouveaux_visiteurs', 'taille_foyer', 'duree', 'duree_jours', 'duree_minutes', 'heures', 'heures_prevues',
  'temps_compose', 'note', 'note_obtenue', 'note_visee', 'taux', 'pourcent', 'pourcentage', 'rang', 'etage', 'places',
  'chambres', 'pax', 'score', 'code_postal', 'cp',
]);
const MOT_AGE = /(?<![\p{L}])[âa]ge(?![\p{L}])/iu;
const ENTIERS_NON_COMPACTS = /kilometr|compteur|annee|surface|superficie|montant|prix|cout|valeur|budget|solde|reste|verse|attendu|salaire|loyer|taxe/;
const CLES_REFERENCE = /^(?:code|ref|reference|numero|num|matricule)(?:_|$)/;
const CLES_ETENDUES = new RegExp(
  [
    'nom_complet', 'nom_prenom', 'client_nom', 'patient_nom', 'conducteur_nom', 'nom_patient', 'nom_client', 'nom_fidele',
    'nom_organisme', 'nom_structure', 'signataire_nom', 'chauffeur', 'beneficiaire', 'employe', 'salarie', 'fidele',
    'responsable', 'prescripteur', 'enseignant', 'designation', 'intitule', 'libelle', 'motif', 'sujet', 'theme', 'objet',
    'formation', 'matiere', 'medicament', 'article', 'prestation', 'evenement', 'email', 'courriel',
  ].join('|'),
);
const CLES_LIEUX = new RegExp(
  [
    'adresse', 'rue', 'avenue', 'boulevard', 'voie', 'lieu', 'emplacement', 'etablissement', 'universite', 'centre',
    'organisme', 'prestataire', 'fournisseur', 'grossiste', 'bailleur', 'compagnie', 'hotel', 'destination', 'consulat',
    'departement', 'ministere', 'classe_therapeutique', 'categorie', 'rubrique', 'poste', 'volet', 'bloc', 'service',
    'guichet', 'chapitre', 'procedure', 'itineraire', 'trajet', 'bien', 'logement', 'immeuble', 'fonction', 'mutuelle', 'entite',
  ].join('|'),
);
const CLES_MODEREES = new RegExp(
  [
    'ville', 'commune', 'localite', 'quartier', 'cellule', 'pays', 'zone', 'telephone', 'tel', 'whatsapp', 'date', 'statut',
    'etat', 'mode_', 'sens', 'type_', 'session', 'serie', 'niveau', 'salle', 'amphi', 'rayon', 'creneau', 'plaque',
    'immatriculation', 'lot', 'code', 'ref', 'reference', 'numero', 'num', 'matricule', 'civilite', 'sexe', 'genre', 'pin',
    'identifiant', 'kilometr', 'surface', 'superficie',
  ].join('|'),
);
const MOTS_MODERES = /(?<![\p{L}])(?:ville|commune|localité|téléphone)(?![\p{L}])/iu;

function profil(nom: ProfilLargeur): { profil: ProfilLargeur; poids: number } {
  return { profil: nom, poids: POIDS_PROFIL[nom] };
}

/** The first rule that applies decides; keys are matched ignoring case. */
export function profilLargeur(champ: DefinitionChamp): { profil: ProfilLargeur; poids: number } {
  const cle = champ.cle.toLowerCase();
  const libelle = String(champ.libelle ?? '');
  if (champ.type === 'textarea' || CLES_PLEINE_LARGEUR.test(cle)) return profil('pleine_largeur');
  if (CLES_COMPACTES.has(cle) || cle.startsWith('nb_') || cle.startsWith('nombre_') || MOT_AGE.test(libelle)) return profil('compact');
  if (champ.type === 'entier' && !ENTIERS_NON_COMPACTS.test(cle)) return profil('compact');
  if (champ.type === 'date' || champ.type === 'montant' || champ.type === 'calcule' || champ.type === 'statut') return profil('modere');
  if (CLES_REFERENCE.test(cle)) return profil('modere');
  if (champ.type === 'select') {
    const plusLongue = Math.max(0, ...(champ.options ?? []).map((o) => o.length));
    return profil(plusLongue > 24 || CLES_LIEUX.test(cle) ? 'genereux' : 'modere');
  }
  if (CLES_ETENDUES.test(cle) || /nom complet/i.test(libelle)) return profil('etendu');
  if (CLES_LIEUX.test(cle) || /(?<![\p{L}])adresse(?![\p{L}])/iu.test(libelle)) return profil('genereux');
  if (CLES_MODEREES.test(cle) || MOTS_MODERES.test(libelle)) return profil('modere');
  if (champ.court) return profil('modere');
  return profil('genereux');
}

/** Rows as lists of field positions, after the merge pass that avoids a lone narrow field. */
export function lignesFormulaire(poids: readonly number[]): number[][] {
  const lignes: number[][] = [];
  let ouverte: number[] = [];
  let somme = 0;
  const fermer = () => {
    if (ouverte.length > 0) lignes.push(ouverte);
    ouverte = [];
    somme = 0;
  };
  poids.forEach((p, i) => {
    if (p >= 100) {
      fermer();
      lignes.push([i]);
      return;
    }
    if (ouverte.length > 0 && (somme + p > 100 || ouverte.length >= CHAMPS_PAR_LIGNE)) fermer();
    ouverte.push(i);
    somme += p;
  });
  fermer();

  for (let r = 1; r < lignes.length; ) {
    const ligne = lignes[r]!;
    const precedente = lignes[r - 1]!;
    const seul = ligne.length === 1 ? poids[ligne[0]!]! : Infinity;
    if (seul <= 30 && poids[precedente[0]!]! < 100) {
      const sommePrecedente = precedente.reduce((s, i) => s + poids[i]!, 0);
      if (precedente.length < CHAMPS_PAR_LIGNE && sommePrecedente + seul <= 115) {
        precedente.push(ligne[0]!);
        lignes.splice(r, 1);
        continue;
      }
      if (precedente.length >= 2) ligne.unshift(precedente.pop()!);
    }
    r++;
  }
  return lignes;
}

/** Percentages of a row's fields from their weights: whole numbers adding up to 100. */
export function pourcentagesLigne(poids: readonly number[]): number[] {
  const n = poids.length;
  if (n === 0) return [];
  if (n === 1) return [100];
  const somme = poids.reduce((s, p) => s + p, 0);
  if (somme === 0) {
    const part = Math.floor(100 / n);
    return poids.map((_, i) => (i === 0 ? 100 - part * (n - 1) : part));
  }
  if (somme === 100) return [...poids];
  const exacts = poids.map((p) => (p * 100) / somme);
  const parts = exacts.map((e) => Math.max(POURCENT_MINIMUM, Math.floor(e)));
  let ecart = 100 - parts.reduce((s, p) => s + p, 0);
  if (ecart > 0) {
    const ordre = poids
      .map((_, i) => i)
      .sort((a, b) => exacts[b]! - Math.floor(exacts[b]!) - (exacts[a]! - Math.floor(exacts[a]!)) || poids[b]! - poids[a]! || a - b);
    for (let k = 0; ecart > 0; k++, ecart--) parts[ordre[k % n]!]!++;
  } else if (ecart < 0) {
    for (let passe = 0; passe < 4 && ecart < 0; passe++) {
      const ordre = parts.map((_, i) => i).sort((a, b) => parts[b]! - parts[a]! || a - b);
      for (const i of ordre) {
        if (ecart === 0) break;
        if (parts[i]! > POURCENT_MINIMUM) {
          parts[i]!--;
          ecart++;
        }
      }
    }
  }
  return parts;
}

/** On phones, two consecutive short fields share a line. */
export function largeursTelephone(compatibles: readonly boolean[]): LargeurTelephone[] {
  const largeurs: LargeurTelephone[] = compatibles.map(() => 'full');
  let enAttente: number | null = null;
  compatibles.forEach((compatible, i) => {
    if (compatible) {
      if (enAttente === null) enAttente = i;
      else {
        largeurs[enAttente] = 'half';
        largeurs[i] = 'half';
        enAttente = null;
      }
    } else enAttente = null;
  });
  return largeurs;
}

/** The layout of every field of a form, by field key. */
export function disposerFormulaire(champs: readonly DefinitionChamp[], devise = 'FCFA'): Map<string, DispositionChamp> {
  const profils = champs.map(profilLargeur);
  const lignes = lignesFormulaire(profils.map((p) => p.poids));
  const telephone = largeursTelephone(champs.map((c) => presenterChamp(c, devise).demiLargeurCompatible));
  const disposition = new Map<string, DispositionChamp>();
  lignes.forEach((ligne, index) => {
    const pourcents = pourcentagesLigne(ligne.map((i) => profils[i]!.poids));
    ligne.forEach((i, k) => {
      disposition.set(champs[i]!.cle, { ...profils[i]!, ligne: index, pourcentage: pourcents[k]!, telephone: telephone[i]! });
    });
  });
  return disposition;
}

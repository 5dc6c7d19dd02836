// The organisation settings: one object stored as the `parametres` entry "structure", read over
// the defaults field by field, saved whole with one journal entry per save.
import { dansTransaction, requete } from './base';
import { PAYS, paysParCode, reglagesDuPays } from './pays';
import { journaliser } from './journal';
import { CLES_PARAMETRES, MAGASIN_PARAMETRES } from './magasins';

export interface Structure {
  nomOrganisme: string;
  niveaux: string[];
  paysCode: string;
  devise: string;
  mentionsDroite: string;
  villeSignature: string;
  signataireTitre: string;
  signataireNom: string;
  signataireFonction: string;
  afficherLogo: boolean;
  apposerSignature: boolean;
  apposerCachet: boolean;
  logoDataUrl?: string;
  signatureDataUrl?: string;
  cachetDataUrl?: string;
  /** Days after a rent's due date before it shows "En retard". */
  delaiGraceLoyers: number;
  /** The management fee rate, in percent, a new lease starts with. */
  tauxHonorairesDefaut: number;
  /** Months after the tenant's exit by which the deposit is returned. */
  delaiRestitutionCaution: number;
  /**
   * This installation's part of every document number (2 to 8 of A–Z, 0–9), so that two
   * installations exchanging packages never issue the same number. Set once: the first document
   * issued stores it, and it no longer changes.
   */
  codeInstallation: string;
  /** Days late at which the first reminder, the second and the formal notice fall due. */
  delaiRelance1: number;
  delaiRelance2: number;
  delaiMiseEnDemeure: number;
}

export const CLE_STRUCTURE = CLES_PARAMETRES.structure;
export const MESSAGE_ENREGISTREMENT = 'Identité et préférences documentaires enregistrées.';

export function structureParDefaut(): Structure {
  return {
    nomOrganisme: 'Mon Entreprise',
    niveaux: [],
    paysCode: 'CG',
    devise: 'FCFA',
    mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)',
    villeSignature: 'Brazzaville',
    signataireTitre: '',
    signataireNom: '',
    signataireFonction: 'Le Responsable',
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
    delaiGraceLoyers: 5,
    tauxHonorairesDefaut: 10,
    delaiRestitutionCaution: 1,
    codeInstallation: codeInstallationDuNom('Mon Entreprise'),
    delaiRelance1: 5,
    delaiRelance2: 15,
    delaiMiseEnDemeure: 30,
  };
}

/** The bounds of the rent settings; a stored value outside them reads as the default. */
export const BORNES_LOYERS = Object.freeze({
  delaiGraceLoyers: { min: 0, max: 90 },
  tauxHonorairesDefaut: { min: 0, max: 100 },
  delaiRestitutionCaution: { min: 0, max: 12 },
  delaiRelance1: { min: 1, max: 365 },
  delaiRelance2: { min: 1, max: 365 },
  delaiMiseEnDemeure: { min: 1, max: 365 },
});

/** The form of an installation code. */
export const FORME_CODE_INSTALLATION = /^[A-Z0-9]{2,8}$/;

/**
 * The installation code a name suggests: the initials of its words (accents dropped, A–Z and
 * digits only), or the first letters of a one-word name; "AG" when the name gives nothing.
 */
export function codeInstallationDuNom(nom: string): string {
  const mots = nom
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toUpperCase()
    .split(/[^A-Z0-9]+/)
    .filter((m) => m !== '');
  const initiales = mots.map((m) => m[0]).join('').slice(0, 8);
  if (initiales.length >= 2) return initiales;
  const lettres = mots.join('').slice(0, 4);
  return lettres.length >= 2 ? lettres : 'AG';
}

const IMAGES = ['logoDataUrl', 'signatureDataUrl', 'cachetDataUrl'] as const;

/**
 * The stored object laid over the defaults field by field: a missing field takes its default. A
 * field of the wrong type (a damaged entry, an old backup) is treated as missing, so no screen
 * ever receives a number where it expects a text.
 */
export function fusionnerStructure(stockee: unknown): Structure {
  const resultat = structureParDefaut();
  if (typeof stockee !== 'object' || stockee === null || Array.isArray(stockee)) return resultat;
  const source = stockee as Record<string, unknown>;
  const cible = resultat as unknown as Record<string, unknown>;
  for (const [cle, defaut] of Object.entries(structureParDefaut())) {
    const valeur = source[cle];
    if (Array.isArray(defaut)) {
      if (Array.isArray(valeur)) cible[cle] = valeur.filter((v): v is string => typeof v === 'string');
    } else if (typeof valeur === typeof defaut) {
      cible[cle] = valeur;
    }
  }
  for (const cle of IMAGES) {
    if (typeof source[cle] === 'string') cible[cle] = source[cle];
  }
  for (const [cle, { min, max }] of Object.entries(BORNES_LOYERS)) {
    const v = cible[cle];
    if (!(Number.isSafeInteger(v) && (v as number) >= min && (v as number) <= max)) cible[cle] = (structureParDefaut() as unknown as Record<string, unknown>)[cle];
  }
  if (!FORME_CODE_INSTALLATION.test(resultat.codeInstallation) || typeof source['codeInstallation'] !== 'string') resultat.codeInstallation = codeInstallationDuNom(resultat.nomOrganisme);
  return resultat;
}

/** What choosing a country changes: code, displayed currency and the header text. */
export function changerPays(structure: Structure, code: string): Structure {
  const pays = PAYS.find((p) => p.code === code) ?? paysParCode(code);
  return { ...structure, ...reglagesDuPays(pays) };
}

export async function lireStructure(): Promise<Structure> {
  const entree = await dansTransaction(MAGASIN_PARAMETRES, 'readonly', (tx) =>
    requete(tx.objectStore(MAGASIN_PARAMETRES).get(CLE_STRUCTURE) as IDBRequest<{ valeur?: unknown } | undefined>),
  );
  return fusionnerStructure(entree?.valeur);
}

/** Stores the object under "structure" only, without the journal entry. */
export function ecrireStructure(structure: Structure): Promise<void> {
  return dansTransaction(MAGASIN_PARAMETRES, 'readwrite', async (tx) => {
    await requete(tx.objectStore(MAGASIN_PARAMETRES).put({ cle: CLE_STRUCTURE, valeur: structure }));
  });
}

/** Stores the object and journals `MAJ_PARAMETRES` by the acting account (or "proprietaire"). */
export async function enregistrerStructure(structure: Structure, utilisateur: string | null | undefined): Promise<void> {
  await ecrireStructure(structure);
  await journaliser(utilisateur || 'proprietaire', 'MAJ_PARAMETRES', CLE_STRUCTURE, structure.nomOrganisme);
}

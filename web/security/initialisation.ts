// Owner initialisation: the screen's draft, the checks of a submission, the first organisation
// settings and the creation of the single owner account.
import { dansTransaction, requete } from '../core/base';
import { nouvelUuid } from '../core/crypto';
import { paysParCode, reglagesDuPays } from '../core/pays';
import { codeInstallationDuNom, ecrireStructure, structureParDefaut, type Structure } from '../core/parametres';
import { MAGASIN_COMPTES } from './comptes';
import { empreinte_pbkdf2, nouveau_sel_hex } from './empreinte';
import { journaliser } from '../core/journal';
import { nettoyerIdentifiant, type Compte } from './roles';
import { ecrireMarqueurSession } from './session';
import { effacer, ecrire, lire, stockageLocal, type StockageWeb } from '../core/stockage-web';

export const CLE_BROUILLON = 'korvel-assistant-draft-v1';

export interface Brouillon {
  etape: number;
  identifiant: string;
  nomOrganisme: string;
  paysCode: string;
  villeSignature: string;
  signataireNom: string;
  signataireFonction: string;
}

export function brouillonInitial(): Brouillon {
  return {
    etape: 1,
    identifiant: 'proprietaire',
    nomOrganisme: '',
    paysCode: 'CG',
    villeSignature: 'Brazzaville',
    signataireNom: '',
    signataireFonction: 'Le Directeur',
  };
}

/** The stored draft over the initial values: each key is taken only with the expected type. */
export function lireBrouillon(stockage: StockageWeb | null = stockageLocal()): Brouillon {
  const brouillon = brouillonInitial();
  const texte = lire(stockage, CLE_BROUILLON);
  if (texte === null) return brouillon;
  let lu: unknown;
  try {
    lu = JSON.parse(texte);
  } catch {
    return brouillon;
  }
  if (typeof lu !== 'object' || lu === null) return brouillon;
  const source = lu as Record<string, unknown>;
  const cible = brouillon as unknown as Record<string, unknown>;
  for (const cle of Object.keys(brouillon)) {
    const attendu = cle === 'etape' ? 'number' : 'string';
    if (typeof source[cle] === attendu) cible[cle] = source[cle];
  }
  // Only the two steps exist; any other number would show an empty card.
  if (brouillon.etape !== 2) brouillon.etape = 1;
  return brouillon;
}

/** Writes the whole draft; the PIN is not part of it. */
export function ecrireBrouillon(brouillon: Brouillon, stockage: StockageWeb | null = stockageLocal()): void {
  const { etape, identifiant, nomOrganisme, paysCode, villeSignature, signataireNom, signataireFonction } = brouillon;
  ecrire(stockage, CLE_BROUILLON, JSON.stringify({ etape, identifiant, nomOrganisme, paysCode, villeSignature, signataireNom, signataireFonction }));
}

export function supprimerBrouillon(stockage: StockageWeb | null = stockageLocal()): void {
  effacer(stockage, CLE_BROUILLON);
}

/** Digits only, at most six: what the PIN fields keep of any typed or pasted text. */
export function chiffresPin(texte: string): string {
  return texte.replace(/\D/g, '').slice(0, 6);
}

export const MESSAGE_IDENTIFIANT_OBLIGATOIRE = "L'identifiant Propriétaire est obligatoire.";
export const MESSAGE_PIN_SIX_CHIFFRES = 'Le code PIN doit comporter exactement 6 chiffres.';

/** The message that refuses a submission, or null when it may go ahead. */
export function verifierSoumission(identifiant: string, pin: string): string | null {
  if (nettoyerIdentifiant(identifiant) === '') return MESSAGE_IDENTIFIANT_OBLIGATOIRE;
  if (!/^\d{6}$/.test(pin)) return MESSAGE_PIN_SIX_CHIFFRES;
  return null;
}

/** The first organisation settings, from the draft, with their fallbacks. */
export function structureInitiale(b: Brouillon): Structure {
  const pays = paysParCode(b.paysCode);
  return {
    ...structureParDefaut(),
    nomOrganisme: b.nomOrganisme.trim() || 'Mon Entreprise',
    // Document numbers carry it: the organisation's initials until the settings change it.
    codeInstallation: codeInstallationDuNom(b.nomOrganisme.trim() || 'Mon Entreprise'),
    niveaux: [],
    ...reglagesDuPays(pays),
    villeSignature: b.villeSignature.trim() || 'Brazzaville',
    signataireTitre: '',
    signataireNom: b.signataireNom.trim(),
    signataireFonction: b.signataireFonction.trim() || 'Le Responsable',
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}

export const MESSAGE_PROPRIETAIRE_EXISTANT = 'Un compte Propriétaire existe déjà sur cet appareil.';

/** Adds the owner only while the table is empty, so that two creations cannot both succeed. */
function ajouterProprietaire(compte: Compte): Promise<void> {
  return dansTransaction(MAGASIN_COMPTES, 'readwrite', async (tx) => {
    const magasin = tx.objectStore(MAGASIN_COMPTES);
    if ((await requete(magasin.count())) > 0) throw new Error(MESSAGE_PROPRIETAIRE_EXISTANT);
    await requete(magasin.add(compte));
  });
}

let creationEnCours: Promise<Compte> | null = null;

/**
 * Creates the owner: salt, PIN hash, account, settings, journal entry and session marker, in
 * this order. A second call while one runs gets the same creation instead of starting another.
 */
export function creerProprietaire(identifiant: string, pin: string, structure: Structure): Promise<Compte> {
  if (creationEnCours) return creationEnCours;
  const creation = (async () => {
    const sel_hex = nouveau_sel_hex();
    const pin_hash_hex = await empreinte_pbkdf2(pin, sel_hex);
    const id = nettoyerIdentifiant(identifiant);
    const compte: Compte = {
      id: nouvelUuid(),
      identifiant: id,
      nom_affiche: id,
      nom_complet: structure.signataireNom.trim() || id,
      role: 'proprietaire',
      sel_hex,
      pin_hash_hex,
      actif: true,
      cree_le: new Date().toISOString(),
    };
    await ajouterProprietaire(compte);
    await ecrireStructure(structure);
    await journaliser(id, 'INITIALISATION', 'appareil_maitre', structure.nomOrganisme);
    ecrireMarqueurSession(compte.id);
    return compte;
  })();
  creationEnCours = creation;
  creation.then(
    () => (creationEnCours = null),
    () => (creationEnCours = null),
  );
  return creation;
}

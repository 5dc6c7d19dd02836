import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it } from 'vitest';
import { utiliserFabrique } from '../core/base';
import { lireStructure } from '../core/parametres';
import { lireComptes } from './comptes';
import { empreinte_pbkdf2 } from './empreinte';
import {
  CLE_BROUILLON,
  brouillonInitial,
  chiffresPin,
  creerProprietaire,
  ecrireBrouillon,
  lireBrouillon,
  structureInitiale,
  verifierSoumission,
} from './initialisation';
import { lireEntreesRecentes, verifier_journal } from '../core/journal';
import { stockageMemoire } from '../core/stockage-memoire.test-outil';

beforeEach(() => utiliserFabrique(new IDBFactory()));

describe('brouillon', () => {
  it.each([
    ['absent', undefined, brouillonInitial()],
    ['illisible', '{etape:', brouillonInitial()],
    ['tableau', '[1,2]', brouillonInitial()],
    ['types faux ignorés', '{"etape":"2","identifiant":5,"nomOrganisme":"Agence Soleil"}', { ...brouillonInitial(), nomOrganisme: 'Agence Soleil' }],
    ['étape 2', '{"etape":2,"villeSignature":"Pointe-Noire"}', { ...brouillonInitial(), etape: 2, villeSignature: 'Pointe-Noire' }],
    ['étape inconnue', '{"etape":7}', brouillonInitial()],
  ])('%s', (_cas, texte, attendu) => {
    expect(lireBrouillon(stockageMemoire(texte === undefined ? {} : { [CLE_BROUILLON]: texte }))).toEqual(attendu);
  });

  it("n'écrit jamais le PIN et survit à un stockage refusé", () => {
    const s = stockageMemoire();
    ecrireBrouillon({ ...brouillonInitial(), pin: '123456' } as never, s);
    expect(s.valeurs.get(CLE_BROUILLON)).not.toContain('123456');
    expect(JSON.parse(s.valeurs.get(CLE_BROUILLON)!)).toEqual(brouillonInitial());
    const refuse = stockageMemoire({}, true);
    expect(() => ecrireBrouillon(brouillonInitial(), refuse)).not.toThrow();
    expect(lireBrouillon(refuse)).toEqual(brouillonInitial());
  });
});

describe('soumission', () => {
  it.each([
    ['  ', '123456', "L'identifiant Propriétaire est obligatoire."],
    ['', '12', "L'identifiant Propriétaire est obligatoire."],
    ['admin', '12345', 'Le code PIN doit comporter exactement 6 chiffres.'],
    ['admin', '', 'Le code PIN doit comporter exactement 6 chiffres.'],
    ['admin', '123456', null],
  ])('%j / %j', (identifiant, pin, message) => {
    expect(verifierSoumission(identifiant, pin)).toBe(message);
  });

  it.each([
    ['12a456', '12456'],
    ['１２3 4-5678', '345678'],
    ['9876543210', '987654'],
  ])('PIN collé %j → %j', (texte, attendu) => {
    expect(chiffresPin(texte)).toBe(attendu);
  });

  it('construit les paramètres avec leurs valeurs de repli', () => {
    expect(structureInitiale({ ...brouillonInitial(), villeSignature: ' ', signataireFonction: '' })).toEqual({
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
      codeInstallation: 'ME',
      delaiRelance1: 5,
      delaiRelance2: 15,
      delaiMiseEnDemeure: 30,
    });
    const rdc = structureInitiale({ ...brouillonInitial(), paysCode: 'CD', nomOrganisme: ' Immo Kin ', signataireNom: ' M. Ilunga ' });
    expect([rdc.nomOrganisme, rdc.devise, rdc.mentionsDroite, rdc.signataireNom, rdc.signataireFonction, rdc.codeInstallation]).toEqual([
      'Immo Kin', 'CDF', 'République démocratique du Congo\nDevise : CDF (CDF)', 'M. Ilunga', 'Le Directeur', 'IK',
    ]);
    expect(structureInitiale({ ...brouillonInitial(), paysCode: 'XX' }).paysCode).toBe('CG');
  });
});

describe('création du Propriétaire', () => {
  it('écrit le compte, les paramètres, une entrée INITIALISATION et le marqueur de session', async () => {
    const session = stockageMemoire();
    (globalThis as { sessionStorage?: unknown }).sessionStorage = session;
    try {
      const structure = structureInitiale({ ...brouillonInitial(), nomOrganisme: 'Agence Étoile' });
      const compte = await creerProprietaire('  Admin.Principal ', '123456', structure);
      const [stocke] = await lireComptes();
      expect(stocke).toEqual(compte);
      expect(Object.keys(compte).sort()).toEqual(
        ['actif', 'cree_le', 'id', 'identifiant', 'nom_affiche', 'nom_complet', 'pin_hash_hex', 'role', 'sel_hex'],
      );
      expect(compte).toMatchObject({ identifiant: 'Admin.Principal', nom_affiche: 'Admin.Principal', nom_complet: 'Admin.Principal', role: 'proprietaire', actif: true });
      expect(compte.sel_hex).toMatch(/^[0-9a-f]{32}$/);
      expect(compte.pin_hash_hex).toBe(await empreinte_pbkdf2('123456', compte.sel_hex));
      expect(compte.cree_le).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
      expect(await lireStructure()).toEqual(structure);
      const [entree] = await lireEntreesRecentes();
      expect(entree).toMatchObject({ utilisateur: 'Admin.Principal', action: 'INITIALISATION', cible: 'appareil_maitre', details: 'Agence Étoile', hash_precedent: '0'.repeat(64) });
      expect(await verifier_journal()).toEqual({ intact: true, total: 1 });
      expect(session.valeurs.get('korvel-session-uid')).toBe(compte.id);
    } finally {
      delete (globalThis as { sessionStorage?: unknown }).sessionStorage;
    }
  });

  it('un second appui pendant la création ne crée pas un second Propriétaire', async () => {
    const structure = structureInitiale(brouillonInitial());
    const [a, b] = await Promise.all([creerProprietaire('proprietaire', '111111', structure), creerProprietaire('proprietaire', '111111', structure)]);
    expect(b).toBe(a);
    await expect(creerProprietaire('autre', '222222', structure)).rejects.toThrow('Un compte Propriétaire existe déjà sur cet appareil.');
    expect(await lireComptes()).toHaveLength(1);
    expect((await verifier_journal()).total).toBe(1);
  });

  it('le nom du signataire devient le nom complet ; deux installations, deux sels', async () => {
    const structure = structureInitiale({ ...brouillonInitial(), signataireNom: 'Awa Koné' });
    const premier = await creerProprietaire('awa', '123456', structure);
    utiliserFabrique(new IDBFactory());
    const second = await creerProprietaire('awa', '123456', structure);
    expect(premier.nom_complet).toBe('Awa Koné');
    expect(premier.sel_hex).not.toBe(second.sel_hex);
    expect(premier.pin_hash_hex).not.toBe(second.pin_hash_hex);
  });
});

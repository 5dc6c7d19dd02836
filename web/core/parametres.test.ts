import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it } from 'vitest';
import { dansTransaction, requete, utiliserFabrique } from './base';
import { lireEntreesRecentes } from './journal';
import { changerPays, codeInstallationDuNom, enregistrerStructure, fusionnerStructure, lireStructure, structureParDefaut } from './parametres';

beforeEach(() => utiliserFabrique(new IDBFactory()));

describe('fusion sur les valeurs par défaut', () => {
  it.each([
    ['rien', undefined, {}],
    ['null', null, {}],
    ['tableau', [1], {}],
    ['sans niveaux ni cases', { nomOrganisme: 'Agence Lumière', devise: 'FCFA' }, { nomOrganisme: 'Agence Lumière', codeInstallation: 'AL' }],
    ['types faux', { nomOrganisme: 12, afficherLogo: 'oui', niveaux: 'x', apposerCachet: true }, { apposerCachet: true }],
    ['niveaux et image', { niveaux: ['Siège', 3], logoDataUrl: 'data:image/png;base64,AA==' }, { niveaux: ['Siège'], logoDataUrl: 'data:image/png;base64,AA==' }],
    ['vide accepté', { nomOrganisme: '', villeSignature: '' }, { nomOrganisme: '', villeSignature: '', codeInstallation: 'AG' }],
    ['code d’installation gardé', { nomOrganisme: 'Agence Lumière', codeInstallation: 'BZV1' }, { nomOrganisme: 'Agence Lumière', codeInstallation: 'BZV1' }],
    ['code d’installation mal formé : tiré du nom', { nomOrganisme: 'Agence Lumière', codeInstallation: 'bz-1' }, { nomOrganisme: 'Agence Lumière', codeInstallation: 'AL' }],
    ['délais de relance', { delaiRelance1: 3, delaiRelance2: 10, delaiMiseEnDemeure: 45 }, { delaiRelance1: 3, delaiRelance2: 10, delaiMiseEnDemeure: 45 }],
    ['délais de relance hors bornes', { delaiRelance1: 0, delaiRelance2: 366, delaiMiseEnDemeure: 2.5 }, {}],
    ['réglages des loyers', { delaiGraceLoyers: 10, tauxHonorairesDefaut: 8 }, { delaiGraceLoyers: 10, tauxHonorairesDefaut: 8 }],
    ['réglages des loyers hors bornes', { delaiGraceLoyers: -1, tauxHonorairesDefaut: 7.5 }, {}],
    ['taux au-delà de 100', { delaiGraceLoyers: 91, tauxHonorairesDefaut: 101 }, {}],
    ['délai de restitution des cautions', { delaiRestitutionCaution: 2 }, { delaiRestitutionCaution: 2 }],
    ['délai de restitution hors bornes', { delaiRestitutionCaution: 13 }, {}],
    ['délai de restitution non entier', { delaiRestitutionCaution: 1.5 }, {}],
  ])('%s', (_cas, stockee, attendu) => {
    expect(fusionnerStructure(stockee)).toEqual({ ...structureParDefaut(), ...attendu });
  });
});

describe('code d’installation tiré du nom', () => {
  it.each([
    ['Mon Entreprise', 'ME'],
    ['Agence Immobilière du Fleuve', 'AIDF'],
    ['Société Élan', 'SE'],
    ['Korvel', 'KORV'],
    ['A', 'AG'],
    ['', 'AG'],
    ['2M Immo', '2I'],
    ['Un Deux Trois Quatre Cinq Six Sept Huit Neuf', 'UDTQCSSH'],
  ])('%s → %s', (nom, code) => {
    expect(codeInstallationDuNom(nom)).toBe(code);
  });
});

describe('changement de pays', () => {
  it.each([
    ['CI', 'FCFA', "Côte d'Ivoire\nDevise : FCFA (XOF)"],
    ['CD', 'CDF', 'République démocratique du Congo\nDevise : CDF (CDF)'],
    ['CM', 'FCFA', 'Cameroun\nDevise : FCFA (XAF)'],
  ])('%s', (code, devise, mentions) => {
    const avant = { ...structureParDefaut(), mentionsDroite: 'Texte saisi à la main', nomOrganisme: 'Agence' };
    expect(changerPays(avant, code)).toEqual({ ...avant, paysCode: code, devise, mentionsDroite: mentions });
  });
});

describe('enregistrement', () => {
  it('stocke l’objet entier et journalise MAJ_PARAMETRES à chaque enregistrement', async () => {
    const s = { ...structureParDefaut(), nomOrganisme: 'Agence du Fleuve', apposerCachet: true };
    await enregistrerStructure(s, 'Admin');
    await enregistrerStructure({ ...s, apposerCachet: false }, null);
    expect(await lireStructure()).toEqual({ ...s, apposerCachet: false });
    expect((await lireEntreesRecentes()).map((e) => [e.utilisateur, e.action, e.cible, e.details])).toEqual([
      ['proprietaire', 'MAJ_PARAMETRES', 'structure', 'Agence du Fleuve'],
      ['Admin', 'MAJ_PARAMETRES', 'structure', 'Agence du Fleuve'],
    ]);
  });

  it('lit les valeurs par défaut avant tout enregistrement, et une entrée abîmée par-dessus elles', async () => {
    expect(await lireStructure()).toEqual(structureParDefaut());
    await dansTransaction('parametres', 'readwrite', (tx) => requete(tx.objectStore('parametres').put({ cle: 'structure', valeur: 'abîmé' })));
    expect(await lireStructure()).toEqual(structureParDefaut());
  });
});

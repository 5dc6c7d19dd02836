import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it } from 'vitest';
import { utiliserFabrique } from '../../core/base';
import { CATALOGUE, definitionParId } from '../../core/catalogue';
import type { Enregistrement } from '../../core/definition';
import { enregistrer } from '../../core/enregistrements';
import { chargerExemples } from '../../core/exemples';
import { MAGASIN_BAUX } from '../../core/magasins';
import { lireEnregistrements, viderMemoireLectures } from '../../core/lecture';
import { calculerVue, lireModule, normaliserRecherche } from '../../core/vue';
import { cleBrouillon, lireBrouillon, validerFiche, valeursEdition, valeursNouvelle, versionDeBase } from './fiche';
import {
  alignementTelephone, basculerSelection, colonnesTelephone, couleurBadge, libelleColonneCourt, libelleEnteteLarge,
  ligneCompte, referenceFiche, texteDetail, totalColonne, toutSelectionner, triApresClic,
} from './liste';
import { enregistrerFiche, supprimerFiches, type Mutation, type ReponseSoumission } from './operations';

const M1 = definitionParId('module1');
const M3 = definitionParId('module3');
const M5 = definitionParId('module5');

describe('liste', () => {
  it('colonnes du téléphone et leurs libellés courts', () => {
    const choix = Object.fromEntries(
      CATALOGUE.map((d) => [d.id, colonnesTelephone(d).map((c) => `${c.cle} ${libelleColonneCourt(c.libelle)}`).join(', ')]),
    );
    expect(choix).toEqual({
      module1: 'numero_dossier Réf., date_operation Date, montant_total Total dossier',
      module2: 'code_mandat Réf., intitule_mandat Bien, prix_unitaire Honoraires',
      module3: 'code_bien Réf. bien, designation Bien, prix_unitaire Loyer',
      module4: 'code_contact Code fiche, nom_complet Nom complet , statut Statut',
      module5: 'numero_piece Réf., date_operation Date, montant Montant',
    });
    expect(colonnesTelephone(definitionParId('module4'))[1]!.libelle.slice(0, 12)).toBe('Nom complet ');
  });

  it.each<[string, string]>([
    ['Immatriculation du véhicule', 'Véhicule'],
    ['Numero de série', 'Réf.'],
    ['Catégorie (type)', 'Cat.'],
    ['Conducteur principal', 'Conducteur'],
    ['Statut du paiement', 'Statut'],
    ['Date de visite', 'Date'],
    ['Montant réellement versé', 'Versé'],
    ['Montant attendu [mois]', 'Attendu'],
    ['Reste a verser', 'Arriéré'],
    ['Loyers arrierés cumulés', 'Arriéré'],
    ['Solde client', 'Solde'],
    ['Cout total des travaux', 'Coût'],
    ['Montant payé', 'Montant'],
    ['Prix de vente', 'Prix'],
    ['Superficie parcelle', 'Superficie'],
    ['Observations générales du gérant', 'Observations'],
    ['Kilométrage', 'Kilométrage'],
    ['Ab cdefghijklmnopq', 'Ab cdefghijk'],
  ])('libellé court de colonne : %s → %s', (libelle, attendu) => {
    expect(libelleColonneCourt(libelle)).toBe(attendu);
  });

  it('alignement des colonnes du téléphone', () => {
    expect(colonnesTelephone(definitionParId('module4')).map(alignementTelephone)).toEqual(['left', 'left', 'center']);
    expect(colonnesTelephone(M1).map(alignementTelephone)).toEqual(['left', 'center', 'right']);
  });

  it('couleurs des badges de statut du catalogue', () => {
    const parCouleur: Record<string, string[]> = {};
    for (const d of CATALOGUE) {
      for (const o of d.champs.find((c) => c.type === 'statut')?.options ?? []) (parCouleur[couleurBadge(o)] ??= []).push(o);
    }
    expect(parCouleur['green']).toEqual(['Réservé / Visite validée', 'Mandat actif', 'Actif / Vérifié', 'Validée']);
    expect(parCouleur['orange']).toEqual(['En cours de règlement', 'En attente justificatif']);
    expect(parCouleur['gray']).toEqual(['Archivé']);
    expect(parCouleur['red']).toEqual(['Annulée']);
    expect(['Annulée', 'Rejeté', 'Payé', 'Stock bas', undefined, 42].map(couleurBadge)).toEqual(['red', 'red', 'green', 'orange', 'blue', 'blue']);
  });

  it('ligne de compte, en-têtes, tri, sélection, totaux, détail', () => {
    expect([ligneCompte(0, false, true), ligneCompte(1, true, true), ligneCompte(2, false, false)]).toEqual([
      '0 élément', '1 élément (exemples)', '2 éléments · Lecture seule',
    ]);
    const champ = M1.champs[0]!;
    expect(libelleEnteteLarge(champ, { colonne: 'numero_dossier', sens: 'desc' })).toBe('N° bail / dossier [Z-A]');
    expect(triApresClic({ colonne: 'a', sens: 'asc' }, 'a')).toEqual({ colonne: 'a', sens: 'desc' });
    expect(triApresClic({ colonne: 'a', sens: 'desc' }, 'b')).toEqual({ colonne: 'b', sens: 'asc' });
    const listes = [{ id: 'a' }, { id: 'b' }] as Enregistrement[];
    expect(basculerSelection(basculerSelection([], 'a'), 'a')).toEqual([]);
    expect(toutSelectionner(['a'], listes)).toEqual(['a', 'b']);
    expect(toutSelectionner(['x', 'y'], listes)).toEqual([]);
    expect(totalColonne([{ m: 1.234 }, { m: '2' }, { m: 'x' }, {}, { m: 0.001 }] as unknown as Enregistrement[], 'm')).toBe(3.24);
    expect(referenceFiche(M1, { id: '0123456789abcdef' } as Enregistrement)).toBe('01234567');
    expect(texteDetail(M1.champs.find((c) => c.cle === 'montant_total')!, undefined, 'FCFA')).toBe('0 FCFA');
    expect(texteDetail(M1.champs[3]!, '', 'FCFA')).toBe('—');
  });
});

describe('recherche et tri', () => {
  it('normalisation', () => {
    expect(normaliserRecherche('Émeraude ÇA')).toBe('emeraude ca');
  });
  const fiche = (i: number, v: Record<string, unknown>) =>
    ({ id: `r${i}`, modifie_le: `2026-01-0${i}T00:00:00.000Z`, est_formation: false, est_exemple: false, ...v }) as unknown as Enregistrement;
  const biens = [
    fiche(1, { designation: 'Élan', valeur_stock: 10, date_controle: '01/02/2025' }),
    fiche(2, { designation: 'abri', valeur_stock: 2, date_controle: '31/12/2024' }),
    fiche(3, { designation: 'Zèbre', valeur_stock: 2, date_controle: '15/01/2026' }),
  ];
  it.each<[string, 'asc' | 'desc', string[]]>([
    ['valeur_stock', 'asc', ['r3', 'r2', 'r1']],
    ['valeur_stock', 'desc', ['r1', 'r3', 'r2']],
    ['designation', 'asc', ['r2', 'r1', 'r3']],
    ['date_controle', 'asc', ['r2', 'r1', 'r3']],
  ])('tri par %s %s', async (colonne, sens, attendu) => {
    const { preparerLecture } = await import('../../core/vue');
    const vue = calculerVue(preparerLecture(M3, biens, false), { recherche: '', statut: 'TOUS', tri: { colonne, sens } });
    expect(vue.enregistrements.map((e) => e.id)).toEqual(attendu);
  });
});

describe('formulaire', () => {
  it('validation : obligatoire, date, négatif', () => {
    const valeurs = valeursNouvelle(M5, null, new Date(2026, 10, 20));
    expect(validerFiche(M5, { ...valeurs, libelle_operation: 'Loyer', montant: -100, mode_paiement: 'Espèces' })).toEqual({
      montant: 'Le champ « Montant » ne peut pas être négatif.',
    });
    expect(validerFiche(M5, { ...valeurs, libelle_operation: '  ', montant: '', date_operation: '31/02/2026' })).toEqual({
      libelle_operation: 'Le champ « Motif & dossier » est obligatoire.',
      montant: 'Le champ « Montant » est obligatoire.',
      date_operation: "La date 31/02/2026 n'existe pas dans le calendrier.",
    });
    expect(validerFiche(M5, { ...valeurs, libelle_operation: 'x', montant: 0, reference_dossier: '', date_operation: '1/1/2026' })).toEqual({
      date_operation: 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).',
    });
  });

  it('brouillon : valeurs gardées, défauts pour le reste, brouillon corrompu ignoré', () => {
    const memoire = new Map<string, string>();
    const stockage = { getItem: (k: string) => memoire.get(k) ?? null, setItem: (k: string, v: string) => void memoire.set(k, v), removeItem: (k: string) => void memoire.delete(k) };
    expect(cleBrouillon('module1', false)).toBe('korvel-draft-module1-op');
    expect(cleBrouillon('module1', true)).toBe('korvel-draft-module1-form');
    for (const corrompu of ['{', '[1]', '"x"', 'null']) {
      memoire.set('k', corrompu);
      expect(lireBrouillon(stockage, 'k')).toBeNull();
    }
    const jour = new Date(2026, 10, 20, 10, 0, 0, 1234);
    const v = valeursNouvelle(M1, { numero_dossier: '', nom_client: 'Awa', quantite: 2, prix_unitaire: 1000, statut: { x: 1 } }, jour);
    expect(v['numero_dossier']).toMatch(/^DOS-2026-\d{4}$/);
    expect([v['nom_client'], v['date_operation'], v['montant_total'], v['statut']]).toEqual(['Awa', '20/11/2026', 2000, 'Réservé / Visite validée']);
    expect(valeursNouvelle(M1, { numero_dossier: 'MON-CODE' }, jour)['numero_dossier']).toBe('MON-CODE');
  });

  it('édition : champs manquants vides, version de base', () => {
    const e = { id: 'e1', nom_client: 'Awa', version_enregistrement: undefined } as unknown as Enregistrement;
    const v = valeursEdition(M1, e);
    expect([v['id'], v['nom_client'], v['quantite']]).toEqual(['e1', 'Awa', '']);
    expect([versionDeBase(e), versionDeBase({ ...e, version_enregistrement: 4 })]).toEqual([1, 4]);
  });
});

describe('enregistrement et suppression', () => {
  beforeEach(() => {
    utiliserFabrique(new IDBFactory());
    viderMemoireLectures();
  });

  it('appareil principal : création, exemple modifié, suppression', async () => {
    await chargerExemples('proprietaire');
    const exemple = (await lireEnregistrements(M1.table)).find((e) => e.id === 'ex-module1-1')!;
    const r = await enregistrerFiche({ definition: M1, utilisateur: 'awa', formation: false }, valeursEdition(M1, exemple), exemple, 1);
    expect(r).toMatchObject({ ok: true, message: 'Modifications enregistrées.', enregistrement: { id: 'ex-module1-1', est_exemple: false, version_enregistrement: 2 } });
    const vue = calculerVue(await lireModule(M1), { recherche: 'ex-module1', statut: 'TOUS', tri: null });
    expect(vue.enregistrements.length).toBe(3);
    const s = await supprimerFiches({ definition: M1, utilisateur: 'awa', formation: false }, ['ex-module1-2', 'ex-module1-3']);
    expect(s).toEqual({ ok: true, message: '2 élément(s) supprimé(s) définitivement.', supprimes: ['ex-module1-2', 'ex-module1-3'] });
    expect((await lireEnregistrements(M1.table)).map((e) => e.id)).toEqual(['ex-module1-1']);
  });

  it('appareil principal : la suppression d’un client lié à un bail actif est refusée avec son message', async () => {
    const M4 = definitionParId('module4');
    await enregistrer(M4.table, { id: 'c1', nom_complet: 'Mme Prisca Moukoko' }, 'awa');
    await enregistrer(M3.table, { id: 'b1', designation: 'Villa Bacongo' }, 'awa');
    await enregistrer(MAGASIN_BAUX, { id: 'l1', locataire: 'c1', bien: 'b1', etat: 'Actif' }, 'awa');
    const s = await supprimerFiches({ definition: M4, utilisateur: 'awa', formation: false }, ['c1']);
    expect(s).toEqual({ ok: false, message: 'Suppression impossible : cette fiche est utilisée par le bail actif « Mme Prisca Moukoko — Villa Bacongo ».', supprimes: [] });
    expect((await lireEnregistrements(M4.table)).map((e) => e.id)).toEqual(['c1']);
  });

  it('mode formation : enregistrement local même sur un appareil secondaire', async () => {
    const soumis: Mutation[] = [];
    const contexte = { definition: M5, utilisateur: 'awa', formation: true, soumettre: async (m: Mutation) => (soumis.push(m), { ok: true }) };
    const r = await enregistrerFiche(contexte, { ...valeursNouvelle(M5, null), libelle_operation: 'x', montant: 5 }, null, 1);
    expect(r.ok).toBe(true);
    expect(soumis).toEqual([]);
    expect((await lireEnregistrements(M5.table))[0]).toMatchObject({ est_formation: true, montant: 5 });
  });

  type Cas = [string, ReponseSoumission, { ok: boolean; message: string; conflit?: boolean }];
  it.each<Cas>([
    ['accepté', { ok: true }, { ok: true, message: 'Modifications enregistrées.' }],
    ['hors ligne', { ok: true, horsLigne: true }, { ok: true, message: 'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.' }],
    ['hors ligne avec message', { ok: true, horsLigne: true, message: 'En attente.' }, { ok: true, message: 'En attente.' }],
    ['conflit', { ok: false, conflit: true }, { ok: false, conflit: true, message: 'Conflit détecté : choisissez la version dans la fenêtre de résolution.' }],
    ['refus', { ok: false }, { ok: false, message: "Enregistrement refusé par l'appareil maître." }],
    ['refus avec message', { ok: false, message: 'Action refusée pour votre rôle.' }, { ok: false, message: 'Action refusée pour votre rôle.' }],
  ])('appareil secondaire, modification %s', async (_, reponse, attendu) => {
    const soumis: Mutation[] = [];
    const contexte = { definition: M1, utilisateur: 'awa', formation: false, soumettre: async (m: Mutation) => (soumis.push(m), reponse) };
    const edite = { id: 'r1', cree_le: '2026-01-01T00:00:00.000Z', version_enregistrement: 3, nom_client: 'Awa' } as unknown as Enregistrement;
    const r = await enregistrerFiche(contexte, { ...valeursEdition(M1, edite), quantite: 2, prix_unitaire: 10 }, edite, 3);
    expect(r).toMatchObject(attendu);
    expect(soumis).toHaveLength(1);
    const m = soumis[0]!;
    expect(m).toMatchObject({ type: 'upsert', table: 'transactions_immo', base_version: 3 });
    if (m.type !== 'upsert') throw new Error('upsert attendu');
    // The change only: the server sets the version, the dates and the training flag.
    expect(m.record).toMatchObject({ id: 'r1', est_exemple: false, montant_total: 20 });
    for (const cle of ['version_enregistrement', 'cree_le', 'modifie_le', 'est_formation']) expect(m.record).not.toHaveProperty(cle);
    expect(m.record.op_uuid).toMatch(/^[0-9a-f-]{36}$/);
    // Without a stored record in the answer, the screen shows the change as it will be stored.
    if (r.ok) expect(r.enregistrement).toMatchObject({ id: 'r1', version_enregistrement: 4, cree_le: '2026-01-01T00:00:00.000Z', est_formation: false, montant_total: 20 });
    expect((await lireEnregistrements(M1.table)).length).toBe(0);
  });

  it('appareil secondaire, création : nouvel id, version 1, sans version de base', async () => {
    const soumis: Mutation[] = [];
    const r = await enregistrerFiche(
      { definition: M1, utilisateur: 'awa', formation: false, soumettre: async (m) => (soumis.push(m), { ok: true }) },
      valeursNouvelle(M1, null), null, 1,
    );
    expect(r).toMatchObject({ ok: true, message: 'Enregistrement créé avec succès.' });
    expect(soumis[0]).not.toHaveProperty('base_version');
    if (soumis[0]!.type === 'upsert') expect(soumis[0]!.record).not.toHaveProperty('version_enregistrement');
    if (r.ok) expect(r.enregistrement).toMatchObject({ version_enregistrement: 1, est_formation: false });
    if (r.ok) expect(r.enregistrement.cree_le).toBe(r.enregistrement.modifie_le);
  });

  it.each<[ReponseSoumission[], { ok: boolean; message: string; supprimes: string[] }]>([
    [[{ ok: true }, { ok: true, horsLigne: true }, { ok: true }], { ok: true, message: '3 élément(s) supprimé(s) définitivement.', supprimes: ['a', 'b', 'c'] }],
    [[{ ok: true }, { ok: false }], { ok: false, message: "Suppression refusée par l'appareil maître.", supprimes: ['a'] }],
    [[{ ok: false, conflit: true, message: 'Conflit de version.' }], { ok: false, message: 'Conflit de version.', supprimes: [] }],
  ])('appareil secondaire, suppression %#', async (reponses, attendu) => {
    const soumis: Mutation[] = [];
    const soumettre = async (m: Mutation) => (soumis.push(m), reponses[soumis.length - 1]!);
    expect(await supprimerFiches({ definition: M1, utilisateur: 'awa', formation: false, soumettre }, ['a', 'b', 'c'])).toEqual(attendu);
    expect(soumis[0]).toEqual({ type: 'delete', table: 'transactions_immo', id: 'a' });
  });
});

describe('lignes dessinées', () => {
  it.each<[number, number, number, number, [number, number]]>([
    [20000, 44, 300, 800, [0, 24]], // list below the top of the screen
    [20000, 44, -44000, 800, [988, 1031]], // scrolled to row 1000
    [20000, 44, -880000, 800, [19988, 20000]], // past the end
    [10, 44, 0, 800, [0, 10]],
    [0, 44, 0, 800, [0, 0]],
  ])('%i lignes de %i px, haut %i, écran %i', async (nombre, hauteur, haut, ecran, [debut, fin]) => {
    const { fenetreVisible } = await import('./virtualisation');
    expect(fenetreVisible(nombre, hauteur, haut, ecran)).toEqual({ debut, fin });
  });
});

describe('lignes de l’écran', () => {
  // As many rows at every scroll offset, so that a run of jumps never adds or removes a row.
  it.each<[number, number, number, number, [number, number]]>([
    [20000, 48, -48000, 844, [1000, 1019]], // row 1000 at the top edge
    [20000, 48, -48030, 844, [1000, 1019]], // row 1000 cut at the top, row 1018 at the bottom
    [20000, 48, -48047, 844, [1000, 1019]],
    [20000, 48, 300, 844, [0, 12]], // list below the top of the screen
    [20000, 48, -959900, 844, [19997, 20000]], // the end of the list
    [10, 48, 0, 844, [0, 10]],
    [0, 48, 0, 844, [0, 0]],
  ])('%i lignes de %i px, haut %i, écran %i', async (nombre, hauteur, haut, ecran, [debut, fin]) => {
    const { fenetreEcran } = await import('./virtualisation');
    expect(fenetreEcran(nombre, hauteur, haut, ecran)).toEqual({ debut, fin });
  });
});

describe('lignes dessinées tout de suite après un défilement', () => {
  const f = (debut: number, fin: number) => ({ debut, fin });
  it.each<[string, ReturnType<typeof f>, ReturnType<typeof f>, ReturnType<typeof f>, ReturnType<typeof f>]>([
    // A long jump: only the rows on the screen; the margin follows.
    ['saut', f(0, 31), f(1000, 1019), f(988, 1031), f(1000, 1019)],
    // A short scroll: the rows already drawn stay, cut to the margin, and those on the screen join them.
    ['petit pas vers le bas', f(988, 1031), f(1003, 1022), f(991, 1034), f(991, 1031)],
    ['petit pas vers le haut', f(988, 1031), f(997, 1016), f(985, 1028), f(988, 1028)],
    // Rows just below the drawn ones keep one run with them.
    ['bout à bout', f(0, 31), f(31, 50), f(19, 62), f(19, 50)],
    ['rien de dessiné', f(0, 0), f(0, 19), f(0, 31), f(0, 19)],
    ['liste vidée', f(0, 31), f(0, 0), f(0, 0), f(0, 0)],
  ])('%s', async (_cas, actuelle, visible, complete, attendue) => {
    const { fenetreImmediate } = await import('./virtualisation');
    expect(fenetreImmediate(actuelle, visible, complete)).toEqual(attendue);
  });
});

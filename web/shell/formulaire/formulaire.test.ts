import { describe, expect, it } from 'vitest';
import { CATALOGUE, definitionParId } from '../../core/catalogue';
import type { DefinitionChamp } from '../../core/definition';
import { disposerFormulaire, lignesFormulaire, pourcentagesLigne, profilLargeur } from './disposition';
import { largeurEstimee, libelleCourt, presenterChamp } from './presentation';

// Rows of each module: "cle pourcentage" and an H for a field that takes half a phone line.
const DISPOSITIONS: Record<string, string> = {
  module1:
    'numero_dossier 20, date_operation 20, date_echeance 20, nom_client 40 / type_transaction 34, bien_concerne 33 H, quantite 11 H, prix_unitaire 22 / ' +
    'montant_total 34, montant_verse 33, reste_a_payer 33 / mode_paiement 50 H, statut 50 H / observations 100',
  module2: 'code_mandat 22, intitule_mandat 45, type_mandat 33 / nom_proprietaire 34, prix_unitaire 33, cout_revient 33 / marge_unitaire 50 H, statut 50 H / observations 100',
  module3:
    'code_bien 20, designation 40, categorie_bien 30, quantite_stock 10 H / seuil_alerte 20 H, prix_unitaire 40, valeur_stock 40 / date_controle 50, statut 50 / observations 100',
  module4:
    'code_contact 22, nom_complet 45, profil_contact 33 / telephone 34, ville_quartier 33 H, budget_recherche 33 H / date_inscription 50 H, statut 50 H / observations 100',
  module5:
    'numero_piece 29 H, date_operation 28 H, type_operation 43 / libelle_operation 50, montant 25 H, mode_paiement 25 H / reference_dossier 50 H, statut 50 H / observations 100',
};

describe('disposition du formulaire', () => {
  it.each(CATALOGUE.map((d) => [d.id]))('%s : lignes, pourcentages et demi-largeurs', (id) => {
    const definition = definitionParId(id);
    const disposition = disposerFormulaire(definition.champs, 'FCFA');
    const lignes: string[][] = [];
    for (const champ of definition.champs) {
      const d = disposition.get(champ.cle)!;
      (lignes[d.ligne] ??= []).push(`${champ.cle} ${d.pourcentage}${d.telephone === 'half' ? ' H' : ''}`);
    }
    expect(lignes.map((l) => l.join(', ')).join(' / ')).toBe(DISPOSITIONS[id]);
  });

  it.each<[number[], number[][]]>([
    [[20, 20, 20, 40, 100], [[0, 1, 2, 3], [4]]],
    // A lone narrow field joins the row before it when that stays within 115.
    [[40, 40, 30], [[0, 1, 2]]],
    // Else it takes the previous row's last field along.
    [[30, 30, 30, 30], [[0, 1], [2, 3]]],
    [[100, 20], [[0], [1]]],
  ])('lignes de %j', (poids, attendu) => {
    expect(lignesFormulaire(poids)).toEqual(attendu);
  });

  it.each<[number[], number[]]>([
    [[30], [100]],
    [[0, 0, 0], [34, 33, 33]],
    [[20, 30, 50], [20, 30, 50]],
    [[20, 20, 30], [29, 28, 43]],
    [[10, 20, 40, 40], [10, 18, 36, 36]],
    // A share below the minimum is raised to 10 and the excess taken from the widest field.
    [[5, 40, 40, 30], [10, 32, 33, 25]],
  ])('pourcentages de %j', (poids, attendu) => {
    const parts = pourcentagesLigne(poids);
    expect(parts).toEqual(attendu);
    expect(parts.reduce((s, p) => s + p, 0)).toBe(100);
  });

  const champ = (c: Partial<DefinitionChamp>): DefinitionChamp => ({ cle: 'x', libelle: 'X', type: 'texte', ...c });
  it.each<[Partial<DefinitionChamp>, string]>([
    [{ cle: 'notes_longues' }, 'pleine_largeur'],
    [{ cle: 'nb_enfants' }, 'compact'],
    [{ libelle: 'Âge du client' }, 'compact'],
    [{ cle: 'annee_construction', type: 'entier' }, 'genereux'],
    [{ cle: 'surface_m2', type: 'entier' }, 'modere'],
    [{ cle: 'reference' }, 'modere'],
    [{ cle: 'quartier_choix', type: 'select', options: ['A'] }, 'modere'],
    [{ cle: 'adresse_livraison', type: 'select', options: ['A'] }, 'genereux'],
    [{ cle: 'email' }, 'etendu'],
    [{ cle: 'x', libelle: 'Adresse' }, 'genereux'],
    [{ cle: 'x', libelle: 'Ville' }, 'modere'],
    [{ cle: 'x', court: true }, 'modere'],
    [{ cle: 'x' }, 'genereux'],
  ])('profil de %j', (c, attendu) => {
    expect(profilLargeur(champ(c)).profil).toBe(attendu);
  });
});

describe('présentation des champs', () => {
  // Every short label of the catalogue that differs from the full label.
  const COURTS: Record<string, Record<string, string>> = {
    module1: {
      prix_unitaire: 'Loyer / Prix unit. (FCFA)', montant_total: 'Total dossier (FCFA)', montant_verse: 'Montant encaissé (FCFA)',
      reste_a_payer: 'Reste à percevoir (FCFA)', observations: 'Clauses du bail',
    },
    module2: { prix_unitaire: 'Honoraires agence (FCFA)', cout_revient: 'Frais pub / visites (FCFA)', observations: 'Taux gestion' },
    module3: { prix_unitaire: 'Loyer / Prix affiché (FCFA)', observations: 'Surface m²' },
    module4: { observations: "Pièce d'identité" },
    module5: { montant: 'Montant (FCFA)', observations: 'Bordereau virement' },
  };
  it.each(CATALOGUE.map((d) => [d.id]))('%s : libellés courts', (id) => {
    const definition = definitionParId(id);
    const differents = Object.fromEntries(
      definition.champs.map((c) => [c.cle, libelleCourt(c, 'FCFA')] as const).filter(([cle, court]) => court !== definition.champs.find((c) => c.cle === cle)!.libelle),
    );
    expect(differents).toEqual(COURTS[id]);
  });

  it.each<[string, string]>([
    ['Numéro de la pièce', 'N° pièce'],
    ["Date d'expiration du permis", 'Fin permis'],
    ['Montant total facturé (FCFA)', 'Total facturé'],
    ['Nombre de pièces (hors cuisine)', 'Nb pièces'],
    ['Référence du dossier enregistré', 'Réf. dossier'],
    ['Description détaillée des travaux prévus dans le logement', 'Description détaillée'],
  ])('%s → %s', (libelle, attendu) => {
    expect(libelleCourt({ cle: 'x', libelle, type: 'texte' })).toBe(attendu);
  });

  it('indice, infobulle, placeholder', () => {
    const m2 = definitionParId('module2');
    const obs = presenterChamp(m2.champs.find((c) => c.cle === 'observations')!);
    expect(obs.indice).toBe('%');
    expect(obs.infobulle).toBe('Taux gestion (%), durée mandat, titre foncier & conditions — %');
    expect(obs.placeholder).toBe('Précisions ou notes (facultatif)');
    const m4 = definitionParId('module4');
    const tel = presenterChamp(m4.champs.find((c) => c.cle === 'telephone')!);
    expect(tel.placeholder).toMatch(/^Ex\. \+242 /);
    expect(tel.indice).toBe('Renseigner : téléphone / whatsapp');
    const p = (cle: string) => presenterChamp(definitionParId('module1').champs.find((c) => c.cle === cle)!);
    expect([p('prix_unitaire').indice, p('montant_total').indice, p('statut').indice, p('nom_client').placeholder, p('quantite').placeholder]).toEqual([
      'Chiffres uniquement (espaces auto)', 'Calcul automatique en temps réel', 'Choisir une option', 'Saisir locataire / acquéreur', 'Ex. 1',
    ]);
    expect(p('prix_unitaire').placeholder).toBe('Ex. 25 000');
  });

  it('largeur estimée', () => {
    expect(largeurEstimee('MWi,')).toBe(2.48);
    expect(largeurEstimee('Éa-m')).toBe(2.44);
    expect(largeurEstimee('Date dossier *')).toBe(6.96);
  });
});

describe('calendrier', () => {
  it('grille, pas de dix ans, mois initial, segments', async () => {
    const c = await import('./calendrier');
    const fevrier = c.grilleMois({ annee: 2026, mois: 1 });
    expect([fevrier.filter((j) => j === null).length, fevrier.length - 6]).toEqual([6, 28]);
    expect(c.grilleMois({ annee: 2024, mois: 1 }).filter((j) => j !== null).length).toBe(29);
    expect(c.grilleMois({ annee: 2026, mois: 5 }).slice(0, 1)).toEqual([1]); // 1 June 2026 is a Monday
    expect([c.reculerDixAns(1925), c.avancerDixAns(2045), c.avancerDixAns(2030)]).toEqual([1920, 2050, 2040]);
    expect(c.moisInitial('15/06/1905')).toEqual({ annee: 1905, mois: 5 });
    expect(c.moisInitial('31/02/2026', new Date(2026, 10, 3))).toEqual({ annee: 2026, mois: 10 });
    expect([0, 2, 3, 5, 6, 10].map(c.segmentSousCurseur)).toEqual([[0, 2], [0, 2], [3, 5], [3, 5], [6, 10], [6, 10]]);
    expect(c.texteJour(3, { annee: 2026, mois: 1 })).toBe('03/02/2026');
    expect(c.anneesProposees().length).toBe(131);
  });
});

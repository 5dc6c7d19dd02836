import { describe, expect, it } from 'vitest';
import { bail, paiement } from './essai.test-outil';
import { validerBail, validerEncaissement } from './validation';

const LISTE_FREQUENCES = '(Mensuel, Trimestriel, Semestriel, Annuel)';

describe('validation d’un bail', () => {
  it('un bail complet passe', () => {
    expect(validerBail({ ...bail(), date_fin: '30/11/2027', revisions: [{ date_effet: '01/12/2027', loyer: 275000 }] })).toEqual([]);
    expect(validerBail({ ...bail(), date_debut: '2026-12-01' })).toEqual([]);
  });

  it.each([
    ['loyer décimal', { loyer: 250000.5 }, ['Le loyer doit être un montant entier positif ou nul, en FCFA sans décimales.']],
    ['loyer négatif', { loyer: -1 }, ['Le loyer doit être un montant entier positif ou nul, en FCFA sans décimales.']],
    ['loyer en texte', { loyer: '250000' }, ['Le loyer doit être un montant entier positif ou nul, en FCFA sans décimales.']],
    ['charges absentes', { charges: undefined }, ['Le montant des charges doit être un montant entier positif ou nul, en FCFA sans décimales.']],
    ["jour d'échéance 0", { jour_echeance: 0 }, ["Le jour d'échéance doit être un nombre entier compris entre 1 et 31."]],
    ["jour d'échéance 32", { jour_echeance: 32 }, ["Le jour d'échéance doit être un nombre entier compris entre 1 et 31."]],
    ["jour d'échéance 5,5", { jour_echeance: 5.5 }, ["Le jour d'échéance doit être un nombre entier compris entre 1 et 31."]],
    ['fin avant le début', { date_fin: '30/11/2026' }, ['La date de fin ne peut pas précéder la date de début.']],
    ['sortie avant le début', { date_sortie: '15/11/2026' }, ['La date de sortie ne peut pas précéder la date de début.']],
    ['début absent', { date_debut: '' }, ['La date de début est obligatoire (format JJ/MM/AAAA).']],
    ['début hors calendrier', { date_debut: '31/02/2027' }, ["La date de début n'est pas une date valide (format JJ/MM/AAAA)."]],
    ['fréquence hors liste', { frequence: 'Hebdomadaire' }, [`La fréquence « Hebdomadaire » n'est pas dans la liste ${LISTE_FREQUENCES}.`]],
    ['fréquence vide', { frequence: '' }, [`La fréquence vide n'est pas dans la liste ${LISTE_FREQUENCES}.`]],
    ['état hors liste', { etat: 'Suspendu' }, ["L'état du bail « Suspendu » n'est pas dans la liste (Actif, Résilié, Terminé)."]],
    ['type hors liste', { type_bail: 'Saisonnier' }, ["Le type de bail « Saisonnier » n'est pas dans la liste (Habitation, Commercial / Professionnel)."]],
    ['locataire absent', { locataire: ' ' }, ['Le locataire est obligatoire.']],
    ['mois de caution négatifs', { mois_caution: -2 }, ['Le nombre de mois de caution doit être un nombre entier positif ou nul.']],
    ["taux d'honoraires 150", { taux_honoraires: 150 }, ["Le taux d'honoraires doit être compris entre 0 et 100 %."]],
    ['révisions absentes', { revisions: null }, ['Les révisions de loyer doivent être une liste (vide si aucune).']],
    [
      'révision fautive',
      { revisions: [{ date_effet: '01/06/2027', loyer: 260000 }, { date_effet: '01/11/2026', loyer: 12.5 }] },
      ['Révision n° 2 : le nouveau loyer doit être un montant entier positif ou nul, en FCFA sans décimales.', "Révision n° 2 : la date d'effet ne peut pas précéder la date de début."],
    ],
    [
      'plusieurs fautes : un message par faute',
      { loyer: -5, jour_echeance: 40, frequence: 'Mensuelle' },
      [
        `La fréquence « Mensuelle » n'est pas dans la liste ${LISTE_FREQUENCES}.`,
        "Le jour d'échéance doit être un nombre entier compris entre 1 et 31.",
        'Le loyer doit être un montant entier positif ou nul, en FCFA sans décimales.',
      ],
    ],
  ] as const)('%s', (_nom, champs, messages) => {
    expect(validerBail({ ...bail(), ...champs })).toEqual(messages);
  });
});

describe('validation d’un encaissement', () => {
  const existe = (id: string) => id === 'B1';

  it('un encaissement complet passe', () => {
    expect(validerEncaissement({ ...paiement('E1', '05/02/2027', 250000) }, existe)).toEqual([]);
  });

  it.each([
    ['bail inexistant', { bail: 'B9' }, ["Le bail « B9 » n'existe pas : l'encaissement ne peut pas lui être rattaché."]],
    ['bail absent', { bail: '' }, ["Le bail de l'encaissement est obligatoire."]],
    ['montant décimal', { montant: 1000.25 }, ['Le montant encaissé doit être un montant entier positif ou nul, en FCFA sans décimales.']],
    ['montant négatif', { montant: -1000 }, ['Le montant encaissé doit être un montant entier positif ou nul, en FCFA sans décimales.']],
    ['montant infini', { montant: Infinity }, ['Le montant encaissé doit être un montant entier positif ou nul, en FCFA sans décimales.']],
    ['date invalide', { date_paiement: '2027-02-30' }, ["La date du paiement n'est pas une date valide (format JJ/MM/AAAA)."]],
    ['nature hors liste', { nature: 'Pénalité' }, ["La nature « Pénalité » n'est pas dans la liste (Loyer et charges, Caution, Honoraires, Autre)."]],
    [
      'mode hors liste',
      { mode: 'Chèque' },
      ["Le mode de paiement « Chèque » n'est pas dans la liste (Espèces, MTN Mobile Money, Airtel Money, Orange Money, Wave, Virement bancaire)."],
    ],
    ['état hors liste', { etat: 'Validée' }, ["L'état de l'encaissement « Validée » n'est pas dans la liste (À vérifier, Validé, Annulé, Doublon probable)."]],
    ['annulé sans motif', { etat: 'Annulé', motif_annulation: '  ' }, ["Le motif d'annulation est obligatoire."]],
  ] as const)('%s', (_nom, champs, messages) => {
    expect(validerEncaissement({ ...paiement('E1', '05/02/2027', 250000), ...champs }, existe)).toEqual(messages);
  });
});

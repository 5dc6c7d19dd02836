// Property test of the allocation: whatever the lease and the payments, no due receives more than
// it calls, no payment gives more than it holds, what the counted payments hold is all accounted
// for, and the result does not depend on the order the payments were read in.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { DELAI_PROPRIETE, parametresPropriete } from '../core/proprietes.test-outil';
import { impayesDuBail, ligneDuBail, situationDuBail } from './echeancier';
import { bail, paiement } from './essai.test-outil';
import { indexerEncaissements } from './imputation';
import { moisDuJour, texteDuJour } from './jours';
import { ETATS_ENCAISSEMENT, FREQUENCES, NATURES_ENCAISSEMENT, type Encaissement } from './bail-encaissement';

const DEBUT = 20_819; // 01/01/2027

const arbBail = fc.record({
  frequence: fc.constantFrom(...FREQUENCES),
  jour_echeance: fc.integer({ min: 1, max: 31 }),
  loyer: fc.integer({ min: 0, max: 500_000 }),
  charges: fc.integer({ min: 0, max: 50_000 }),
  decalage: fc.integer({ min: 0, max: 400 }),
});

const arbEncaissement = fc.record({
  jour: fc.integer({ min: -30, max: 900 }),
  montant: fc.integer({ min: 0, max: 800_000 }),
  etat: fc.constantFrom(...ETATS_ENCAISSEMENT),
  nature: fc.constantFrom(...NATURES_ENCAISSEMENT),
  heure: fc.integer({ min: 0, max: 3 }),
});

describe('imputation (propriété)', () => {
  it(
    'jamais plus que versé ni que dû, tout est compté, les raccourcis concordent, et l’ordre de lecture ne change rien',
    () => {
      fc.assert(
        fc.property(
          arbBail,
          fc.array(arbEncaissement, { maxLength: 30 }),
          fc.integer({ min: 0, max: 1000 }),
          fc.integer(),
          (b, brutes, vu, graine) => {
            const lease = bail({ ...b, date_debut: texteDuJour(DEBUT + b.decalage) });
            const encaissements: Encaissement[] = brutes.map((x, i) =>
              paiement(`E${i}`, texteDuJour(DEBUT + x.jour), x.montant, { etat: x.etat, nature: x.nature, cree_le: `2027-01-01T0${x.heure}:00:00.000Z` }),
            );
            const aLaDate = DEBUT + vu;
            const situation = situationDuBail(lease, indexerEncaissements(encaissements).get('B1'), aLaDate);

            const comptes = encaissements.filter((e) => e.etat === 'Validé' && e.nature === 'Loyer et charges' && DEBUT + brutes[Number(e.id.slice(1))]!.jour <= aLaDate);
            const verse = comptes.reduce((s, e) => s + e.montant, 0);
            expect(situation.verse).toBe(verse);
            const donne = new Map<string, number>();
            let impute = 0;
            for (const e of situation.echeances) {
              expect(e.paye).toBeGreaterThanOrEqual(0);
              expect(e.paye).toBeLessThanOrEqual(e.montant);
              expect(e.imputations.reduce((s, i) => s + i.montant, 0)).toBe(e.paye);
              for (const i of e.imputations) donne.set(i.encaissement, (donne.get(i.encaissement) ?? 0) + i.montant);
              impute += e.paye;
            }
            for (const [id, montant] of donne) expect(montant).toBeLessThanOrEqual(comptes.find((e) => e.id === id)!.montant);
            expect(impute).toBeLessThanOrEqual(verse);
            // Left over only once every listed due is paid; the credit is what the dues already due leave.
            if (impute < verse) expect(situation.echeances.every((e) => e.reste === 0)).toBe(true);
            const echu = situation.echeances.filter((e) => e.jour <= aLaDate).reduce((s, e) => s + e.paye, 0);
            expect(situation.credit).toBe(verse - echu);

            // The Échéancier's and arrears' shortcuts (sums only) agree with the full allocation.
            const index = indexerEncaissements(encaissements).get('B1');
            expect(impayesDuBail(lease, index, aLaDate)).toEqual(situation.impayes);
            for (const e of ligneDuBail(lease, index, moisDuJour(aLaDate), aLaDate)?.echeances ?? []) {
              const meme = situation.echeances.find((x) => x.rang === e.rang);
              if (meme) expect({ ...e, imputations: meme.imputations }).toEqual(meme);
            }

            const melangees = fc.sample(fc.shuffledSubarray(encaissements, { minLength: encaissements.length }), { seed: graine, numRuns: 1 })[0]!;
            expect(situationDuBail(lease, indexerEncaissements(melangees).get('B1'), aLaDate)).toEqual(situation);
          },
        ),
        parametresPropriete('imputation des paiements', 300),
      );
    },
    DELAI_PROPRIETE,
  );
});

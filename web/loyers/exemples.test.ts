// "Charger les exemples" adds leases and payments beside the modules' examples: checked like any
// lease or payment, dated from the day of the load so that this month's Échéancier shows a due
// paid, one partly paid and one unpaid, and gone with "Effacer les exemples". The modules'
// indicator figures stay those of their own examples.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { baseNeuve } from '../core/base-essai';
import { CATALOGUE } from '../core/catalogue';
import { chargerExemples, effacerExemples } from '../core/exemples';
import { lireEnregistrements } from '../core/lecture';
import { MAGASIN_BAUX, MAGASIN_ENCAISSEMENTS, MAGASINS_FICHES } from '../core/magasins';
import { ensembleEvaluation, evaluerIndicateur, recalculer } from '../core/modele';
import type { Bail, Encaissement } from './bail-encaissement';
import { echeancierDuMois, tableauDeBord } from './echeancier';
import { indexerEncaissements } from './imputation';
import { jourDe } from './jours';
import { controlerArrivees } from './validation';

afterEach(() => {
  vi.useRealTimers();
});

/** Every module's indicator figures over the given records of each module store. */
function indicateurs(parTable: (table: string) => readonly Readonly<Record<string, unknown>>[]): Record<string, number[]> {
  return Object.fromEntries(CATALOGUE.map((d) => [d.table, d.indicateurs.map((i) => evaluerIndicateur(i, ensembleEvaluation(parTable(d.table))))]));
}

describe('exemples des loyers', () => {
  it.each(['2026-12-15T09:00:00', '2027-03-31T18:00:00', '2027-01-01T07:00:00', '2028-02-29T12:00:00', '2027-02-05T10:00:00'])(
    'chargés le %s : un dû payé, un partiel, un impayé ce mois-ci ; indicateurs des modules inchangés',
    async (instant) => {
      await baseNeuve();
      vi.useFakeTimers({ toFake: ['Date'] });
      vi.setSystemTime(new Date(instant));
      await chargerExemples('proprietaire');
      const baux = (await lireEnregistrements(MAGASIN_BAUX)) as unknown as Bail[];
      const encaissements = (await lireEnregistrements(MAGASIN_ENCAISSEMENTS)) as unknown as Encaissement[];
      expect(baux.length).toBeGreaterThanOrEqual(2);
      expect(controlerArrivees(new Map<string, readonly unknown[]>([[MAGASIN_BAUX, baux], [MAGASIN_ENCAISSEMENTS, encaissements]]), () => false)).toEqual([]);
      expect([...baux, ...encaissements].every((e) => (e as unknown as { est_exemple: boolean }).est_exemple)).toBe(true);
      // Tied to the example tenant, owner, flat and rental file.
      const clients = new Set((await lireEnregistrements('clients_immo')).map((c) => c.id));
      const biens = new Set((await lireEnregistrements('portefeuille_biens')).map((b) => b.id));
      expect(baux.every((b) => clients.has(b.locataire) && clients.has(b.proprietaire) && biens.has(b.bien))).toBe(true);
      expect((await lireEnregistrements('transactions_immo')).map((d) => d.id)).toContain(baux.find((b) => b.dossier)?.dossier);

      const date = new Date(instant);
      const mois = { annee: date.getFullYear(), mois: date.getMonth() + 1 };
      const le = jourDe(`${String(date.getDate()).padStart(2, '0')}/${String(mois.mois).padStart(2, '0')}/${mois.annee}`)!;
      const index = indexerEncaissements(encaissements);
      const etats = echeancierDuMois(baux, index, mois, le).lignes.map((l) => l.etat);
      expect(etats.sort()).toEqual(['Impayé', 'Partiel', 'Payé']);
      expect(encaissements.some((e) => e.etat === 'À vérifier')).toBe(true);
      expect(tableauDeBord(baux, index, le, mois).impayes.total).toBeGreaterThan(0);

      // The modules' figures are those of their own examples, as before leases existed.
      const seuls = indicateurs((table) => CATALOGUE.find((d) => d.table === table)!.exemples.map((v) => ({ ...recalculer(CATALOGUE.find((d) => d.table === table)!, { ...v }), est_exemple: true })));
      const lus = new Map(await Promise.all(CATALOGUE.map(async (d) => [d.table, await lireEnregistrements(d.table)] as const)));
      expect(indicateurs((table) => lus.get(table)!)).toEqual(seuls);

      // "Effacer les exemples" takes them all, leases and payments included.
      const total = CATALOGUE.reduce((n, d) => n + d.exemples.length, 0) + baux.length + encaissements.length;
      expect(await effacerExemples('proprietaire')).toBe(total);
      for (const table of MAGASINS_FICHES) expect(await lireEnregistrements(table)).toEqual([]);
    },
  );
});

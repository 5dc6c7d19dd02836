// The reminder ladder as one table: lease B1 (250 000 FCFA a month from 01/12/2026, due on the
// 5th), its payments and the reminders already issued, on a day, with the default delays.
import { describe, expect, it } from 'vitest';
import type { Encaissement } from '../bail-encaissement';
import { bail, jour, paiement } from '../essai.test-outil';
import type { DocumentEmis, EtatDocument } from './document-emis';
import { relancesAFaire } from './relances';

const DELAIS = { delaiRelance1: 5, delaiRelance2: 15, delaiMiseEnDemeure: 30 };

function emis(date: string, niveau: 1 | 2 | 3, etat: EtatDocument = 'Émis'): DocumentEmis {
  const sorte = niveau === 3 ? 'mise_en_demeure' : 'relance';
  return { id: `D-${date}-${niveau}`, bail: 'B1', sorte, etat, emis_le: '', contenu: { sorte, date_emission: date, niveau } } as unknown as DocumentEmis;
}

const CAS: [string, string, Encaissement[], DocumentEmis[], string][] = [
  ['4 jours de retard : rien encore', '09/12/2026', [], [], ''],
  ['5 jours : première relance', '10/12/2026', [], [], 'niveau 1, 5 j, 250000 dus depuis 05/12/2026'],
  ['15 jours sans rien envoyé : première relance', '20/12/2026', [], [], 'niveau 1, 15 j, 250000 dus depuis 05/12/2026'],
  ['30 jours sans rien envoyé : première relance', '04/01/2027', [], [], 'niveau 1, 30 j, 250000 dus depuis 05/12/2026'],
  ['deuxième relance après la première', '20/12/2026', [], [emis('10/12/2026', 1)], 'niveau 2, 15 j, 250000 dus depuis 05/12/2026'],
  ['40 jours, rien envoyé : première relance', '14/01/2027', [], [], 'niveau 1, 40 j, 500000 dus depuis 05/12/2026'],
  ['40 jours, première envoyée : deuxième', '14/01/2027', [], [emis('14/01/2027', 1)], 'niveau 2, 40 j, 500000 dus depuis 05/12/2026'],
  ['40 jours, deux relances : mise en demeure', '14/01/2027', [], [emis('14/01/2027', 1), emis('14/01/2027', 2)], 'niveau 3, 40 j, 500000 dus depuis 05/12/2026'],
  ['10 jours, première envoyée : la deuxième attend son délai', '15/12/2026', [], [emis('10/12/2026', 1)], ''],
  ['mise en demeure envoyée : rien', '14/01/2027', [], [emis('04/01/2027', 3)], ''],
  ['deuxième relance déjà émise : rien', '25/12/2026', [], [emis('20/12/2026', 2)], ''],
  ['relance annulée : l’échelle reprend en bas', '20/12/2026', [], [emis('20/12/2026', 2, 'Annulé')], 'niveau 1, 15 j, 250000 dus depuis 05/12/2026'],
  ['relance « À annuler » : comptée', '20/12/2026', [], [emis('20/12/2026', 2, 'À annuler')], ''],
  ['paiement partiel : le reste', '20/12/2026', [paiement('E1', '06/12/2026', 100000)], [emis('10/12/2026', 1)], 'niveau 2, 15 j, 150000 dus depuis 05/12/2026'],
  ['arriérés de deux mois', '20/01/2027', [], [emis('10/12/2026', 1), emis('20/12/2026', 2)], 'niveau 3, 46 j, 500000 dus depuis 05/12/2026'],
  ['nouvel impayé : relance d’avant ignorée', '12/01/2027', [paiement('E1', '06/12/2026', 250000)], [emis('20/12/2026', 2)], 'niveau 1, 7 j, 250000 dus depuis 05/01/2027'],
  ['tout payé : rien', '20/12/2026', [paiement('E1', '06/12/2026', 250000)], [], ''],
  ['paiement annulé : ne compte pas', '20/12/2026', [paiement('E1', '06/12/2026', 250000, { etat: 'Annulé' })], [], 'niveau 1, 15 j, 250000 dus depuis 05/12/2026'],
];

describe('relances à faire', () => {
  it.each(CAS)('%s', (_nom, le, paiements, documents, attendu) => {
    const r = relancesAFaire([bail()], paiements, documents, jour(le), DELAIS);
    expect(r.map((x) => `niveau ${x.niveau}, ${x.joursRetard} j, ${x.arrieres} dus depuis ${x.plusAncienne.date_echeance}`).join(' | ')).toBe(attendu);
    for (const x of r) expect(x.sorte).toBe(x.niveau === 3 ? 'mise_en_demeure' : 'relance');
  });

  it('suit les délais des réglages et met les plus en retard en tête', () => {
    const autre = bail({ id: 'B2', date_debut: '01/11/2026' });
    const r = relancesAFaire([bail(), autre], [], [], jour('12/12/2026'), { delaiRelance1: 3, delaiRelance2: 6, delaiMiseEnDemeure: 10 });
    expect(r.map((x) => `${x.bail.id} ${x.niveau} ${x.joursRetard}`)).toEqual(['B2 1 37', 'B1 1 7']);
  });
});

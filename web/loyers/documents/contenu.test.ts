// What each rent document says, from the worked lease: the quittance only for a fully paid period,
// a receipt that says it is not one while money is left, the notice's previous balance, the
// reminders' delays, the arrears statement, and one table of WhatsApp messages.
import { describe, expect, it } from 'vitest';
import { bail, paiement } from '../essai.test-outil';
import { contenuAvis, contenuQuittance, contenuRecu, contenuRecuProvisoire, contenuRelance, etatDesImpayes, type ResultatContenu } from './contenu';
import type { ContenuDocument } from './document-emis';
import { ACOMPTE, BAILLEUR, BIEN, LOCATAIRE, SIGNATURE, SOLDE, biens, clients, numerote, source } from './essai-documents.test-outil';
import { lienWhatsAppDocument, texteWhatsAppDocument } from './whatsapp-loyers';

const NB = '\u00a0';
const f = (n: number) => `${String(n).replace(/\B(?=(\d{3})+(?!\d))/g, NB)} FCFA`;

function contenu(r: ResultatContenu): Omit<ContenuDocument, 'numero' | 'date_emission'> {
  if (!r.ok) throw new Error(r.message);
  return r.demande.contenu;
}

describe('quittance ou reçu', () => {
  it('un paiement partiel donne un reçu qui ne vaut pas quittance, avec le reste ; la quittance est refusée', () => {
    const s = source([SIGNATURE, ACOMPTE], '10/02/2027');
    const recu = contenu(contenuRecu(s, 'E2'));
    expect(recu).toMatchObject({ sorte: 'recu', montant: 100000, total: 250000, reste: 150000, avertissement: 'Ce reçu ne vaut pas quittance.' });
    expect(recu.periode).toEqual({ debut: '01/02/2027', fin: '28/02/2027', date_echeance: '05/02/2027' });
    expect(recu.mentions).toContain(`Reste à payer sur la période : ${f(150000)}.`);
    expect(recu.paragraphes?.join(' ')).toContain('cent mille francs CFA');
    expect(contenuQuittance(s, 2)).toEqual({ ok: false, message: `Quittance impossible : la période n'est pas entièrement payée (reste ${f(150000)}).` });
  });

  it('le reste payé, la quittance sépare loyer et charges, écrit la somme en lettres et liste chaque paiement', () => {
    const r = contenuQuittance(source([SIGNATURE, ACOMPTE, SOLDE], '20/02/2027'), 2);
    expect(r.ok && r.demande.encaissements.map((e) => e.id)).toEqual(['E2', 'E3']);
    const q = contenu(r);
    expect(q).toMatchObject({ sorte: 'quittance', loyer: 230000, charges: 20000, montant: 250000, reste: 0, montant_lettres: 'deux cent cinquante mille francs CFA' });
    expect(q.paiements).toEqual([
      { date: '10/02/2027', mode: 'Espèces', reference: 'ESP-0042', montant: 100000 },
      { date: '20/02/2027', mode: 'Airtel Money', reference: 'AM-77812', montant: 150000 },
    ]);
    expect(q.paragraphes?.[0]).toBe(
      `M. Jean Mabiala, pour Agence Émeraude, en qualité de mandataire du bailleur ${BAILLEUR}, déclare avoir reçu de ${LOCATAIRE} la somme de deux cent cinquante mille francs CFA (${f(250000)}) au titre du loyer et des charges du bien « ${BIEN} » pour la période du 01/02/2027 au 28/02/2027, et lui en donne quittance, sous réserve de tous droits.`,
    );
    // The signing payment paid December and January: January's quittance names it for its share.
    expect(contenu(contenuQuittance(source([SIGNATURE, ACOMPTE, SOLDE], '20/02/2027'), 1)).paiements).toEqual([
      { date: '01/12/2026', mode: 'MTN Mobile Money', reference: 'MP261201.0930.A11', montant: 250000 },
    ]);
  });

  it('une avance de plusieurs années : le reçu couvre les périodes payées d’avance, dans une borne', () => {
    const avance = paiement('E8', '01/12/2026', 250000 * 36, { cree_le: '2026-12-01T10:00:00.000Z' });
    const r = contenu(contenuRecu(source([avance], '10/12/2026'), 'E8'));
    expect([r.periode.debut, r.periode.fin, r.reste]).toEqual(['01/12/2026', '30/11/2029', 0]);
    const enorme = paiement('E7', '01/12/2026', 999_999_999_999);
    expect(contenuRecu(source([enorme], '10/12/2026'), 'E7').ok).toBe(true);
  });

  it('un reçu refusé pour un paiement non validé ; le reçu provisoire l’annonce en attente, sans numéro', () => {
    const attente = paiement('E9', '10/02/2027', 100000, { etat: 'À vérifier', nom_payeur: 'Paul Okemba', encaisse_par: 'Agent terrain' });
    const s = source([SIGNATURE, attente], '10/02/2027');
    expect(contenuRecu(s, 'E9')).toEqual({ ok: false, message: "Reçu impossible : ce paiement n'est pas validé (À vérifier)." });
    const p = contenuRecuProvisoire(s, attente);
    expect(p).toMatchObject({ provisoire: true, numero: '', date_emission: '10/02/2027', montant: 100000 });
    expect(p.avertissement).toContain('en attente de validation');
    expect(p.paragraphes?.[0]).toContain(`Reçu de Paul Okemba pour le compte de ${LOCATAIRE}`);
  });
});

describe('avis, relances et mise en demeure', () => {
  it('l’avis de mars reporte le solde de février et donne le total à payer', () => {
    const a = contenu(contenuAvis(source([SIGNATURE, ACOMPTE], '25/02/2027')));
    expect(a).toMatchObject({ sorte: 'avis', loyer: 230000, charges: 20000, solde_anterieur: 150000, total: 400000 });
    expect(a.periode).toEqual({ debut: '01/03/2027', fin: '31/03/2027', date_echeance: '05/03/2027' });
    expect(a.mentions[0]).toMatch(/^Modalités de paiement : Paiement à l'agence/);
    expect(contenu(contenuAvis(source([SIGNATURE, ACOMPTE], '25/02/2027', { modalitesPaiement: 'MTN MoMo 06 000 00 00' }))).mentions[0]).toBe(
      'Modalités de paiement : MTN MoMo 06 000 00 00',
    );
  });

  it.each([
    [1, 'Habitation', 'relance', 'huit jours', 'premier rappel', false],
    [2, 'Habitation', 'relance', 'huit jours', 'deuxième rappel', false],
    [3, 'Habitation', 'mise_en_demeure', 'huit jours', 'Mise en demeure', true],
    [3, 'Commercial / Professionnel', 'mise_en_demeure', 'un mois', 'Mise en demeure', true],
  ] as const)('niveau %i, bail %s : %s, délai de %s', (niveau, type_bail, sorte, delai, objet, estMiseEnDemeure) => {
    const s = source([SIGNATURE], '15/03/2027', { bail: bail({ loyer: 230000, charges: 20000, type_bail }) });
    const c = contenu(contenuRelance(s, niveau));
    expect(c).toMatchObject({ sorte, niveau, delai, total: 500000, montant_lettres: 'cinq cent mille francs CFA' });
    expect(c.objet).toContain(objet);
    expect(c.echeances?.map((e) => [e.date_echeance, e.reste, e.retard])).toEqual([
      ['05/02/2027', 250000, 38],
      ['05/03/2027', 250000, 10],
    ]);
    const texte = [...(c.paragraphes ?? []), ...c.mentions].join(' ');
    expect(texte).toContain(`dans un délai de ${delai} à compter de la réception`);
    expect(texte.includes('La présente lettre vaut mise en demeure.')).toBe(estMiseEnDemeure);
    expect(texte.includes('Clause non respectée : paiement du loyer et des charges')).toBe(estMiseEnDemeure);
    expect(texte.includes('Acte uniforme OHADA')).toBe(type_bail !== 'Habitation');
  });

  it('pas de relance sans impayé', () => {
    expect(contenuRelance(source([SIGNATURE], '10/01/2027'), 1)).toEqual({ ok: false, message: "Relance impossible : ce bail n'a aucun impayé au 10/01/2027." });
  });

  it('état des impayés : par bailleur, par tranche, avec sous-totaux et total', () => {
    const autre = bail({ id: 'B2', locataire: 'L2', proprietaire: 'P2', bien: 'BIEN2', loyer: 400000, date_debut: '01/01/2027', type_bail: 'Commercial / Professionnel' });
    const base = { baux: [bail({ loyer: 230000, charges: 20000 }), autre], encaissements: [SIGNATURE], clients, biens, aLaDate: '15/03/2027' };
    const etat = etatDesImpayes(base);
    expect(etat.lignes.map((l) => [l.proprietaire, l.locataire, l.impayes.total, l.impayes.tranches])).toEqual([
      [BAILLEUR, LOCATAIRE, 500000, { j0_30: 250000, j31_60: 250000, j61_90: 0, plus90: 0 }],
      ['Jeanne Bouanga', 'Société Kinkala Services', 1200000, { j0_30: 400000, j31_60: 400000, j61_90: 400000, plus90: 0 }],
    ]);
    expect(etat.total.total).toBe(1700000);
    expect(etat.parProprietaire.map((g) => g.impayes.total)).toEqual([500000, 1200000]);
    const seul = etatDesImpayes({ ...base, proprietaire: 'P2' });
    expect([seul.proprietaire, seul.lignes.length, seul.total.total]).toEqual(['Jeanne Bouanga', 1, 1200000]);
  });
});

describe('messages WhatsApp', () => {
  const recu = numerote(contenu(contenuRecu(source([SIGNATURE, ACOMPTE], '10/02/2027'), 'E2')), 'R-AGE-2027-0003', '10/02/2027');
  const quittance = numerote(contenu(contenuQuittance(source([SIGNATURE, ACOMPTE, SOLDE], '20/02/2027'), 2)), 'Q-AGE-2027-0001', '20/02/2027');
  const avis = numerote(contenu(contenuAvis(source([SIGNATURE, ACOMPTE], '25/02/2027'))), 'AV-AGE-2027-0012', '25/02/2027');
  const relance = numerote(contenu(contenuRelance(source([SIGNATURE], '15/03/2027'), 1)), 'RL-AGE-2027-0002', '15/03/2027');
  const demeure = numerote(contenu(contenuRelance(source([SIGNATURE], '15/03/2027'), 3)), 'MD-AGE-2027-0001', '15/03/2027');
  const provisoire = contenuRecuProvisoire(source([SIGNATURE], '10/02/2027'), paiement('E9', '10/02/2027', 100000, { etat: 'À vérifier' }));
  const entete = (titre: string) => `*Agence Émeraude — ${titre}*\nBonjour ${LOCATAIRE},\nBien : ${BIEN}`;

  it.each([
    ['avis', avis, 'K7M2Q9XRTA', `${entete("Avis d'échéance n° AV-AGE-2027-0012")}\nPériode : du 01/03/2027 au 31/03/2027\nLoyer : ${f(230000)}\nCharges : ${f(20000)}\nSolde antérieur : ${f(150000)}\n*Total à payer : ${f(400000)}* avant le 05/03/2027\nCode de vérification : K7M2Q9XRTA`],
    ['reçu partiel', recu, 'ABCDEFGHJK', `${entete('Reçu de paiement n° R-AGE-2027-0003')}\nPériode : du 01/02/2027 au 28/02/2027\nMontant reçu : ${f(100000)} le 10/02/2027\nReste à payer : ${f(150000)}\nCe reçu ne vaut pas quittance.\nCode de vérification : ABCDEFGHJK`],
    ['quittance', quittance, 'QWERTYUPAS', `${entete('Quittance de loyer n° Q-AGE-2027-0001')}\nPériode : du 01/02/2027 au 28/02/2027\nLoyer : ${f(230000)}\nCharges : ${f(20000)}\n*Total réglé : ${f(250000)}*\nVotre quittance de loyer est jointe. Merci pour votre règlement.\nCode de vérification : QWERTYUPAS`],
    ['relance', relance, 'ZXCVBNMLKJ', `${entete('Lettre de relance n° RL-AGE-2027-0002')}\nSauf erreur de notre part, votre loyer présente un impayé de *${f(500000)}* (du 01/02/2027 au 31/03/2027).\nMerci de le régler sous huit jours. Si c'est déjà fait, ne tenez pas compte de ce message.\nCode de vérification : ZXCVBNMLKJ`],
    ['mise en demeure', demeure, 'MNBVCXZLKJ', `${entete('Mise en demeure n° MD-AGE-2027-0001')}\nImpayé de *${f(500000)}* (du 01/02/2027 au 31/03/2027) : une mise en demeure de payer sous huit jours vous est adressée par courrier.\nCode de vérification : MNBVCXZLKJ`],
    ['reçu provisoire', provisoire, undefined, `*Agence Émeraude — Reçu provisoire*\nBonjour ${LOCATAIRE},\nNous avons reçu ${f(100000)} le 10/02/2027, en attente de validation par l'agence.\nBien : ${BIEN}\nCe reçu provisoire ne vaut ni reçu définitif ni quittance.`],
  ] as const)('%s', (_nom, c, code, attendu) => {
    expect(texteWhatsAppDocument(c, code)).toBe(attendu);
  });

  it('le lien va au numéro du locataire, chiffres seuls', () => {
    expect(lienWhatsAppDocument(relance, 'ZXCVBNMLKJ')).toMatch(/^https:\/\/wa\.me\/242066123456\?text=\*Agence%20%C3%89meraude%20/);
  });
});

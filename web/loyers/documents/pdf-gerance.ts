// The owner's documents as requests of the document builder: the management statement (the
// account in figures on the right, one line per lease, expenses and payouts, the deposits held
// apart and the 12 months' chart) and the deposit statement (the deductions with their reasons and
// what is returned by when). The verification corner is the caller's, as for every rent document.
import { formaterMontant } from '../../core/montants';
import { BLEU, OR } from '../../documents/couleurs';
import type { BlocDocument, RequeteDocument, StructureDocument } from '../../documents/requete';
import type { ContenuDecompte, ContenuDocument, ContenuReleve, LigneOperationDocument } from './document-emis';

type Corps = Pick<RequeteDocument, 'sousTitre' | 'blocsAvant' | 'blocsApres' | 'entetes' | 'lignes' | 'ligneTotaux' | 'alignements' | 'largeursColonnes'>;

/** The account's lines: what the balance to pay adds up. */
export function lignesCompte(r: ContenuReleve, m: (n: number) => string): { libelle: string; valeur: string; fort?: boolean }[] {
  return [
    { libelle: 'Solde reporté', valeur: m(r.report) },
    { libelle: 'Loyers et charges encaissés', valeur: m(r.encaisse) },
    { libelle: 'Honoraires de gestion', valeur: m(-r.honoraires) },
    { libelle: 'Dépenses pour votre compte', valeur: m(-r.total_depenses) },
    { libelle: 'Reversements effectués', valeur: m(-r.total_reversements) },
    r.solde >= 0 ? { libelle: 'Solde à reverser', valeur: m(r.solde), fort: true } : { libelle: "Avance de l'agence", valeur: m(-r.solde), fort: true },
  ];
}

function operations(titre: string, lignes: readonly LigneOperationDocument[], total: number, m: (n: number) => string): BlocDocument[] {
  if (lignes.length === 0) return [];
  return [
    { genre: 'sous-titre', texte: titre },
    { genre: 'rubriques', lignes: [...lignes.map((o) => ({ libelle: o.date, valeur: `${o.libelle} : ${m(o.montant)}` })), { libelle: 'Total', valeur: m(total), fort: true }] },
  ];
}

function corpsReleve(c: ContenuDocument, r: ContenuReleve, m: (n: number) => string): Corps {
  const lignes: string[][] = [];
  for (const b of r.biens) {
    for (const l of b.baux) lignes.push([b.libelle, l.locataire, m(l.appele), m(l.encaisse), `${l.taux} %`, m(l.honoraires)]);
    if (b.depenses > 0) lignes.push([b.libelle, 'Dépenses du bien', '', '', '', m(-b.depenses)]);
  }
  const cautions = r.cautions;
  const apres: BlocDocument[] = [
    ...operations('Dépenses payées pour votre compte', r.depenses, r.total_depenses, m),
    ...operations('Reversements effectués', r.reversements, r.total_reversements, m),
    { genre: 'sous-titre', texte: 'Dépôts de garantie détenus (hors solde)' },
    {
      genre: 'paragraphe',
      texte: `Reçus ${m(cautions.recues)}, restitués ${m(cautions.restituees)}, retenus ${m(cautions.retenues)} : détenus pour les locataires ${m(cautions.detenu)}.`,
    },
    { genre: 'sous-titre', texte: `Loyers appelés et encaissés sur 12 mois (${r.serie[0]?.libelle ?? ''} – ${r.serie.at(-1)?.libelle ?? ''})` },
    {
      genre: 'barres',
      libelles: r.serie.map((s) => s.libelle.slice(0, 2) + '/' + s.libelle.slice(5)),
      series: [
        { nom: 'Appelé', couleur: OR, valeurs: r.serie.map((s) => s.du) },
        { nom: 'Encaissé', couleur: BLEU, valeurs: r.serie.map((s) => s.encaisse) },
      ],
      unite: c.organisme.devise,
    },
    ...c.mentions.map((t): BlocDocument => ({ genre: 'paragraphe', texte: t, petit: true })),
  ];
  return {
    sousTitre: `Propriétaire : ${c.proprietaire.nom} — période du ${c.periode.debut} au ${c.periode.fin}`,
    blocsAvant: [
      ...(c.paragraphes ?? []).map((t): BlocDocument => ({ genre: 'paragraphe', texte: t })),
      { genre: 'rubriques', lignes: lignesCompte(r, m), valeursADroite: true, largeur: 300 },
      ...(lignes.length > 0 ? [{ genre: 'sous-titre', texte: 'Loyers et charges par bien et par bail' } as BlocDocument] : []),
    ],
    blocsApres: apres,
    ...(lignes.length > 0
      ? {
          entetes: ['Bien', 'Locataire', 'Appelé', 'Encaissé', 'Taux', 'Honoraires'],
          lignes,
          ligneTotaux: ['Total', '', m(r.appele), m(r.encaisse), '', m(r.honoraires)],
          alignements: ['left', 'left', 'right', 'right', 'right', 'right'],
          largeursColonnes: ['24%', '24%', '14%', '14%', '8%', '16%'],
        }
      : { entetes: [], lignes: [] }),
  };
}

function corpsDecompte(c: ContenuDocument, d: ContenuDecompte, m: (n: number) => string): Corps {
  const lignes = d.retenues.map((r) => [r.motif, m(r.montant)]);
  if (d.impayes_deduits > 0) lignes.push(['Loyers et charges impayés', m(d.impayes_deduits)]);
  const parties: BlocDocument = {
    genre: 'rubriques',
    lignes: [
      { libelle: 'Locataire', valeur: c.locataire.nom },
      ...(c.locataire.telephone ? [{ libelle: 'Téléphone', valeur: c.locataire.telephone }] : []),
      { libelle: 'Bien loué', valeur: c.bien.libelle },
      { libelle: 'Bailleur', valeur: c.proprietaire.nom },
      { libelle: 'Date de sortie', valeur: d.date_sortie },
    ],
  };
  const apres: BlocDocument[] = [];
  if (d.impayes > d.impayes_deduits) apres.push({ genre: 'paragraphe', texte: `Loyers et charges impayés non déduits du dépôt : ${m(d.impayes - d.impayes_deduits)}.` });
  if (d.a_restituer > 0 && c.montant_lettres) apres.push({ genre: 'paragraphe', texte: `Arrêté à la somme de ${c.montant_lettres} à restituer.`, gras: true });
  apres.push(...c.mentions.map((t): BlocDocument => ({ genre: 'paragraphe', texte: t, petit: true })));
  return {
    blocsAvant: [
      parties,
      ...(c.paragraphes ?? []).map((t): BlocDocument => ({ genre: 'paragraphe', texte: t })),
      {
        genre: 'rubriques',
        valeursADroite: true,
        largeur: 300,
        lignes: [
          { libelle: 'Dépôt de garantie détenu', valeur: m(d.caution) },
          { libelle: 'Total des retenues', valeur: m(-d.total_deductions) },
          { libelle: 'Montant à restituer', valeur: m(d.a_restituer), fort: true },
          { libelle: 'Date limite de restitution', valeur: d.date_limite },
        ],
      },
      { genre: 'sous-titre', texte: lignes.length > 0 ? 'Retenues justifiées' : 'Aucune retenue' },
    ],
    blocsApres: apres,
    entetes: lignes.length > 0 ? ['Motif de la retenue', 'Montant'] : [],
    lignes,
    ...(lignes.length > 0 ? { ligneTotaux: ['Total des retenues', m(d.total_deductions)], alignements: ['left', 'right'], largeursColonnes: ['75%', '25%'] } : {}),
  };
}

/** The request of an owner's document (statement or deposit), or null for a tenant's document. */
export function requeteGerance(c: ContenuDocument, structure: StructureDocument, titre: string, fin: BlocDocument[]): RequeteDocument | null {
  const m = (n: number) => formaterMontant(n, c.organisme.devise);
  const corps = c.releve ? corpsReleve(c, c.releve, m) : c.decompte ? corpsDecompte(c, c.decompte, m) : null;
  if (!corps) return null;
  const requete: RequeteDocument = { titre, dateDocument: c.date_emission, structure, ...corps, blocsFin: fin, signable: true, orientation: 'portrait' };
  if (c.numero) requete.reference = c.numero;
  return requete;
}

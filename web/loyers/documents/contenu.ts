// What each rent document says, built from a lease, its dues with their allocation, its payments,
// the client and property records and the organisation settings. Everything printed is decided
// here and frozen in the content (texts, amounts, the amount in words), so that a document printed
// again years later, after a rename or a new rent, reads exactly as the one handed over. The
// register adds the number and the day of issue.
import { formaterMontant } from '../../core/montants';
import { montantEnLettres } from '../../core/montant-en-lettres';
import { MAGASIN_BIENS, MAGASIN_CLIENTS } from '../../core/magasins';
import type { Structure } from '../../core/parametres';
import { libelleReference, type FichesParId } from '../../core/references';
import { impayesDuBail } from '../echeancier';
import { echeancesDuBail, echeancesListees } from '../echeances';
import { ajouterImpayes, indexer, indexerEncaissements, imputer, type EncaissementIndexe } from '../imputation';
import { jourDe, texteDuJour } from '../jours';
import { MOIS_PAR_PERIODE, impayesVides, type Bail, type EcheanceImputee, type Encaissement, type Impayes } from '../bail-encaissement';
import { refusQuittance, type ContenuDocument, type DemandeEmission, type LignePaiementDocument, type SorteDocument } from './document-emis';

/** The organisation settings a rent document reads. */
export type StructureLoyers = Pick<
  Structure,
  'nomOrganisme' | 'niveaux' | 'mentionsDroite' | 'villeSignature' | 'signataireTitre' | 'signataireNom' | 'signataireFonction' | 'devise' | 'delaiGraceLoyers'
>;

/** What every rent document of one lease is built from. */
export interface SourceDocumentLoyer {
  bail: Bail;
  /** The lease's payments, in any state: only validated rent payments count towards its dues. */
  encaissements: readonly Encaissement[];
  /** Client records by id (tenant and owner), property records by id, for their names. */
  clients: FichesParId;
  biens: FichesParId;
  structure: StructureLoyers;
  /** The day of the document, DD/MM/YYYY: dues, payments and arrears are seen on that day. */
  aLaDate: string;
  /** How to pay, from the settings when the agency wrote one. */
  modalitesPaiement?: string;
}

/** A content ready for the register, or the French reason why this document cannot be made. */
export type ResultatContenu = { ok: true; demande: DemandeEmission } | { ok: false; message: string };

export const MODALITES_PAIEMENT_DEFAUT =
  "Paiement à l'agence en espèces, par mobile money ou par virement, en rappelant le nom du locataire et la période ; un reçu est remis pour chaque paiement.";
export const AVERTISSEMENT_RECU = 'Ce reçu ne vaut pas quittance.';
export const AVERTISSEMENT_PROVISOIRE = "Paiement en attente de validation par l'agence : ce reçu provisoire ne vaut ni reçu définitif ni quittance.";
export const TYPE_BAIL_COMMERCIAL = 'Commercial / Professionnel';

/** The delay a reminder or a formal notice gives: a month for a business lease, eight days otherwise. */
export function delaiDePaiement(bail: Pick<Bail, 'type_bail'>): string {
  return bail.type_bail === TYPE_BAIL_COMMERCIAL ? 'un mois' : 'huit jours';
}

function refus(message: string): ResultatContenu {
  return { ok: false, message };
}

function jourDuDocument(source: SourceDocumentLoyer): number {
  const jour = jourDe(source.aLaDate);
  if (jour === null) throw new RangeError(`Date du document invalide : ${source.aLaDate}`);
  return jour;
}

/** The lease's payments in allocation order, read once. */
function paiementsIndexes(source: SourceDocumentLoyer): EncaissementIndexe[] {
  return indexerEncaissements(source.encaissements.filter((e) => e.bail === source.bail.id)).get(source.bail.id) ?? [];
}

function options(source: SourceDocumentLoyer) {
  return { delaiGrace: source.structure.delaiGraceLoyers };
}

/** The dues of the first `nombre` periods, allocated on the day. */
function duesJusquA(source: SourceDocumentLoyer, nombre: number, indexes: readonly EncaissementIndexe[], jour: number): EcheanceImputee[] {
  return imputer(echeancesDuBail(source.bail, Number.NEGATIVE_INFINITY, nombre), indexes, jour, options(source)).echeances;
}

/** The dues listed on the day (every period begun and the next one), allocated. */
function duesListees(source: SourceDocumentLoyer, indexes: readonly EncaissementIndexe[], jour: number): EcheanceImputee[] {
  return imputer(echeancesListees(source.bail, jour), indexes, jour, options(source)).echeances;
}

function montant(source: SourceDocumentLoyer, n: number): string {
  return formaterMontant(n, source.structure.devise || 'FCFA');
}

function nomClient(source: Pick<SourceDocumentLoyer, 'clients'>, id: string): string {
  return libelleReference(MAGASIN_CLIENTS, id, source.clients);
}

export function telephoneClient(source: Pick<SourceDocumentLoyer, 'clients'>, id: string): string {
  const t = source.clients.get(id)?.['telephone'];
  return typeof t === 'string' ? t.trim() : '';
}

/** Rent and charges of a period apart: the charges are the lease's monthly charges times its months. */
function loyerEtCharges(bail: Bail, e: Pick<EcheanceImputee, 'montant'>): { loyer: number; charges: number } {
  const charges = (MOIS_PAR_PERIODE[bail.frequence] ?? 1) * bail.charges;
  return { loyer: e.montant - charges, charges };
}

function periodeDe(premiere: EcheanceImputee, derniere: EcheanceImputee = premiere) {
  return { debut: texteDuJour(premiere.debut), fin: texteDuJour(derniere.fin), date_echeance: premiere.date_echeance };
}

function ligneDePaiement(e: Encaissement, montantImpute = e.montant): LignePaiementDocument {
  const operateur = e.operateur?.trim();
  return {
    date: e.date_paiement,
    mode: operateur && operateur !== e.mode ? `${e.mode} (${operateur})` : e.mode,
    reference: e.reference_operateur?.trim() || '—',
    montant: montantImpute,
  };
}

/** "en espèces", "par MTN Mobile Money": how a payment was made, as a sentence says it. */
function parMode(mode: string): string {
  return mode.startsWith('Espèces') ? `en e${mode.slice(1)}` : `par ${mode.replace(/^Virement/, 'virement')}`;
}

/** The organisation's texts as a document freezes them. */
export function organismeDocument(s: StructureLoyers): ContenuDocument['organisme'] {
  return {
    nom: s.nomOrganisme,
    niveaux: [...s.niveaux],
    mentions: s.mentionsDroite,
    ville: s.villeSignature,
    signataire_titre: s.signataireTitre,
    signataire_nom: s.signataireNom,
    signataire_fonction: s.signataireFonction,
    devise: s.devise || 'FCFA',
  };
}

/** The fields every document of the lease shares: organisation, parties, property, kind of lease. */
export function baseDocumentLoyer(source: Pick<SourceDocumentLoyer, 'bail' | 'clients' | 'biens' | 'structure'>, sorte: SorteDocument): Omit<ContenuDocument, 'numero' | 'date_emission'> {
  const { bail } = source;
  return {
    sorte,
    organisme: organismeDocument(source.structure),
    locataire: { nom: nomClient(source, bail.locataire), telephone: telephoneClient(source, bail.locataire) },
    proprietaire: { nom: nomClient(source, bail.proprietaire) },
    bien: { libelle: libelleReference(MAGASIN_BIENS, bail.bien, source.biens) },
    type_bail: bail.type_bail,
    periode: { debut: '', fin: '', date_echeance: '' },
    loyer: 0,
    charges: 0,
    solde_anterieur: 0,
    total: 0,
    montant: 0,
    reste: 0,
    paiements: [],
    mentions: [],
  };
}

const base = baseDocumentLoyer;

function demande(sorte: SorteDocument, source: SourceDocumentLoyer, payes: readonly Encaissement[], contenu: Omit<ContenuDocument, 'numero' | 'date_emission'>): ResultatContenu {
  return { ok: true, demande: { sorte, bail: source.bail, encaissements: [...payes], contenu } };
}

/** Who signs a declaration: the signatory for the agency, or the agency itself. */
function declarant(source: SourceDocumentLoyer): string {
  const s = source.structure;
  const nom = [s.signataireTitre, s.signataireNom].filter((p) => p && p.trim() !== '').join(' ');
  return nom === '' ? s.nomOrganisme : `${nom}, pour ${s.nomOrganisme},`;
}

/**
 * The notice of a period's due (`rang`, 0 for the first period; by default the first due on or
 * after the day): rent and charges apart, the arrears of earlier periods, the total to pay by the
 * due date and how to pay.
 */
export function contenuAvis(source: SourceDocumentLoyer, rang?: number): ResultatContenu {
  const jour = jourDuDocument(source);
  const indexes = paiementsIndexes(source);
  const listees = duesListees(source, indexes, jour);
  const cible = rang ?? (listees.find((e) => e.jour >= jour) ?? listees.at(-1))?.rang;
  if (cible === undefined) return refus("Avis impossible : ce bail n'a aucune échéance.");
  const dues = duesJusquA(source, cible + 1, indexes, jour);
  const e = dues[cible];
  if (!e) return refus("Avis impossible : cette période n'existe pas pour ce bail.");
  const anterieur = dues.slice(0, cible).reduce((s, d) => s + d.reste, 0);
  const total = anterieur + e.reste;
  const { loyer, charges } = loyerEtCharges(source.bail, e);
  const c = base(source, 'avis');
  const periode = periodeDe(e);
  const mentions = [`Modalités de paiement : ${source.modalitesPaiement?.trim() || MODALITES_PAIEMENT_DEFAUT}`];
  if (e.paye > 0) mentions.push(`Déjà réglé sur cette période : ${montant(source, e.paye)}.`);
  mentions.push('Cet avis ne vaut pas quittance. Si vous avez déjà réglé ces sommes, veuillez ne pas en tenir compte.');
  return demande('avis', source, [], {
    ...c,
    periode,
    loyer,
    charges,
    solde_anterieur: anterieur,
    total,
    montant: total,
    reste: total,
    paragraphes: [
      `Madame, Monsieur, nous vous prions de trouver ci-dessous les sommes dues au titre du loyer et des charges du bien « ${c.bien.libelle} » pour la période du ${periode.debut} au ${periode.fin}, payables au plus tard le ${periode.date_echeance}.`,
    ],
    mentions,
  });
}

/** The parts of payments that paid a due, as the quittance lists them. */
function paiementsDe(e: EcheanceImputee, indexes: readonly EncaissementIndexe[]): { lignes: LignePaiementDocument[]; payes: Encaissement[] } {
  const parId = new Map(indexes.map((x) => [x.encaissement.id, x.encaissement]));
  const lignes: LignePaiementDocument[] = [];
  const payes: Encaissement[] = [];
  for (const i of e.imputations) {
    const p = parId.get(i.encaissement);
    if (!p) continue;
    lignes.push(ligneDePaiement(p, i.montant));
    payes.push(p);
  }
  return { lignes, payes };
}

/**
 * The quittance of a period (`rang`), only when it is fully paid: rent and charges apart, the
 * amount in figures and in words, the agency acting for the owner, and each payment with its date,
 * mode and reference. A period not fully paid is refused with the amount left.
 */
export function contenuQuittance(source: SourceDocumentLoyer, rang: number): ResultatContenu {
  const jour = jourDuDocument(source);
  const indexes = paiementsIndexes(source);
  const e = duesJusquA(source, rang + 1, indexes, jour)[rang];
  if (!e) return refus("Quittance impossible : cette période n'existe pas pour ce bail.");
  const raison = refusQuittance(e);
  if (raison) return refus(raison);
  const { loyer, charges } = loyerEtCharges(source.bail, e);
  const c = base(source, 'quittance');
  const periode = periodeDe(e);
  const { lignes, payes } = paiementsDe(e, indexes);
  const lettres = montantEnLettres(e.montant);
  return demande('quittance', source, payes, {
    ...c,
    periode,
    loyer,
    charges,
    total: e.montant,
    montant: e.montant,
    paiements: lignes,
    montant_lettres: lettres,
    paragraphes: [
      `${declarant(source)} en qualité de mandataire du bailleur ${c.proprietaire.nom}, déclare avoir reçu de ${c.locataire.nom} la somme de ${lettres} (${montant(source, e.montant)}) au titre du loyer et des charges du bien « ${c.bien.libelle} » pour la période du ${periode.debut} au ${periode.fin}, et lui en donne quittance, sous réserve de tous droits.`,
    ],
    mentions: ['Cette quittance ne vaut que pour la période indiquée ; elle remplace les reçus délivrés pour cette période.'],
  });
}

/** The dues one payment went to, allocating further periods while its money is not all placed. */
function duesPayeesPar(source: SourceDocumentLoyer, p: Encaissement, indexes: readonly EncaissementIndexe[], jour: number): EcheanceImputee[] {
  let dues = duesListees(source, indexes, jour);
  const place = (liste: readonly EcheanceImputee[]) =>
    liste.reduce((s, e) => s + e.imputations.filter((i) => i.encaissement === p.id).reduce((t, i) => t + i.montant, 0), 0);
  // An advance covers periods ahead of the listed ones: a year of periods at a time, fifty years at most.
  const limite = dues.length + 600;
  for (let n = dues.length; place(dues) < p.montant && n < limite; ) {
    n += 12;
    const plus = duesJusquA(source, n, indexes, jour);
    if (plus.length === dues.length) break;
    dues = plus;
  }
  return dues.filter((e) => e.imputations.some((i) => i.encaissement === p.id));
}

/**
 * The receipt of one validated payment: the periods it paid, what is left on them, and while they
 * are not fully paid "Ce reçu ne vaut pas quittance." with the amount left.
 */
export function contenuRecu(source: SourceDocumentLoyer, encaissement: string): ResultatContenu {
  const jour = jourDuDocument(source);
  const p = source.encaissements.find((e) => e.id === encaissement && e.bail === source.bail.id);
  if (!p) return refus('Reçu impossible : ce paiement ne figure pas sur ce bail.');
  if (!indexer(p).compte) return refus(`Reçu impossible : ce paiement n'est pas validé (${p.etat}).`);
  if (jourDe(p.date_paiement)! > jour) return refus(`Reçu impossible : ce paiement est daté du ${p.date_paiement}, après le ${source.aLaDate}.`);
  const indexes = paiementsIndexes(source);
  const dues = duesPayeesPar(source, p, indexes, jour);
  const premiere = dues[0];
  const derniere = dues.at(-1);
  if (!premiere || !derniere) return refus("Reçu impossible : ce paiement n'a réglé aucune échéance de ce bail.");
  const du = dues.reduce((s, e) => s + e.montant, 0);
  const reste = dues.reduce((s, e) => s + e.reste, 0);
  const periode = periodeDe(premiere, derniere);
  const c = base(source, 'recu');
  const ligne = ligneDePaiement(p);
  const lettres = montantEnLettres(p.montant);
  const periodes = dues.length > 1 ? 'les périodes' : 'la période';
  return demande('recu', source, [p], {
    ...c,
    periode,
    loyer: dues.reduce((s, e) => s + loyerEtCharges(source.bail, e).loyer, 0),
    charges: dues.reduce((s, e) => s + loyerEtCharges(source.bail, e).charges, 0),
    total: du,
    montant: p.montant,
    reste,
    paiements: [ligne],
    montant_lettres: lettres,
    paragraphes: [
      `${source.structure.nomOrganisme}, en qualité de mandataire du bailleur ${c.proprietaire.nom}, a reçu de ${c.locataire.nom} la somme de ${lettres} (${montant(source, p.montant)}), versée le ${p.date_paiement} ${parMode(ligne.mode)}, au titre du loyer et des charges du bien « ${c.bien.libelle} » pour ${periodes} du ${periode.debut} au ${periode.fin}.`,
    ],
    ...(reste > 0 ? { avertissement: AVERTISSEMENT_RECU } : {}),
    mentions: reste > 0 ? [`Reste à payer sur ${periodes} : ${montant(source, reste)}.`] : ['La période est entièrement payée : sa quittance peut être délivrée.'],
  });
}

/**
 * The receipt a phone gives for a payment it has just entered, before the office validates it:
 * titled "Reçu provisoire", without number or code, never registered, saying it awaits validation.
 */
export function contenuRecuProvisoire(source: SourceDocumentLoyer, p: Encaissement): ContenuDocument {
  const jour = jourDuDocument(source);
  const c = base(source, 'recu');
  const dues = duesListees(source, paiementsIndexes(source), jour);
  const visee = dues.find((e) => e.reste > 0) ?? dues.at(-1);
  const ligne = ligneDePaiement(p);
  const lettres = montantEnLettres(p.montant);
  const payeur = p.nom_payeur?.trim() || c.locataire.nom;
  const pour = payeur === c.locataire.nom ? '' : ` pour le compte de ${c.locataire.nom}`;
  return {
    ...c,
    numero: '',
    date_emission: source.aLaDate,
    provisoire: true,
    ...(visee ? { periode: periodeDe(visee) } : {}),
    total: p.montant,
    montant: p.montant,
    paiements: [ligne],
    montant_lettres: lettres,
    paragraphes: [
      `Reçu de ${payeur}${pour} la somme de ${lettres} (${montant(source, p.montant)}), versée le ${p.date_paiement} ${parMode(ligne.mode)}, au titre du loyer et des charges du bien « ${c.bien.libelle} ».`,
    ],
    avertissement: AVERTISSEMENT_PROVISOIRE,
    mentions: [
      ...(p.encaisse_par?.trim() ? [`Encaissé par : ${p.encaisse_par.trim()}.`] : []),
      "Le reçu numéroté sera délivré par l'agence dès la validation de ce paiement.",
    ],
  };
}

const SALUTATIONS = "Veuillez agréer, Madame, Monsieur, l'expression de nos salutations distinguées.";

function paragraphesRelance(niveau: 1 | 2 | 3, source: SourceDocumentLoyer, c: ReturnType<typeof base>, du: string, lettres: string, delai: string): string[] {
  const bien = `« ${c.bien.libelle} »`;
  if (niveau === 1) {
    return [
      'Madame, Monsieur,',
      `Sauf erreur ou omission de notre part, votre compte locataire pour le bien ${bien} présente à la date du ${source.aLaDate} un solde impayé de ${du} (${lettres}), détaillé ci-dessous.`,
      `Il s'agit peut-être d'un simple oubli. Nous vous prions de bien vouloir régler cette somme dans un délai de ${delai} à compter de la réception de la présente.`,
      'Si votre règlement a été effectué entre-temps, nous vous prions de ne pas tenir compte de cette lettre.',
    ];
  }
  if (niveau === 2) {
    return [
      'Madame, Monsieur,',
      `Malgré notre premier rappel, votre compte locataire pour le bien ${bien} présente toujours à la date du ${source.aLaDate} un solde impayé de ${du} (${lettres}), détaillé ci-dessous.`,
      `Nous vous demandons de régler cette somme dans un délai de ${delai} à compter de la réception de la présente. À défaut, nous serons contraints de vous adresser une mise en demeure, préalable à une action en justice.`,
    ];
  }
  const commercial = source.bail.type_bail === TYPE_BAIL_COMMERCIAL;
  return [
    'Madame, Monsieur,',
    `Malgré nos relances restées sans effet, vous restez redevable à la date du ${source.aLaDate} de la somme de ${du} (${lettres}) au titre des loyers et charges du bien ${bien}, détaillés ci-dessous.`,
    `Ce défaut de paiement constitue un manquement à la clause de votre bail relative au paiement du loyer et des charges aux échéances convenues, obligation essentielle du preneur${commercial ? ", au sens de l'Acte uniforme OHADA relatif au droit commercial général" : ''}.`,
    `En conséquence, en qualité de mandataire du bailleur ${c.proprietaire.nom}, nous vous mettons en demeure de payer l'intégralité de cette somme dans un délai de ${delai} à compter de la réception de la présente.`,
    'À défaut de paiement dans ce délai, le bailleur se réserve le droit de saisir la juridiction compétente pour obtenir la résiliation du bail, votre expulsion et le paiement des sommes dues, majorées des frais de procédure.',
    'La présente lettre vaut mise en demeure.',
  ];
}

/**
 * A reminder (levels 1 and 2) or the formal notice (level 3) of a lease in arrears on the day: the
 * arrears, the dues concerned, a delay to pay (a month for a business lease, eight days
 * otherwise); the formal notice says it is one and names the clause breached.
 */
export function contenuRelance(source: SourceDocumentLoyer, niveau: 1 | 2 | 3): ResultatContenu {
  const jour = jourDuDocument(source);
  const dues = duesListees(source, paiementsIndexes(source), jour).filter((e) => e.jour <= jour && e.reste > 0);
  const premiere = dues[0];
  const derniere = dues.at(-1);
  const sorte: SorteDocument = niveau === 3 ? 'mise_en_demeure' : 'relance';
  if (!premiere || !derniere) return refus(`${niveau === 3 ? 'Mise en demeure' : 'Relance'} impossible : ce bail n'a aucun impayé au ${source.aLaDate}.`);
  const arrieres = dues.reduce((s, e) => s + e.reste, 0);
  const c = base(source, sorte);
  const delai = delaiDePaiement(source.bail);
  const lettres = montantEnLettres(arrieres);
  const objet = niveau === 3 ? 'Objet : Mise en demeure de payer les loyers et charges impayés' : `Objet : Loyers impayés — ${niveau === 1 ? 'premier' : 'deuxième'} rappel`;
  const mentions = [`Délai accordé : ${delai} à compter de la réception de la présente.`];
  if (niveau === 3) mentions.unshift('Clause non respectée : paiement du loyer et des charges aux échéances convenues.');
  return demande(sorte, source, [], {
    ...c,
    periode: periodeDe(premiere, derniere),
    loyer: dues.reduce((s, e) => s + loyerEtCharges(source.bail, e).loyer, 0),
    charges: dues.reduce((s, e) => s + loyerEtCharges(source.bail, e).charges, 0),
    solde_anterieur: arrieres,
    total: arrieres,
    montant: arrieres,
    reste: arrieres,
    niveau,
    delai,
    objet,
    montant_lettres: lettres,
    echeances: dues.map((e) => ({ ...periodeDe(e), montant: e.montant, paye: e.paye, reste: e.reste, retard: e.retard })),
    paragraphes: paragraphesRelance(niveau, source, c, montant(source, arrieres), lettres, delai),
    formule_politesse: SALUTATIONS,
    mentions,
  });
}

/** One lease's line of the arrears statement. */
export interface LigneEtatImpayes {
  bail: string;
  /** The owner's client id (two owners may bear the same name). */
  id_proprietaire: string;
  proprietaire: string;
  locataire: string;
  telephone: string;
  bien: string;
  impayes: Impayes;
}

/** The arrears of the agency or of one owner on a day: not numbered, not registered. */
export interface EtatImpayes {
  /** DD/MM/YYYY. */
  date: string;
  /** The owner's name when the statement is theirs only. */
  proprietaire?: string;
  /** By owner (French order), then biggest arrears first. */
  lignes: LigneEtatImpayes[];
  /** Each owner's sum, in the order of the lines. */
  parProprietaire: { id_proprietaire: string; proprietaire: string; impayes: Impayes }[];
  total: Impayes;
}

const collation = new Intl.Collator('fr', { sensitivity: 'base', numeric: true });

/** The arrears statement, by age bucket, per owner and tenant; `proprietaire` keeps one owner's leases. */
export function etatDesImpayes(source: {
  baux: readonly Bail[];
  encaissements: readonly Encaissement[];
  clients: FichesParId;
  biens: FichesParId;
  aLaDate: string;
  proprietaire?: string;
}): EtatImpayes {
  const jour = jourDe(source.aLaDate);
  if (jour === null) throw new RangeError(`Date du document invalide : ${source.aLaDate}`);
  const index = indexerEncaissements(source.encaissements);
  const lignes: LigneEtatImpayes[] = [];
  for (const bail of source.baux) {
    if (source.proprietaire !== undefined && bail.proprietaire !== source.proprietaire) continue;
    const impayes = impayesDuBail(bail, index.get(bail.id), jour);
    if (impayes.total <= 0) continue;
    const t = source.clients.get(bail.locataire)?.['telephone'];
    lignes.push({
      bail: bail.id,
      id_proprietaire: bail.proprietaire,
      proprietaire: libelleReference(MAGASIN_CLIENTS, bail.proprietaire, source.clients),
      locataire: libelleReference(MAGASIN_CLIENTS, bail.locataire, source.clients),
      telephone: typeof t === 'string' ? t.trim() : '',
      bien: libelleReference(MAGASIN_BIENS, bail.bien, source.biens),
      impayes,
    });
  }
  const ordre = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);
  lignes.sort((a, b) => collation.compare(a.proprietaire, b.proprietaire) || ordre(a.id_proprietaire, b.id_proprietaire) || b.impayes.total - a.impayes.total || collation.compare(a.locataire, b.locataire) || ordre(a.bail, b.bail));
  const parProprietaire: EtatImpayes['parProprietaire'] = [];
  const total = impayesVides();
  for (const l of lignes) {
    let groupe = parProprietaire.at(-1);
    if (groupe?.id_proprietaire !== l.id_proprietaire) parProprietaire.push((groupe = { id_proprietaire: l.id_proprietaire, proprietaire: l.proprietaire, impayes: impayesVides() }));
    ajouterImpayes(groupe.impayes, l.impayes);
    ajouterImpayes(total, l.impayes);
  }
  const etat: EtatImpayes = { date: source.aLaDate, lignes, parProprietaire, total };
  if (source.proprietaire !== undefined) etat.proprietaire = libelleReference(MAGASIN_CLIENTS, source.proprietaire, source.clients);
  return etat;
}

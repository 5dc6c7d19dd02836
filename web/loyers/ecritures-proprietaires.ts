// What the agency records for an owner: a payout of what it collected for them (and its
// cancellation), and the return of a tenant's deposit. A payout is written with its two cash book
// records (the agency's fee, and the money paid out) in one transaction, each with its journal
// entry, so that the cash book and the owner's account never disagree; a cancellation cancels the
// three together and deletes nothing. The figures come from the pure rules of `gerance.ts` and
// `depots.ts` over the records read just before.
import { MODULE5 } from '../core/catalogue/module5';
import { nouvelUuid } from '../core/crypto';
import { enregistrerPlusieurs, type Ecriture, type OptionsEnregistrement } from '../core/enregistrements';
import { MAGASIN_OPERATIONS_PROPRIETAIRES } from '../core/magasins';
import { valeursAutoHors } from '../core/modele';
import { formaterMontant } from '../core/montants';
import { STATUT_ANNULE } from '../core/regles';
import { MODES_ENCAISSEMENT, type ModeEncaissement } from './bail-encaissement';
import { cautionsDuBail, MOTIF_IMPAYES, type DecompteRestitution } from './depots';
import { donneesGerance, OperationRefusee, TABLE_CAISSE } from './donnees-gerance';
import { disponiblePourReversement } from './gerance';
import { jourDe } from './jours';
import { ETAT_OPERATION_ANNULEE, ETAT_OPERATION_ENREGISTREE, SORTE_DEPENSE, SORTE_RESTITUTION, SORTE_RETENUE, SORTE_REVERSEMENT, type OperationProprietaire, type SorteOperation } from './operations-proprietaires';
import { fauteMontantOperation, validerOperation } from './validation';

export const TYPE_CAISSE_HONORAIRES = 'Commission / Honoraires agence';
export const TYPE_CAISSE_REVERSEMENT = 'Reversement loyer propriétaire';
export const STATUT_CAISSE_VALIDEE = 'Validée';

export interface DemandeReversement {
  /** The owner's client id. */
  proprietaire: string;
  /** The statement's period, DD/MM/YYYY. */
  periode_du: string;
  periode_au: string;
  /** The day of the payout, DD/MM/YYYY. */
  date: string;
  montant: number;
  mode: ModeEncaissement;
  reference?: string;
  note?: string;
  /**
   * The person confirmed paying more than the balance: the difference is an advance to the owner,
   * and the next statement carries it over as a negative balance.
   */
  avance?: boolean;
}

export interface ReversementEnregistre {
  operation: OperationProprietaire;
  /** The cash book records written with it: the fee's (when a fee was left to book), then the payout's. */
  caisse: Record<string, unknown>[];
  /** What could be paid before this payout. */
  disponible: number;
}

/** The message of a payout above the balance, which the screen turns into its confirmation. */
export function messageDepassement(montant: number, disponible: number): string {
  return `Le reversement (${formaterMontant(montant)}) dépasse le solde à reverser (${formaterMontant(disponible)}) : confirmez pour l'enregistrer comme une avance au propriétaire.`;
}

/** Thrown when a payout passes the balance without the confirmation; carries the figures. */
export class ReversementSuperieurAuSolde extends OperationRefusee {
  readonly disponible: number;

  constructor(montant: number, disponible: number) {
    super([messageDepassement(montant, disponible)]);
    this.name = 'ReversementSuperieurAuSolde';
    this.disponible = disponible;
  }
}

/** The write of an owner's operation, with the words its journal entry keeps (amount, period, reason). */
function ecritureOperation(operation: Partial<OperationProprietaire> & Pick<OperationProprietaire, 'id'>, detailsJournal: string): Ecriture {
  return { table: MAGASIN_OPERATIONS_PROPRIETAIRES, enregistrement: { ...operation }, detailsJournal };
}

function fauteMode(mode: unknown): string[] {
  return MODES_ENCAISSEMENT.includes(mode as ModeEncaissement) ? [] : [`Le mode de paiement « ${String(mode)} » n'est pas dans la liste (${MODES_ENCAISSEMENT.join(', ')}).`];
}

function fautesDeLaDemande(d: DemandeReversement): string[] {
  const fautes: string[] = [];
  if (d.proprietaire.trim() === '') fautes.push('Le propriétaire est obligatoire.');
  const faute = fauteMontantOperation(d.montant);
  if (faute) fautes.push(faute);
  fautes.push(...fauteMode(d.mode));
  const du = jourDe(d.periode_du);
  const au = jourDe(d.periode_au);
  if (du === null || au === null) fautes.push('La période reversée doit avoir deux dates valides (format JJ/MM/AAAA).');
  else if (au < du) fautes.push('La fin de la période reversée ne peut pas précéder son début.');
  if (jourDe(d.date) === null) fautes.push("La date du reversement n'est pas une date valide (format JJ/MM/AAAA).");
  return fautes;
}

/**
 * Records a payout to an owner: the operation "Reversement au propriétaire" and, in the same
 * transaction, the cash book records "Commission / Honoraires agence" (the fee on the rent collected
 * to the period's end not booked by an earlier payout; none when nothing is left to book) and
 * "Reversement loyer propriétaire" (the amount paid), both "Validée", each with its journal entry.
 * Rejects with `OperationRefusee` on a wrong value, and with `ReversementSuperieurAuSolde` when the
 * amount passes what may be paid and `avance` is not set; nothing is written then.
 */
export async function enregistrerReversement(
  demande: DemandeReversement,
  utilisateur: string,
  options: Pick<OptionsEnregistrement, 'formation'> = {},
): Promise<ReversementEnregistre> {
  const fautes = fautesDeLaDemande(demande);
  if (fautes.length > 0) throw new OperationRefusee(fautes);
  const d = await donneesGerance(options.formation === true);
  const { disponible, honoraires_a_comptabiliser: honoraires } = disponiblePourReversement(demande.proprietaire, d.baux, d.index, d.operations, jourDe(demande.periode_au)!);
  if (demande.montant > disponible && demande.avance !== true) throw new ReversementSuperieurAuSolde(demande.montant, disponible);

  const id = nouvelUuid();
  const nom = d.nomDuClient(demande.proprietaire);
  const periode = `période du ${demande.periode_du} au ${demande.periode_au}`;
  const numeros = valeursAutoHors(MODULE5, d.caisse);
  const regleNumero = MODULE5.champs.find((c) => c.cle === 'numero_piece')!.auto!;
  const maintenant = new Date();
  const ligneCaisse = (type: string, libelle: string, montant: number): Record<string, unknown> => ({
    id: nouvelUuid(),
    numero_piece: numeros.valeur(regleNumero, maintenant),
    date_operation: demande.date,
    type_operation: type,
    libelle_operation: `${libelle} — ${nom} — ${periode}`,
    montant,
    mode_paiement: demande.mode,
    reference_dossier: id,
    statut: STATUT_CAISSE_VALIDEE,
    observations: demande.reference ? `Réf. ${demande.reference}` : '',
  });
  const caisseHonoraires = honoraires > 0 ? ligneCaisse(TYPE_CAISSE_HONORAIRES, 'Honoraires de gestion', honoraires) : null;
  const caisseReversement = ligneCaisse(TYPE_CAISSE_REVERSEMENT, 'Reversement des loyers', demande.montant);
  const operation: OperationProprietaire = {
    id,
    proprietaire: demande.proprietaire,
    date: demande.date,
    sorte: SORTE_REVERSEMENT,
    montant: demande.montant,
    mode: demande.mode,
    reference: demande.reference ?? '',
    note: demande.note ?? '',
    etat: ETAT_OPERATION_ENREGISTREE,
    periode_du: demande.periode_du,
    periode_au: demande.periode_au,
    honoraires,
    ...(caisseHonoraires ? { caisse_honoraires: caisseHonoraires['id'] as string } : {}),
    caisse_reversement: caisseReversement['id'] as string,
  };
  const avance = demande.montant > disponible ? `; avance=${demande.montant - disponible}` : '';
  const ecritures: Ecriture[] = [
    ecritureOperation(operation, `reversement; montant=${demande.montant}; honoraires=${honoraires}; ${periode}${avance}`),
    ...[caisseHonoraires, caisseReversement].flatMap((c) => (c ? [{ table: TABLE_CAISSE, enregistrement: c, detailsJournal: `reversement ${id}; montant=${String(c['montant'])}` }] : [])),
  ];
  const [ecrite, ...caisse] = await enregistrerPlusieurs(ecritures, utilisateur, { ...options, exemple: false });
  return { operation: ecrite as unknown as OperationProprietaire, caisse: caisse as Record<string, unknown>[], disponible };
}

/**
 * Cancels a payout and its cash book records in one transaction, each with its journal entry
 * naming the reason: the payout becomes "Annulée" and its records take the status "Annulée", so
 * that they leave the cash book's totals and the owner's next statement owes the amount again.
 * Nothing is deleted.
 */
export async function annulerReversement(
  id: string,
  motif: string,
  utilisateur: string,
  options: Pick<OptionsEnregistrement, 'formation'> = {},
): Promise<OperationProprietaire> {
  const raison = motif.trim();
  if (raison === '') throw new OperationRefusee(["Le motif d'annulation est obligatoire."]);
  const d = await donneesGerance(options.formation === true);
  const reversement = d.operations.find((o) => o.id === id && o.sorte === SORTE_REVERSEMENT);
  if (!reversement) throw new OperationRefusee(["Ce reversement n'existe pas."]);
  if (reversement.etat === ETAT_OPERATION_ANNULEE) throw new OperationRefusee(['Ce reversement est déjà annulé.']);
  const details = `annulation reversement; motif=${raison}`;
  // Only the records still held: a partial write would otherwise make a record of a status alone.
  const lignes = [reversement.caisse_honoraires, reversement.caisse_reversement].filter((c): c is string => Boolean(c) && d.caisse.some((e) => e.id === c));
  const ecritures: Ecriture[] = [
    ecritureOperation({ id, etat: ETAT_OPERATION_ANNULEE, motif_annulation: raison }, `${details}; montant=${reversement.montant}`),
    ...lignes.map((c) => ({ table: TABLE_CAISSE, enregistrement: { id: c, statut: STATUT_ANNULE }, detailsJournal: `${details}; reversement ${id}` })),
  ];
  const [ecrite] = await enregistrerPlusieurs(ecritures, utilisateur, options);
  return ecrite as unknown as OperationProprietaire;
}

/** How the return is made. */
export interface ModaliteRestitution {
  /** DD/MM/YYYY. */
  date: string;
  mode: ModeEncaissement;
  reference?: string;
  note?: string;
}

/**
 * Records a deposit statement: the return to the tenant and each deduction (the unpaid rent
 * deducted among them) as owners' operations, all in one transaction with their journal entries.
 * The deposit is read again first: a statement whose return and deductions pass what is held now
 * (another return recorded since, a payment cancelled) is refused whole (`OperationRefusee`).
 */
export async function enregistrerRestitution(
  decompte: DecompteRestitution,
  modalite: ModaliteRestitution,
  utilisateur: string,
  options: Pick<OptionsEnregistrement, 'formation'> = {},
): Promise<OperationProprietaire[]> {
  if (decompte.fautes.length > 0) throw new OperationRefusee(decompte.fautes);
  const d = await donneesGerance(options.formation === true);
  const bail = d.baux.find((b) => b.id === decompte.bail);
  if (!bail) throw new OperationRefusee([`Le bail « ${decompte.bail} » n'existe pas.`]);
  const fautes = [...(jourDe(modalite.date) === null ? ["La date de l'opération n'est pas une date valide (format JJ/MM/AAAA)."] : []), ...fauteMode(modalite.mode)];
  if (fautes.length > 0) throw new OperationRefusee(fautes);
  const detenu = cautionsDuBail(bail, d.index.get(bail.id), d.operations, Number.MAX_SAFE_INTEGER).detenu;
  const deductions = [...decompte.retenues, ...(decompte.impayes_deduits > 0 ? [{ motif: MOTIF_IMPAYES, montant: decompte.impayes_deduits }] : [])];
  const total = decompte.a_restituer + deductions.reduce((s, r) => s + r.montant, 0);
  if (total > detenu) {
    throw new OperationRefusee([`La restitution et les retenues (${formaterMontant(total)}) dépassent le dépôt détenu (${formaterMontant(detenu)}).`]);
  }
  const operation = (sorte: SorteOperation, montant: number, motif?: string): OperationProprietaire => ({
    id: nouvelUuid(),
    proprietaire: bail.proprietaire,
    bien: bail.bien,
    bail: bail.id,
    date: modalite.date,
    sorte,
    montant,
    mode: modalite.mode,
    reference: modalite.reference ?? '',
    note: modalite.note ?? '',
    ...(motif ? { motif } : {}),
    etat: ETAT_OPERATION_ENREGISTREE,
  });
  const operations = [
    ...(decompte.a_restituer > 0 ? [operation(SORTE_RESTITUTION, decompte.a_restituer)] : []),
    ...deductions.map((r) => operation(SORTE_RETENUE, r.montant, r.motif)),
  ];
  const ecritures = operations.map((o) =>
    ecritureOperation(o, `${o.sorte === SORTE_RESTITUTION ? 'restitution caution' : 'retenue caution'}; bail=${bail.id}; montant=${o.montant}${o.motif ? `; motif=${o.motif}` : ''}`),
  );
  return (await enregistrerPlusieurs(ecritures, utilisateur, options)) as unknown as OperationProprietaire[];
}

/** An expense the agency paid for an owner (a repair, a tax), against one of their properties or none. */
export interface DemandeDepense {
  proprietaire: string;
  bien?: string;
  /** DD/MM/YYYY. */
  date: string;
  montant: number;
  mode: ModeEncaissement;
  reference?: string;
  note?: string;
}

/**
 * Records an expense paid for an owner, with its journal entry: the owner's next statement deducts
 * it. Refuses (`OperationRefusee`, nothing written) what the checks of an operation refuse.
 */
export async function enregistrerDepense(demande: DemandeDepense, utilisateur: string, options: Pick<OptionsEnregistrement, 'formation'> = {}): Promise<OperationProprietaire> {
  const operation: OperationProprietaire = {
    id: nouvelUuid(),
    proprietaire: demande.proprietaire,
    ...(demande.bien ? { bien: demande.bien } : {}),
    date: demande.date,
    sorte: SORTE_DEPENSE,
    montant: demande.montant,
    mode: demande.mode,
    reference: demande.reference ?? '',
    note: demande.note ?? '',
    etat: ETAT_OPERATION_ENREGISTREE,
  };
  const fautes = validerOperation(operation as unknown as Record<string, unknown>);
  if (fautes.length > 0) throw new OperationRefusee(fautes);
  const [ecrite] = await enregistrerPlusieurs([ecritureOperation(operation, `depense; montant=${demande.montant}`)], utilisateur, options);
  return ecrite as unknown as OperationProprietaire;
}

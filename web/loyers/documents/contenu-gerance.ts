// What the owner's documents say: the management statement (relevé de gérance) of an owner over a
// period, and the statement of a tenant's deposit at their exit. Like the tenants' documents, every
// figure and text is frozen in the content when it is made, so that printing it again after a new
// payment or a rename gives the same sheet; the register adds the number and the day of issue.
import { formaterMontant } from '../../core/montants';
import { montantEnLettres } from '../../core/montant-en-lettres';
import { MAGASIN_BIENS, MAGASIN_CLIENTS } from '../../core/magasins';
import { libelleReference, type FichesParId } from '../../core/references';
import type { Bail, Encaissement } from '../bail-encaissement';
import type { DecompteRestitution } from '../depots';
import { releveDeGerance, serieDuProprietaire, type Periode, type ReleveGerance } from '../gerance';
import type { IndexEncaissements } from '../imputation';
import { moisDuJour } from '../jours';
import type { OperationProprietaire } from '../operations-proprietaires';
import { baseDocumentLoyer, organismeDocument, telephoneClient, type StructureLoyers } from './contenu';
import type { ContenuDocument, DemandeEmission, LigneOperationDocument } from './document-emis';

/** What an owner's statement is built from: every lease, payment and owner's operation of the mode. */
export interface SourceReleve {
  proprietaire: string;
  baux: readonly Bail[];
  index: IndexEncaissements;
  operations: readonly OperationProprietaire[];
  periode: Periode;
  clients: FichesParId;
  biens: FichesParId;
  structure: StructureLoyers;
}

function ligneOperation(o: OperationProprietaire, libelle: string): LigneOperationDocument {
  return { date: o.date, libelle, montant: o.montant };
}

function libelleDepense(o: OperationProprietaire): string {
  const texte = [o.note?.trim(), o.reference?.trim() ? `réf. ${o.reference.trim()}` : ''].filter(Boolean).join(' — ');
  return texte || o.sorte;
}

function libelleReversement(o: OperationProprietaire): string {
  return o.reference?.trim() ? `${o.mode} — réf. ${o.reference.trim()}` : o.mode;
}

/** The statement's frozen account, from the statement the rules compute. */
export function contenuDuReleve(releve: ReleveGerance, source: SourceReleve): NonNullable<ContenuDocument['releve']> {
  const nom = (table: string, id: string) => libelleReference(table, id, table === MAGASIN_CLIENTS ? source.clients : source.biens);
  const serie = serieDuProprietaire(source.proprietaire, source.baux, source.index, moisDuJour(source.periode.au));
  return {
    report: releve.report,
    biens: releve.biens.map((b) => ({
      libelle: nom(MAGASIN_BIENS, b.bien),
      depenses: b.depenses,
      baux: b.baux.map((l) => ({ locataire: nom(MAGASIN_CLIENTS, l.bail.locataire), appele: l.appele, encaisse: l.encaisse, taux: l.taux, honoraires: l.honoraires })),
    })),
    appele: releve.appele,
    encaisse: releve.encaisse,
    honoraires: releve.honoraires,
    depenses: releve.depenses.map((o) => ligneOperation(o, libelleDepense(o))),
    reversements: releve.reversements.map((o) => ligneOperation(o, libelleReversement(o))),
    total_depenses: releve.total_depenses,
    total_reversements: releve.total_reversements,
    solde: releve.solde,
    cautions: { ...releve.cautions },
    serie: serie.map((m) => ({ libelle: m.libelle, du: m.du, encaisse: m.encaisse })),
    ...(releve.message ? { message: releve.message } : {}),
  };
}

/**
 * The management statement of an owner over a period, ready for the register: the balance
 * carried over, per property and lease the rent collected and the fee, expenses and payouts, the
 * balance to pay, the deposits held apart and the 12 months ending with the period's for its chart.
 */
export function contenuReleveGerance(source: SourceReleve): DemandeEmission {
  const releve = releveDeGerance(source.proprietaire, source.baux, source.index, source.operations, source.periode);
  const compte = contenuDuReleve(releve, source);
  const nom = libelleReference(MAGASIN_CLIENTS, source.proprietaire, source.clients);
  const devise = source.structure.devise || 'FCFA';
  const m = (n: number) => formaterMontant(n, devise);
  const paragraphe =
    releve.solde >= 0
      ? `Au ${releve.au}, le solde à vous reverser s'élève à ${m(releve.solde)} (${montantEnLettres(releve.solde)}).`
      : `Au ${releve.au}, l'agence vous a avancé ${m(-releve.solde)} : cette avance sera déduite des prochains loyers encaissés.`;
  return {
    sorte: 'releve_gerance',
    proprietaire: source.proprietaire,
    encaissements: [],
    contenu: {
      sorte: 'releve_gerance',
      organisme: organismeDocument(source.structure),
      locataire: { nom: '', telephone: '' },
      proprietaire: { nom, telephone: telephoneClient(source, source.proprietaire) },
      bien: { libelle: '' },
      type_bail: '',
      periode: { debut: releve.du, fin: releve.au, date_echeance: '' },
      loyer: 0,
      charges: 0,
      solde_anterieur: releve.report,
      total: releve.solde,
      montant: releve.solde,
      reste: 0,
      paiements: [],
      paragraphes: releve.message
        ? [releve.message]
        : [
            `Madame, Monsieur, voici le relevé des loyers et charges encaissés pour votre compte du ${releve.du} au ${releve.au}, des honoraires de gestion, des dépenses payées pour vous et des reversements effectués.`,
            paragraphe,
          ],
      mentions: [
        'Les honoraires de gestion sont calculés sur les loyers et charges effectivement encaissés, au taux de chaque bail.',
        'Les dépôts de garantie appartiennent aux locataires : ils sont détenus par l’agence et n’entrent pas dans le solde à reverser.',
      ],
      releve: compte,
    },
  };
}

/** The source of a deposit statement: the lease, the clients and properties for their names, the settings. */
export interface SourceDecompte {
  bail: Bail;
  clients: FichesParId;
  biens: FichesParId;
  structure: StructureLoyers;
}

/**
 * The "Décompte de restitution du dépôt de garantie" of a lease, ready for the register, or the
 * French reasons it cannot be made (the statement's faults).
 */
export function contenuDecompteCaution(d: DecompteRestitution, source: SourceDecompte): { ok: true; demande: DemandeEmission } | { ok: false; message: string } {
  if (d.fautes.length > 0) return { ok: false, message: d.fautes.join(' ') };
  const c = baseDocumentLoyer(source, 'decompte_caution');
  const devise = source.structure.devise || 'FCFA';
  const m = (n: number) => formaterMontant(n, devise);
  const lettres = montantEnLettres(d.a_restituer);
  const encaissements: Encaissement[] = [];
  return {
    ok: true,
    demande: {
      sorte: 'decompte_caution',
      bail: source.bail,
      encaissements,
      contenu: {
        ...c,
        periode: { debut: d.date_sortie, fin: d.date_limite, date_echeance: d.date_limite },
        solde_anterieur: d.caution,
        total: d.total_deductions,
        montant: d.a_restituer,
        reste: d.a_restituer,
        montant_lettres: lettres,
        paragraphes: [
          `Le dépôt de garantie détenu pour ${c.locataire.nom}, au titre du bail du bien « ${c.bien.libelle} », s'élève à ${m(d.caution)} à la sortie du locataire le ${d.date_sortie}.`,
          d.a_restituer > 0
            ? `Déduction faite des retenues justifiées ci-dessous, la somme de ${lettres} (${m(d.a_restituer)}) est à restituer au locataire au plus tard le ${d.date_limite}.`
            : `Les retenues justifiées ci-dessous absorbent le dépôt : aucune somme n'est à restituer.`,
        ],
        mentions: ['Chaque retenue est justifiée par son motif ; les pièces correspondantes sont tenues à la disposition du locataire.'],
        decompte: {
          date_sortie: d.date_sortie,
          caution: d.caution,
          retenues: d.retenues.map((r) => ({ ...r })),
          impayes: d.impayes,
          impayes_deduits: d.impayes_deduits,
          total_deductions: d.total_deductions,
          a_restituer: d.a_restituer,
          date_limite: d.date_limite,
        },
      },
    },
  };
}

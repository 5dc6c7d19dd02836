// What the read-only rent views show, computed apart from their layout: the payments' index shared
// by every view of the same data, the month picker's steps and texts, the owners a filter offers,
// and the arrears grouped by owner, each owner's tenants biggest first.
import type { Enregistrement } from '../../core/definition';
import { libelleReference, type OptionReference } from '../../core/references';
import { impayesVides, type Bail, type EtatEcheance, type Impayes } from '../bail-encaissement';
import { impayesDuBail, type LigneEcheancier } from '../echeancier';
import { ajouterImpayes, indexerEncaissements, type IndexEncaissements } from '../imputation';
import type { Mois } from '../jours';
import { TABLE_CLIENTS, type DonneesLoyers } from './donnees';

// The index of 48 000 payments costs tens of milliseconds: it is built once per list of payments
// read (a new read after a write is a new list), whichever tab asks first.
const index = new WeakMap<readonly unknown[], IndexEncaissements>();

/** The payments by lease of the data, built once per list read; callers must not change it. */
export function indexDesDonnees(donnees: Pick<DonneesLoyers, 'encaissements'>): IndexEncaissements {
  let i = index.get(donnees.encaissements);
  if (!i) {
    i = indexerEncaissements(donnees.encaissements);
    index.set(donnees.encaissements, i);
  }
  return i;
}

const NOMS_MOIS = ['Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin', 'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre'] as const;

/** "Décembre 2026". */
export function libelleMois({ annee, mois }: Mois): string {
  return `${NOMS_MOIS[mois - 1] ?? ''} ${annee}`;
}

/** The month `decalage` months after (before when negative). */
export function moisDecale({ annee, mois }: Mois, decalage: number): Mois {
  const rang = annee * 12 + (mois - 1) + decalage;
  return { annee: Math.floor(rang / 12), mois: (rang % 12 + 12) % 12 + 1 };
}

/** The value of a month input: "2026-12". */
export function valeurMois({ annee, mois }: Mois): string {
  return `${String(annee).padStart(4, '0')}-${String(mois).padStart(2, '0')}`;
}

/** The month of a month input's value, or null when it holds none (cleared, or typed half). */
export function moisDeValeur(valeur: string): Mois | null {
  const m = /^(\d{4})-(\d{2})$/.exec(valeur.trim());
  if (!m) return null;
  const annee = Number(m[1]);
  const mois = Number(m[2]);
  return mois >= 1 && mois <= 12 && annee >= 1900 && annee <= 2100 ? { annee, mois } : null;
}

const collation = new Intl.Collator('fr', { sensitivity: 'base', numeric: true });

/** The owners of the leases, by their label in French order; a deleted owner shows "(supprimé)". */
export function proprietairesDesBaux(baux: readonly Bail[], clients: ReadonlyMap<string, Enregistrement>): OptionReference[] {
  const ids = [...new Set(baux.map((b) => b.proprietaire))];
  return ids
    .map((id) => ({ id, libelle: libelleReference(TABLE_CLIENTS, id, clients) }))
    .sort((a, b) => collation.compare(a.libelle, b.libelle) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}

/** A tenant's arrears on the leases of one owner. */
export interface ImpayesLocataire {
  locataire: string;
  impayes: Impayes;
  baux: string[];
}

/** An owner's arrears (the sum over their tenants) and those tenants, biggest first. */
export interface ImpayesProprietaire {
  proprietaire: string;
  impayes: Impayes;
  locataires: ImpayesLocataire[];
}

export interface ImpayesGroupes {
  /** The sum over the groups kept. */
  total: Impayes;
  groupes: ImpayesProprietaire[];
}

const parTotal = <T extends { impayes: Impayes }>(cle: (x: T) => string) => (a: T, b: T) => {
  const ca = cle(a);
  const cb = cle(b);
  return b.impayes.total - a.impayes.total || (ca < cb ? -1 : ca > cb ? 1 : 0);
};

/**
 * Arrears on a day grouped by owner, then by tenant, biggest first at both levels (then by id, so
 * that equal figures keep one order); leases without arrears left out. A tenant renting from two
 * owners shows under each with the part owed to them. `proprietaire` keeps one owner only.
 */
export function impayesParProprietaire(
  baux: readonly Bail[],
  index: IndexEncaissements,
  aLaDate: number,
  proprietaire?: string,
): ImpayesGroupes {
  const groupes = new Map<string, { impayes: Impayes; locataires: Map<string, ImpayesLocataire> }>();
  const total = impayesVides();
  for (const bail of baux) {
    if (proprietaire && bail.proprietaire !== proprietaire) continue;
    const impayes = impayesDuBail(bail, index.get(bail.id), aLaDate);
    if (impayes.total <= 0) continue;
    let groupe = groupes.get(bail.proprietaire);
    if (!groupe) groupes.set(bail.proprietaire, (groupe = { impayes: impayesVides(), locataires: new Map() }));
    let locataire = groupe.locataires.get(bail.locataire);
    if (!locataire) groupe.locataires.set(bail.locataire, (locataire = { locataire: bail.locataire, impayes: impayesVides(), baux: [] }));
    ajouterImpayes(locataire.impayes, impayes);
    locataire.baux.push(bail.id);
    ajouterImpayes(groupe.impayes, impayes);
    ajouterImpayes(total, impayes);
  }
  const liste: ImpayesProprietaire[] = [...groupes].map(([id, g]) => ({
    proprietaire: id,
    impayes: g.impayes,
    locataires: [...g.locataires.values()].sort(parTotal((l) => l.locataire)),
  }));
  return { total, groupes: liste.sort(parTotal((g) => g.proprietaire)) };
}

/** One line of the Impayés list drawn in order: an owner's heading, or one of their tenants. */
export type LigneImpayes = { type: 'proprietaire'; groupe: ImpayesProprietaire } | { type: 'locataire'; proprietaire: string; ligne: ImpayesLocataire };

/** The groups as the lines drawn one after the other, so that a long list is drawn a slice at a time. */
export function lignesImpayes(groupes: readonly ImpayesProprietaire[]): LigneImpayes[] {
  const lignes: LigneImpayes[] = [];
  for (const groupe of groupes) {
    lignes.push({ type: 'proprietaire', groupe });
    for (const ligne of groupe.locataires) lignes.push({ type: 'locataire', proprietaire: groupe.proprietaire, ligne });
  }
  return lignes;
}

/** The rows by due date, then by tenant in French order (then lease id): the order the month is worked in. */
export function trierLignes(lignes: readonly LigneEcheancier[], libelleLocataire: (id: string) => string): LigneEcheancier[] {
  const cles = new Map(lignes.map((l) => [l, { jour: l.echeances[0]?.jour ?? 0, nom: libelleLocataire(l.bail.locataire) }]));
  return [...lignes].sort((a, b) => {
    const ca = cles.get(a)!;
    const cb = cles.get(b)!;
    return ca.jour - cb.jour || collation.compare(ca.nom, cb.nom) || (a.bail.id < b.bail.id ? -1 : a.bail.id > b.bail.id ? 1 : 0);
  });
}

/** The class of a due state's badge (its colour comes from the theme). */
export function classeEtat(etat: EtatEcheance): string {
  return `korvel-loyers-etat korvel-loyers-etat-${CLASSES_ETAT[etat]}`;
}

const CLASSES_ETAT: Readonly<Record<EtatEcheance, string>> = {
  'À venir': 'avenir',
  Payé: 'paye',
  Partiel: 'partiel',
  Impayé: 'impaye',
  'En retard': 'retard',
};

/** "87 %": the collection rate rounded to a whole percent; a dash when nothing falls due. */
export function texteTaux(taux: number | null): string {
  return taux === null ? '—' : `${Math.round(taux * 100)}\u00a0%`;
}

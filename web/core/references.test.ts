import { describe, expect, it } from 'vitest';
import { filtrerOptions, indexerFiches, LIBELLE_SUPPRIME, libelleFiche, libelleReference, optionsReference, type OptionReference } from './references';

const client = { id: 'c1', code_contact: 'CLI-2026-0001', nom_complet: 'Mme Prisca Moukoko', telephone: '+242 06 612 34 56' };
const bien = { id: 'b1', code_bien: 'POR-2026-0001', designation: 'Appartement F3 — Centre-Ville', categorie_bien: 'Appartement' };
const dossier = { id: 'd1', numero_dossier: 'IMM-LOC-001', bien_concerne: 'Villa Bacongo', nom_client: 'M. Nkounkou' };
const bail = { id: 'l1', locataire: 'c1', proprietaire: 'c2', bien: 'b1', type_bail: 'Habitation', date_debut: '01/12/2026', etat: 'Actif' };
const fiches = new Map<string, ReturnType<typeof indexerFiches>>([
  ['clients_immo', indexerFiches([client])],
  ['portefeuille_biens', indexerFiches([bien])],
]);
const fichesDe = (table: string) => fiches.get(table);

describe('libellé des fiches', () => {
  it.each([
    ['clients_immo', client, 'Mme Prisca Moukoko'],
    ['portefeuille_biens', bien, 'Appartement F3 — Centre-Ville'],
    ['transactions_immo', dossier, 'IMM-LOC-001 — Villa Bacongo'],
    ['baux', bail, 'Bail Habitation du 01/12/2026'],
    ['baux', { id: 'l2' }, 'l2'],
    ['encaissements', { id: 'e1', date_paiement: '05/01/2027', montant: 250000 }, '05/01/2027 — 250\u202f000 FCFA'],
    ['operations_proprietaires', { id: 'o1', sorte: 'Reversement au propriétaire', date: '31/12/2026', montant: 475000 }, 'Reversement au propriétaire — 31/12/2026 — 475\u202f000 FCFA'],
    // Naming fields empty: the first non-empty list column, then the id.
    ['clients_immo', { id: 'c9', nom_complet: '  ', code_contact: 'CLI-9' }, 'CLI-9'],
    ['clients_immo', { id: 'c9', nom_complet: { objet: true }, code_contact: null }, 'c9'],
    ['clients_immo', { id: 'c9', nom_complet: 42 }, '42'],
    ['caisse_immo', { id: 'k1', numero_piece: 'CAI-1', libelle_operation: 'Loyer' }, 'CAI-1'],
    ['inconnue', { id: 'x1', nom: 'quelque chose' }, 'x1'],
    ['clients_immo', {}, ''],
  ])('%s %j → %s', (table, fiche, attendu) => {
    expect(libelleFiche(table, fiche).replace(/\u00a0/g, '\u202f')).toBe(attendu.replace(/\u00a0/g, '\u202f'));
  });

  it('nomme un bail par son locataire et son bien quand leurs fiches sont là', () => {
    expect(libelleFiche('baux', bail, fichesDe)).toBe('Mme Prisca Moukoko — Appartement F3 — Centre-Ville');
    expect(libelleFiche('baux', { ...bail, bien: 'disparu' }, fichesDe)).toBe(`Mme Prisca Moukoko — ${LIBELLE_SUPPRIME}`);
  });

  it('ne lève jamais sur des valeurs étranges', () => {
    for (const valeur of [null, undefined, 3, 'texte', [], { id: Symbol('x') }] as unknown[]) {
      expect(() => libelleFiche('clients_immo', valeur as Record<string, unknown>)).not.toThrow();
      expect(() => optionsReference('clients_immo', [valeur as Record<string, unknown>])).not.toThrow();
    }
  });
});

describe('libellé des références', () => {
  const index = indexerFiches([client]);
  it.each([
    ['c1', index, 'Mme Prisca Moukoko'],
    ['absent', index, LIBELLE_SUPPRIME],
    ['c1', undefined, LIBELLE_SUPPRIME],
    ['', index, ''],
    [null, index, ''],
    [undefined, index, ''],
  ])('%j → %s', (id, fichesParId, attendu) => {
    expect(libelleReference('clients_immo', id, fichesParId)).toBe(attendu);
  });
});

describe('options et recherche', () => {
  const clients = [
    { id: 'c3', nom_complet: 'Élodie Ngoma', code_contact: 'CLI-3' },
    { id: 'c1', nom_complet: 'zoé Bantsimba', code_contact: 'CLI-1', telephone: '06 555' },
    { id: 'c2', nom_complet: 'Alain Mabiala', code_contact: 'CLI-2' },
    { id: '', nom_complet: 'Sans identifiant' },
  ];
  const options = optionsReference('clients_immo', clients);

  it('trie par libellé dans l’ordre français et écarte les fiches sans identifiant', () => {
    expect(options.map((o) => o.libelle)).toEqual(['Alain Mabiala', 'Élodie Ngoma', 'zoé Bantsimba']);
    expect(options[2]).toEqual({ id: 'c1', libelle: 'zoé Bantsimba', detail: 'CLI-1 · 06 555' });
  });

  it.each([
    ['', ['c2', 'c3', 'c1']],
    ['elodie', ['c3']],
    ['ÉLODIE', ['c3']],
    ['ZOE bant', ['c1']],
    ['cli-2', ['c2']],
    ['06 555', ['c1']],
    ['  ', ['c2', 'c3', 'c1']],
    ['personne', []],
  ])('« %s » → %j', (recherche, ids) => {
    expect(filtrerOptions(options, recherche).map((o: OptionReference) => o.id)).toEqual(ids);
  });
});

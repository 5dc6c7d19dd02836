// The register's filters and search, the document already issued for a due or a payment, and the
// verification input read from the QR code's text, on a small register.
import { describe, expect, it } from 'vitest';
import type { DocumentEmis } from '../documents/document-emis';
import { indexerRegistre } from '../documents/registre';
import { documentExistant, documentsRecentsDabord, FILTRES_VIDES, filtrerDocuments, lireSaisieVerification, moisDesDocuments, type FiltresRegistre } from './documents-loyers';

function doc(numero: string, champs: Partial<DocumentEmis> & { nom?: string } = {}): DocumentEmis {
  const { nom = 'Awa Mabiala', ...reste } = champs;
  const sorte = numero.startsWith('Q-') ? 'quittance' : numero.startsWith('RL-') ? 'relance' : 'recu';
  return {
    id: numero, numero, sorte, rang: Number(numero.slice(-4)), bail: 'B1', proprietaire: 'P1', periode: '01/12/2026', etat: 'Émis', encaissements: [], montant: 1,
    emis_le: `2026-12-${numero.slice(-2)}T10:00:00.000Z`, contenu: { locataire: { nom, telephone: '' } }, ...reste,
  } as unknown as DocumentEmis;
}

const REGISTRE = [
  doc('R-AS-2026-0001', { encaissements: ['E1'] }),
  doc('Q-AS-2026-0002', { periode: '01/11/2026', nom: 'Éric Ngoma', bail: 'B2', proprietaire: 'P2' }),
  doc('R-AS-2026-0003', { encaissements: ['E2'], etat: 'Annulé' }),
  doc('RL-AS-2026-0004', { etat: 'À annuler' }),
];
const recents = documentsRecentsDabord(REGISTRE);
const index = indexerRegistre(REGISTRE, 'AS');

describe('registre à l’écran', () => {
  it.each<[string, Partial<FiltresRegistre>, string[]]>([
    ['tout, le plus récent en tête', {}, ['RL-AS-2026-0004', 'R-AS-2026-0003', 'Q-AS-2026-0002', 'R-AS-2026-0001']],
    ['par type', { sorte: 'recu' }, ['R-AS-2026-0003', 'R-AS-2026-0001']],
    ['par mois de période', { mois: '11/2026' }, ['Q-AS-2026-0002']],
    ['par bail', { bail: 'B2' }, ['Q-AS-2026-0002']],
    ['par propriétaire', { proprietaire: 'P1', etat: 'Émis' }, ['R-AS-2026-0001']],
    ['début de numéro', { recherche: 'r-as' }, ['R-AS-2026-0003', 'R-AS-2026-0001']],
    ['nom du locataire sans accents', { recherche: 'eric' }, ['Q-AS-2026-0002']],
    ['rien', { recherche: 'zzz' }, []],
  ])('%s', (_nom, filtres, attendus) => {
    expect(filtrerDocuments(recents, index, { ...FILTRES_VIDES, ...filtres }).map((d) => d.numero)).toEqual(attendus);
  });

  it('mois des périodes, document déjà émis (hors annulés), saisie du QR code', () => {
    expect(moisDesDocuments(REGISTRE)).toEqual(['12/2026', '11/2026']);
    expect(documentExistant(REGISTRE, { sorte: 'recu', bail: 'B1', encaissement: 'E1' })?.numero).toBe('R-AS-2026-0001');
    expect(documentExistant(REGISTRE, { sorte: 'recu', bail: 'B1', encaissement: 'E2' })).toBeUndefined();
    expect(documentExistant(REGISTRE, { sorte: 'quittance', bail: 'B2', periode: '01/11/2026' })?.numero).toBe('Q-AS-2026-0002');
    expect(lireSaisieVerification(' korvel Q-AS-2026-0002 ABCD123456 ', '')).toEqual({ numero: 'Q-AS-2026-0002', code: 'ABCD123456' });
    expect(lireSaisieVerification('Q-AS-2026-0002', 'abcd')).toEqual({ numero: 'Q-AS-2026-0002', code: 'abcd' });
  });
});

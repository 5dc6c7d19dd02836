// The forms' text turned into records, messages put beside their field, and a lease pre-filled
// from a rental file of the examples.
import { describe, expect, it } from 'vitest';
import { MODULE1 } from '../../core/catalogue/module1';
import { MODULE3 } from '../../core/catalogue/module3';
import { MODULE4 } from '../../core/catalogue/module4';
import type { Enregistrement } from '../../core/definition';
import { validerBail } from '../validation';
import { bailDesSaisies, entierSaisi, erreursDuBail, saisiesDuDossier, saisiesNouveauBail } from './saisies';

const fiches = (exemples: readonly Record<string, unknown>[], prefixe: string) => exemples.map((e, i) => ({ ...e, id: `${prefixe}${i + 1}` }) as unknown as Enregistrement);

describe('saisies des formulaires des loyers', () => {
  it('lit les montants entiers et refuse le reste', () => {
    const cas: [string, number][] = [
      ['250 000', 250000],
      ['250\u202f000', 250000],
      ['0', 0],
      ['12,5', Number.NaN],
      ['-3', Number.NaN],
      ['', Number.NaN],
    ];
    for (const [texte, attendu] of cas) expect(entierSaisi(texte), texte).toBe(attendu);
  });

  it('place chaque message des contrôles sous son champ', () => {
    const saisies = { ...saisiesNouveauBail(10, '01/12/2026'), jour_echeance: '32', loyer: '1,5', date_fin: '01/01/2026', revisions: [{ date_effet: '01/01/2020', loyer: '300000' }] };
    const { champs, autres } = erreursDuBail(validerBail(bailDesSaisies(saisies)));
    expect(Object.keys(champs).sort()).toEqual(['bien', 'date_fin', 'jour_echeance', 'locataire', 'loyer', 'proprietaire', 'revision-0']);
    expect(champs['revision-0']).toBe("Révision n° 1 : la date d'effet ne peut pas précéder la date de début.");
    expect(autres).toEqual([]);
  });

  it('préremplit un bail depuis un dossier de location des exemples', () => {
    const [dossier] = fiches(MODULE1.exemples, 'D');
    const clients = fiches(MODULE4.exemples, 'C');
    const biens = fiches(MODULE3.exemples, 'B');
    const s = saisiesDuDossier(saisiesNouveauBail(10, '15/12/2026'), dossier!, clients, biens);
    expect(s).toMatchObject({ dossier: 'D1', locataire: 'C2', bien: 'B1', loyer: '250000', date_debut: '01/12/2026', type_bail: 'Habitation', proprietaire: '' });
    // A client named otherwise, or two alike, leave the choice to the person.
    const ailleurs = saisiesDuDossier(saisiesNouveauBail(10), { ...dossier!, nom_client: 'Inconnu', bien_concerne: 'Hangar' }, [...clients, ...clients], biens);
    expect(ailleurs).toMatchObject({ locataire: '', bien: '' });
  });
});

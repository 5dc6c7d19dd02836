import { describe, expect, it } from 'vitest';
import { EDITEUR, NON_COMMUNIQUE, texteEditeur } from './editeur';

describe('éditeur', () => {
  it.each([
    ['', NON_COMMUNIQUE],
    ['   ', NON_COMMUNIQUE],
    ['korvel.example', 'korvel.example'],
  ])('« %s » s’imprime « %s »', (valeur, attendu) => {
    expect(texteEditeur(valeur)).toBe(attendu);
  });

  it("n'a encore ni numéro d'assistance ni adresse : ils s'impriment « non communiqué »", () => {
    expect(texteEditeur(EDITEUR.telephoneAssistance)).toBe('non communiqué');
    expect(texteEditeur(EDITEUR.siteWeb)).toBe('non communiqué');
  });
});

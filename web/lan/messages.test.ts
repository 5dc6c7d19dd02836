// The phones' messages against messages-telephones.json, the examples the host's tests read too
// (host/lan/tests/test_messages.cpp): a member renamed on either side fails one of them.
import { describe, expect, it } from 'vitest';
import { DESCRIPTIONS, lireMessage, type SorteMessage } from './messages';
import exemples from './messages-telephones.json';

const valides = Object.entries(exemples.valides) as [SorteMessage, unknown[]][];

describe('messages partagés avec l’hôte', () => {
  it('chaque message décrit a ses exemples, et rien d’autre n’en a', () => {
    expect(valides.map(([sorte]) => sorte).sort()).toEqual(Object.keys(DESCRIPTIONS).sort());
  });

  it.each(valides.flatMap(([sorte, liste]) => liste.map((message, n) => [`${sorte} ${n + 1}`, sorte, message] as const)))(
    '%s se lit entier',
    (_nom, sorte, message) => {
      expect(lireMessage(sorte, message)).toEqual({ ok: true, message });
    },
  );

  it.each(exemples.invalides.map((c) => [`${c.sorte} → ${c.erreur}`, c] as const))('%s', (_nom, cas) => {
    expect(lireMessage(cas.sorte as SorteMessage, cas.message)).toEqual({ ok: false, erreur: cas.erreur });
  });
});

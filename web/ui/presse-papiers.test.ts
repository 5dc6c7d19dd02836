import { afterEach, describe, expect, it } from 'vitest';
import { copierTexte } from './presse-papiers';

const globale = globalThis as unknown as Record<string, unknown>;
const origine = { navigator: Object.getOwnPropertyDescriptor(globalThis, 'navigator'), isSecureContext: Object.getOwnPropertyDescriptor(globalThis, 'isSecureContext') };

function definir(nom: 'navigator' | 'isSecureContext', valeur: unknown) {
  Object.defineProperty(globalThis, nom, { value: valeur, configurable: true, writable: true });
}

afterEach(() => {
  for (const nom of ['navigator', 'isSecureContext'] as const) {
    if (origine[nom]) Object.defineProperty(globalThis, nom, origine[nom]!);
    else delete globale[nom];
  }
});

/** A document that records what the text-area copy did. */
function documentFactice(copie: boolean | 'leve') {
  const traces: string[] = [];
  const zone = {
    value: '', style: { cssText: '' },
    setAttribute: () => undefined, select: () => traces.push('select'), setSelectionRange: () => undefined, remove: () => traces.push('remove'),
  };
  const doc = {
    body: { appendChild: () => traces.push(`ajout:${zone.value}`) },
    activeElement: { focus: () => traces.push('focus') },
    createElement: () => zone,
    execCommand: () => {
      if (copie === 'leve') throw new Error('refus');
      traces.push('copy');
      return copie;
    },
  };
  return { doc: doc as unknown as Document, traces };
}

describe('copie dans le presse-papiers', () => {
  it("utilise l'API Clipboard dans un contexte sûr", async () => {
    const ecrits: string[] = [];
    definir('isSecureContext', true);
    definir('navigator', { clipboard: { writeText: async (t: string) => void ecrits.push(t) } });
    const { doc, traces } = documentFactice(true);
    expect(await copierTexte('lien', doc)).toBe(true);
    expect(ecrits).toEqual(['lien']);
    expect(traces).toEqual([]);
  });

  it.each([
    ['page non sûre (téléphone en http)', false, { clipboard: { writeText: async () => undefined } }, true, true],
    ['API refusée', true, { clipboard: { writeText: async () => Promise.reject(new Error('non')) } }, true, true],
    ['sans API', true, {}, false, false],
    ['commande copy qui lève', false, {}, 'leve' as const, false],
  ])('%s : zone de texte temporaire, retirée ensuite, sans erreur', async (_cas, sur, navigateur, copie, attendu) => {
    definir('isSecureContext', sur);
    definir('navigator', navigateur);
    const { doc, traces } = documentFactice(copie);
    expect(await copierTexte('message', doc)).toBe(attendu);
    expect(traces[0]).toBe('ajout:message');
    expect(traces.slice(-2)).toEqual(['remove', 'focus']);
  });
});

// @vitest-environment jsdom
// Printing through a hidden frame, and the fallbacks to the main window.
import { describe, expect, it, vi } from 'vitest';
import { structureParDefaut } from '../core/parametres';
import { imprimerDocument, MESSAGE_IMPRESSION_CADRE, MESSAGE_IMPRESSION_FENETRE } from './impression';
import type { RequeteDocument } from './requete';

const requete: RequeteDocument = {
  titre: 'État <test>', dateDocument: '01/01/2026', structure: structureParDefaut(), entetes: ['A'], lignes: [['a & b']], signable: true,
};

function environnement(cadreCasse: 'non' | 'print' | 'document' = 'non') {
  const differes: { action: () => void; delai: number }[] = [];
  let fenetreImprimee = 0;
  let cadreImprime = 0;
  document.body.replaceChildren();
  const doc = document;
  const creer = document.createElement.bind(document);
  // A frame without a document of its own, as some web views give.
  const sansDocument = ((nom: string) => {
    const el = creer(nom);
    if (nom === 'iframe') {
      Object.defineProperty(el, 'contentWindow', { get: () => null });
      Object.defineProperty(el, 'contentDocument', { get: () => null });
    }
    return el;
  }) as typeof document.createElement;
  const env = cadreCasse === 'document' ? { ...document, createElement: sansDocument, body: document.body } : document;
  return {
    doc,
    differes,
    compte: () => ({ fenetreImprimee, cadreImprime, cadres: doc.querySelectorAll('iframe').length }),
    env: {
      document: env as Document,
      fenetre: { print: () => void fenetreImprimee++ },
      differer: (action: () => void, delai: number) => {
        differes.push({ action, delai });
      },
    },
    imprimerCadre: () => {
      const cadre = doc.querySelector('iframe')!;
      cadre.contentWindow!.focus = () => {};
      cadre.contentWindow!.print = () => {
        if (cadreCasse === 'print') throw new Error('impossible');
        cadreImprime++;
      };
    },
  };
}

describe('impression', () => {
  it('écrit le rendu dans un cadre caché, imprime le cadre 180 ms après, l’enlève 3 s plus tard', async () => {
    const e = environnement();
    expect(await imprimerDocument(requete, e.env)).toEqual({ ok: true, message: MESSAGE_IMPRESSION_CADRE });
    const cadre = e.doc.querySelector('iframe')!;
    expect(cadre.style.width).toBe('0px');
    expect(cadre.contentDocument?.title).toBe('État <test>');
    expect(cadre.contentDocument?.querySelector('td')?.textContent).toBe('a & b');
    e.imprimerCadre();
    expect(e.differes.map((d) => d.delai)).toEqual([180]);
    e.differes[0]!.action();
    expect(e.compte()).toEqual({ fenetreImprimee: 0, cadreImprime: 1, cadres: 1 });
    expect(e.differes[1]!.delai).toBe(3000);
    e.differes[1]!.action();
    expect(e.compte().cadres).toBe(0);
  });

  it('le cadre qui ne peut imprimer renvoie vers la fenêtre principale', async () => {
    const e = environnement('print');
    await imprimerDocument(requete, e.env);
    e.imprimerCadre();
    e.differes[0]!.action();
    expect(e.compte()).toMatchObject({ fenetreImprimee: 1, cadreImprime: 0 });
  });

  it('dans l’application de bureau, annonce l’orientation et n’imprime qu’ensuite, même si l’annonce échoue', async () => {
    for (const issue of ['acceptée', 'refusée'] as const) {
      const e = environnement();
      const annonces: string[] = [];
      let conclure = () => {};
      const annonce = new Promise<void>((ok, ko) => {
        conclure = issue === 'acceptée' ? ok : () => ko(new Error('hôte'));
      });
      const env = { ...e.env, annoncerOrientation: (o: string) => (annonces.push(o), annonce) };
      expect((await imprimerDocument({ ...requete, orientation: 'landscape' }, env)).message).toBe(MESSAGE_IMPRESSION_CADRE);
      e.imprimerCadre();
      expect(annonces).toEqual(['landscape']);
      await Promise.resolve();
      expect(e.differes).toEqual([]);
      conclure();
      await vi.waitFor(() => expect(e.differes.map((d) => d.delai)).toEqual([180]));
      e.differes[0]!.action();
      expect(e.compte()).toMatchObject({ fenetreImprimee: 0, cadreImprime: 1 });
    }
  });

  it('les polices du document entrent dans la page imprimée ; sans elles, la page s’imprime quand même', async () => {
    const regle = '@font-face{font-family:"Korvel Roboto";src:url(data:font/ttf;base64,AAEAAA==) format("truetype")}';
    for (const [polices, attendue] of [[async () => regle, true], [() => Promise.reject(new Error('morceau absent')), false]] as const) {
      const e = environnement();
      expect(await imprimerDocument(requete, { ...e.env, polices })).toEqual({ ok: true, message: MESSAGE_IMPRESSION_CADRE });
      const style = e.doc.querySelector('iframe')!.contentDocument!.querySelector('style')!.textContent!;
      expect(style.includes(regle)).toBe(attendue);
      expect(style).toMatch(/body\{font-family:"Korvel Roboto",Arial,sans-serif;/);
      e.imprimerCadre();
      expect(e.differes.map((d) => d.delai)).toEqual([180]);
      e.differes[0]!.action();
      expect(e.compte()).toMatchObject({ fenetreImprimee: 0, cadreImprime: 1 });
    }
  });

  it('un cadre sans document : fenêtre principale tout de suite', async () => {
    const e = environnement('document');
    expect(await imprimerDocument(requete, e.env)).toEqual({ ok: true, message: MESSAGE_IMPRESSION_FENETRE });
    expect(e.compte()).toEqual({ fenetreImprimee: 1, cadreImprime: 0, cadres: 0 });
  });
});

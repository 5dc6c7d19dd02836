// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { enregistrerFichier, enregistrerMorceaux, enregistrerPieces, envoiHote, piecesFichier, TAILLE_PIECE, type EnvoyerAuHote } from './enregistrement-fichier';
import { texteVersBase64, type EnvironnementTelechargement } from './fichiers';
import type { PontNatif } from './natif';

describe("point d'enregistrement de la fenêtre", () => {
  const pont: PontNatif = { invoke: async () => '/par/le/pont' };

  /** A host endpoint in memory, keeping what it was sent; `refus` answers one request with an error. */
  function hote(refus?: { requete: number; texte: string }) {
    const requetes: { adresse: string; corps?: Uint8Array }[] = [];
    const envoyer: EnvoyerAuHote = async (adresse, corps) => {
      requetes.push({ adresse, corps: corps && corps.slice() });
      if (refus?.requete === requetes.length) return { ok: false, texte: refus.texte };
      if (adresse.startsWith('/_enregistrement?')) return { ok: true, texte: 'c0ffee' };
      return { ok: true, texte: adresse.includes('fin=1') ? '/docs/KORVEL Agence Immobiliere Pro/s.json' : '' };
    };
    const recu = () => Buffer.concat(requetes.flatMap((r) => (r.corps ? [r.corps] : [])));
    return { envoyer, requetes, recu };
  }

  it.each([
    ['one small chunk', [10], 4],
    ['chunks gathered into pieces', [3, 3, 3, 3, 3], 4],
    ['a large chunk cut into views', [13], 4],
    ['mixed, empty chunks between', [2, 0, 9, 1, 0, 5], 4],
    ['exact multiples', [4, 8], 4],
  ])('cuts the file into pieces: %s', (_nom, tailles: number[], taille: number) => {
    const morceaux = tailles.map((n) => crypto.getRandomValues(new Uint8Array(n)));
    const pieces = [...piecesFichier(morceaux, taille)];
    expect(Buffer.concat(pieces)).toEqual(Buffer.concat(morceaux));
    expect(pieces.every((p) => p.length > 0 && p.length <= taille)).toBe(true);
    expect(pieces.slice(0, -1).every((p) => p.length === taille)).toBe(true);
  });

  it('hands large chunks over as views, without copying them', () => {
    const grand = new Uint8Array(10);
    const pieces = [...piecesFichier([grand], 4)];
    expect(pieces.slice(0, 2).map((p) => p.buffer === grand.buffer)).toEqual([true, true]);
  });

  it('posts the raw bytes in pieces, a closing request ending the save, and gives the host’s path', async () => {
    const { envoyer, requetes, recu } = hote();
    const morceaux = [new Uint8Array(TAILLE_PIECE - 1).fill(7), new Uint8Array(5).fill(9)];
    const resultat = await enregistrerMorceaux('s 1/2.json', 'application/json', morceaux, true, pont, undefined, envoyer);
    expect(resultat).toEqual({
      ok: true,
      chemin: '/docs/KORVEL Agence Immobiliere Pro/s.json',
      message: 'Fichier enregistré dans : /docs/KORVEL Agence Immobiliere Pro/s.json',
    });
    expect(requetes.map((r) => r.adresse)).toEqual([
      '/_enregistrement?dossier=KORVEL+Agence+Immobiliere+Pro&nom=s+1%2F2.json&ouvrir=1',
      '/_enregistrement/c0ffee?position=0',
      `/_enregistrement/c0ffee?position=${TAILLE_PIECE}`,
      `/_enregistrement/c0ffee?position=${TAILLE_PIECE + 4}&fin=1`,
    ]);
    expect(requetes[0]!.corps).toBeUndefined();
    expect(recu().equals(Buffer.concat(morceaux))).toBe(true);

    // Bytes handed to enregistrerFichier take the same way; an empty file is one empty last piece.
    const vide = hote();
    expect((await enregistrerFichier('v.csv', 'text/csv', new Uint8Array(0), false, pont, undefined, vide.envoyer)).ok).toBe(true);
    expect(vide.requetes.map((r) => [r.adresse, r.corps?.length])).toEqual([
      ['/_enregistrement?dossier=KORVEL+Agence+Immobiliere+Pro&nom=v.csv&ouvrir=0', undefined],
      ['/_enregistrement/c0ffee?position=0&fin=1', 0],
    ]);
  });

  it('rejects with the producer’s failure and abandons the save when a piece cannot be produced', async () => {
    const { envoyer, requetes } = hote();
    let rendu = false;
    async function* pieces() {
      try {
        yield new Uint8Array(3);
        throw new Error('lignes');
      } finally {
        rendu = true;
      }
    }
    await expect(enregistrerPieces('s.json', 'application/json', pieces(), false, pont, undefined, envoyer)).rejects.toThrow('lignes');
    expect(requetes.map((r) => r.adresse).slice(1)).toEqual(['/_enregistrement/c0ffee?position=0', '/_enregistrement/c0ffee?abandon=1']);
    expect(rendu).toBe(true);
  });

  it("tells the host's refusal in the failure sentence, and abandons the save", async () => {
    const { envoyer, requetes } = hote({ requete: 2, texte: 'Écriture fichier impossible : No space left on device' });
    const morceaux = [new Uint8Array(TAILLE_PIECE + 1)];
    const resultat = await enregistrerMorceaux('s.json', 'application/json', morceaux, false, pont, undefined, envoyer);
    expect(resultat).toEqual({ ok: false, chemin: '', message: "Échec d'enregistrement : Écriture fichier impossible : No space left on device" });
    expect(requetes.map((r) => r.adresse)).toEqual(['/_enregistrement?dossier=KORVEL+Agence+Immobiliere+Pro&nom=s.json&ouvrir=0', '/_enregistrement/c0ffee?position=0', '/_enregistrement/c0ffee?abandon=1']);

    const refuse = hote({ requete: 1, texte: 'Enregistrement refusé : le dossier « KORVEL » sort du dossier Documents.' });
    const appels: unknown[] = [];
    const pontSuivi: PontNatif = { invoke: async (...a) => (appels.push(a), '/par/le/pont') };
    expect((await enregistrerMorceaux('s.json', 'application/json', morceaux, false, pontSuivi, undefined, refuse.envoyer)).message).toBe(
      "Échec d'enregistrement : Enregistrement refusé : le dossier « KORVEL » sort du dossier Documents.",
    );
    expect(appels).toEqual([]);
  });

  it('falls back to the bridge when the endpoint cannot be reached, or outside the window’s origin', async () => {
    const recus: unknown[] = [];
    const pontSuivi: PontNatif = { invoke: async (_c, args) => (recus.push(args.contenuBase64), '/par/le/pont') };
    const injoignable: EnvoyerAuHote = () => Promise.reject(new TypeError('Load failed'));
    const morceaux = [new TextEncoder().encode('{"a":'), new TextEncoder().encode('1}')];
    expect(await enregistrerMorceaux('s.json', 'application/json', morceaux, false, pontSuivi, undefined, injoignable)).toEqual({
      ok: true,
      chemin: '/par/le/pont',
      message: 'Fichier enregistré dans : /par/le/pont',
    });
    expect(recus).toEqual([Buffer.from('{"a":1}').toString('base64')]);

    expect(envoiHote({ protocol: 'http:' })).toBeNull();
    expect(envoiHote({ protocol: 'korvel:' })).toBeTypeOf('function');
    expect(envoiHote()).toBeNull();
  });
});

describe('enregistrement par le pont natif', () => {
  it("rend le chemin de l'hôte, ou son erreur dans la phrase d'échec", async () => {
    const appels: unknown[] = [];
    const pont: PontNatif = {
      invoke: async (commande, args) => {
        appels.push([commande, args]);
        if (args.nomFichier === 'x') throw 'Caractère base64 invalide';
        return '/home/agent/Documents/KORVEL Agence Immobiliere Pro/liste.pdf';
      },
    };
    await expect(enregistrerFichier('liste.pdf', 'application/pdf', 'JVBERi0=', true, pont)).resolves.toEqual({
      ok: true,
      chemin: '/home/agent/Documents/KORVEL Agence Immobiliere Pro/liste.pdf',
      message: 'Fichier enregistré dans : /home/agent/Documents/KORVEL Agence Immobiliere Pro/liste.pdf',
    });
    expect(appels[0]).toEqual([
      'enregistrer_fichier_local',
      { dossierApp: 'KORVEL Agence Immobiliere Pro', nomFichier: 'liste.pdf', contenuBase64: 'JVBERi0=', ouvrirApres: true },
    ]);
    await expect(enregistrerFichier('x', 'text/csv', '*', false, pont)).resolves.toEqual({
      ok: false,
      chemin: '',
      message: "Échec d'enregistrement : Caractère base64 invalide",
    });
  });
});

describe('téléchargement sans pont natif', () => {
  function environnement() {
    const liberer = vi.fn();
    const differes: Array<[() => void, number]> = [];
    const env: EnvironnementTelechargement = {
      document,
      url: { createObjectURL: () => 'blob:korvel/1', revokeObjectURL: liberer },
      differer: (action, delai) => differes.push([action, delai]),
    };
    return { env, liberer, differes };
  }

  it('clique un lien de téléchargement puis libère l’adresse 1500 ms plus tard', async () => {
    const { env, liberer, differes } = environnement();
    const cliques: string[] = [];
    document.addEventListener('click', (e) => cliques.push((e.target as HTMLAnchorElement).download), { once: true });
    const resultat = await enregistrerFichier('caisse.csv', 'text/csv', texteVersBase64('a;b'), true, null, env);
    expect(resultat).toEqual({ ok: true, chemin: 'caisse.csv', message: 'Fichier « caisse.csv » téléchargé.' });
    expect(cliques).toEqual(['caisse.csv']);
    expect(document.querySelectorAll('a').length).toBe(0);
    expect(differes.map(([, d]) => d)).toEqual([1500]);
    expect(liberer).not.toHaveBeenCalled();
    differes[0]![0]();
    expect(liberer).toHaveBeenCalledWith('blob:korvel/1');
  });

  it('signale un contenu illisible', async () => {
    const { env } = environnement();
    const resultat = await enregistrerFichier('a.pdf', 'application/pdf', '***', false, null, env);
    expect(resultat.ok).toBe(false);
    expect(resultat.message).toMatch(/^Échec du téléchargement : /);
  });
});

describe('fichier en plusieurs morceaux', () => {
  it('hands the host the base64 of the whole file, and downloads the chunks as one file', async () => {
    const morceaux = [new TextEncoder().encode('{\n  "a": '), new TextEncoder().encode('"é"\n}')];
    const recus: unknown[] = [];
    const pont: PontNatif = { invoke: async (_commande, args) => (recus.push(args.contenuBase64), '/docs/s.json') };
    expect((await enregistrerMorceaux('s.json', 'application/json', morceaux, false, pont)).ok).toBe(true);
    expect(recus).toEqual([Buffer.from('{\n  "a": "é"\n}').toString('base64')]);
    const blobs: Blob[] = [];
    const env: EnvironnementTelechargement = {
      document,
      url: { createObjectURL: (b: Blob) => (blobs.push(b), 'blob:korvel/2'), revokeObjectURL: () => undefined },
      differer: () => undefined,
    };
    expect(await enregistrerMorceaux('s.json', 'application/json', morceaux, false, null, env)).toEqual({ ok: true, chemin: 's.json', message: 'Fichier « s.json » téléchargé.' });
    expect(blobs[0]!.type).toBe('application/json');
    const lecteur = new FileReader();
    const lu = new Promise((resolve) => (lecteur.onload = () => resolve(lecteur.result)));
    lecteur.readAsText(blobs[0]!);
    expect(await lu).toBe('{\n  "a": "é"\n}');
  });
});

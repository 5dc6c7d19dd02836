// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import {
  base64VersOctets,
  dossierApplication,
  enregistrerFichier,
  enregistrerMorceaux,
  morceauxVersBase64,
  octetsVersBase64,
  texteVersBase64,
  type EnvironnementTelechargement,
} from './fichiers';
import type { PontNatif } from './natif';

describe('conversions et dossier', () => {
  it.each([
    ['KORVEL Agence Immobilière Pro', 'KORVEL Agence Immobiliere Pro'],
    ['  Évolution & Cie / Brazzaville ', 'Evolution  Cie  Brazzaville'],
    ['***', 'KORVEL'],
  ])('dossier de %s', (nom, attendu) => expect(dossierApplication(nom)).toBe(attendu));

  it('encode le texte en UTF-8 et les gros contenus par tranches', () => {
    expect(texteVersBase64('Reçu 5 000 FCFA')).toBe(Buffer.from('Reçu 5 000 FCFA').toString('base64'));
    const gros = new Uint8Array(100_000).map((_, i) => (i * 7) % 256);
    const base64 = octetsVersBase64(gros);
    expect(base64).toBe(Buffer.from(gros).toString('base64'));
    expect(base64VersOctets(base64)).toEqual(gros);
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

describe('octetsVersBase64', () => {
  it.each([0, 1, 2, 3, 4, 5, 6, 7, 100, 60001])('matches Node for %i random bytes', (n) => {
    const octets = crypto.getRandomValues(new Uint8Array(n));
    expect(octetsVersBase64(octets)).toBe(Buffer.from(octets).toString('base64'));
  });
});

describe('morceauxVersBase64', () => {
  it.each([
    ['no chunk', []],
    ['empty chunks', [0, 0]],
    ['one byte per chunk', [1, 1, 1, 1, 1, 1, 1]],
    ['pairs across triples', [2, 2, 2, 2, 1]],
    ['uneven chunks with empty ones between', [5, 0, 7, 1, 0, 11, 2]],
    ['large chunks', [30001, 29999, 3, 4]],
  ])('matches Node over the concatenation: %s', (_nom, tailles: number[]) => {
    const morceaux = tailles.map((n) => crypto.getRandomValues(new Uint8Array(n)));
    expect(morceauxVersBase64(morceaux)).toBe(Buffer.concat(morceaux).toString('base64'));
  });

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

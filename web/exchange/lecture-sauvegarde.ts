// The backup's content as compact JSON in UTF-8, the bytes of JSON.stringify(contenuSauvegarde(…)).
// The database reads the stores one after another; each store's list is turned into text as soon
// as it arrives, while the next one is read, record by record, each text encoded straight into the
// content's buffer, with no copy of each store's bytes and no final concatenation.
import { IDENTIFIANT_PAQUET, dansTransaction, requete } from '../core/base';
import { MAGASINS_SAUVEGARDE } from '../core/magasins';
import type { Structure } from '../core/parametres';

/** The content's bytes, growing as the stores' texts are encoded into it. */
class Contenu {
  private octets = new Uint8Array(1 << 20);
  private longueur = 0;
  private readonly encodeur = new TextEncoder();

  ajouter(texte: string): void {
    // Mostly ASCII: a little spare for accents first, three bytes per character at worst.
    this.reserver(Math.ceil(texte.length * 1.1) + 64);
    const r = this.encodeur.encodeInto(texte, this.octets.subarray(this.longueur));
    this.longueur += r.written;
    if (r.read < texte.length) {
      const reste = texte.slice(r.read);
      this.reserver(reste.length * 3);
      this.longueur += this.encodeur.encodeInto(reste, this.octets.subarray(this.longueur)).written;
    }
  }

  /** Makes room for about `n` bytes in all, at once: growing by halves would copy the content over and over. */
  prevoir(n: number): void {
    if (n > this.octets.length) this.reserver(n - this.longueur);
  }

  private reserver(n: number): void {
    if (this.longueur + n <= this.octets.length) return;
    const plus = new Uint8Array(Math.max(this.longueur + n, this.octets.length * 2));
    plus.set(this.octets.subarray(0, this.longueur));
    this.octets = plus;
  }

  get taille(): number {
    return this.longueur;
  }

  /** The bytes written; the pages of the buffer never written were never given memory. */
  finir(): Uint8Array {
    return this.octets.subarray(0, this.longueur);
  }
}

/**
 * A store's part of the content, `,"<table>":[…]`, the bytes JSON.stringify of the list would give.
 * Each record is made text on its own: many small texts live and die in the young heap, where one
 * text of megabytes per store would take fresh memory, page after page, to be read once.
 */
function ajouterTable(contenu: Contenu, table: string, liste: readonly unknown[]): void {
  contenu.ajouter(`,${JSON.stringify(table)}:[`);
  for (let i = 0; i < liste.length; i++) {
    // A value JSON has no text for is null inside a list.
    const texte = JSON.stringify(liste[i]) ?? 'null';
    contenu.ajouter(i === 0 ? texte : `,${texte}`);
  }
  contenu.ajouter(']');
}

export async function clairSauvegarde(structure: Structure, maintenant = new Date()): Promise<Uint8Array> {
  const listes = new Array<readonly unknown[] | undefined>(MAGASINS_SAUVEGARDE.length);
  const contenu = new Contenu();
  contenu.ajouter(`{"application":${JSON.stringify(IDENTIFIANT_PAQUET)},"exporte_le":${JSON.stringify(maintenant.toISOString())},"structure":${JSON.stringify(structure)}`);
  let suivant = 0;
  let fiches = 0;
  let fichesEcrites = 0;
  await dansTransaction([...MAGASINS_SAUVEGARDE], 'readonly', (tx) => {
    // Asked first, the counts come back before any list: with the first list's bytes they tell
    // about how large the content will be.
    void Promise.all(MAGASINS_SAUVEGARDE.map((table) => requete(tx.objectStore(table).count()))).then(
      (n) => (fiches = n.reduce((a, b) => a + b, 0)),
      () => undefined,
    );
    return Promise.all(
      MAGASINS_SAUVEGARDE.map(async (table, i) => {
        listes[i] = await requete(tx.objectStore(table).getAll() as IDBRequest<unknown[]>);
        // In registry order, each store as soon as those before it are in.
        while (suivant < listes.length && listes[suivant] !== undefined) {
          const liste = listes[suivant]!;
          const avant = contenu.taille;
          ajouterTable(contenu, MAGASINS_SAUVEGARDE[suivant]!, liste);
          if (fichesEcrites === 0 && liste.length > 0 && fiches > 0) contenu.prevoir(Math.ceil(((contenu.taille - avant) * 1.1 * fiches) / liste.length));
          fichesEcrites += liste.length;
          listes[suivant++] = [];
        }
      }),
    ).then(() => undefined);
  });
  contenu.ajouter('}');
  return contenu.finir();
}

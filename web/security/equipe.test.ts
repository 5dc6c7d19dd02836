import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it } from 'vitest';
import { dansTransaction, requete, utiliserFabrique } from '../core/base';
import { lireEntreesRecentes, verifier_journal } from '../core/journal';
import { ecrireCompte, lireComptes } from './comptes';
import { empreinte_pbkdf2 } from './empreinte';
import {
  basculerAcces, creerCollaborateur, MESSAGE_CODE_INCONNU, MESSAGE_CODE_SIX_CHIFFRES, MESSAGE_IDENTIFIANT_EXISTANT, MESSAGE_SAISIE_INCOMPLETE,
  reinviter, validerCode, verifierSaisie, type SaisieCollaborateur,
} from './equipe';
import {
  ajouterInvitation, CLE_INVITATIONS, emettreInvitation, heureLocale, lienInvitation, listeInvitations, MAX_INVITATIONS, MESSAGE_ANNULEE,
  MESSAGE_CONSOMMEE, MESSAGE_EXPIREE, messageInvitation, tirerCode, verifierInvitation, type Invitation,
} from './invitations';
import type { Compte } from './roles';

beforeEach(() => utiliserFabrique(new IDBFactory()));

const BASE = 'http://192.168.1.20:47820';
const PROPRIETAIRE: Compte = {
  id: 'p-1', identifiant: 'Gerant', nom_affiche: 'Gerant', nom_complet: 'Awa Ndiaye', role: 'proprietaire',
  sel_hex: '00'.repeat(16), pin_hash_hex: '11'.repeat(32), actif: true, cree_le: '2026-01-01T00:00:00.000Z',
};
const SAISIE: SaisieCollaborateur = {
  nomComplet: ' Jean Mabiala ', identifiant: ' Jean.M ', motDePasse: 'secret', pin: '246810', role: 'operateur', telephone: ' +242 06 000 ',
};

async function lireInvitationsStockees(): Promise<unknown> {
  const entree = await dansTransaction('meta', 'readonly', (tx) => requete(tx.objectStore('meta').get(CLE_INVITATIONS)));
  return (entree as { valeur?: unknown } | undefined)?.valeur;
}

async function ecrireInvitationsStockees(valeur: unknown): Promise<void> {
  await dansTransaction('meta', 'readwrite', async (tx) => {
    await requete(tx.objectStore('meta').put({ cle: CLE_INVITATIONS, valeur }));
  });
}

function invitation(code: string, champs: Partial<Invitation> = {}): Invitation {
  return { ...emettreInvitation({ id: `c-${code}`, identifiant: `id${code}`, nom_complet: `Nom ${code}` }, BASE, new Date('2026-03-01T10:00:00.000Z'), code, 'ab'.repeat(16)), ...champs };
}

describe('refus de création, sans rien écrire', () => {
  it.each([
    ['nom vide', { nomComplet: '   ' }, MESSAGE_SAISIE_INCOMPLETE],
    ['identifiant vide', { identifiant: ' ' }, MESSAGE_SAISIE_INCOMPLETE],
    ['mot de passe de 5 caractères', { motDePasse: 'abcde' }, MESSAGE_SAISIE_INCOMPLETE],
    ['PIN de 5 chiffres', { pin: '12345' }, MESSAGE_SAISIE_INCOMPLETE],
    ['PIN non numérique', { pin: '12345a' }, MESSAGE_SAISIE_INCOMPLETE],
    ["identifiant du propriétaire dans une autre casse", { identifiant: ' GERANT ' }, MESSAGE_IDENTIFIANT_EXISTANT],
  ])('%s', async (_cas, champs, message) => {
    await ecrireCompte(PROPRIETAIRE);
    expect(verifierSaisie({ ...SAISIE, ...champs }, [PROPRIETAIRE])).toBe(message);
    expect(await creerCollaborateur({ ...SAISIE, ...champs }, { auteur: 'Gerant', base: BASE })).toEqual({ ok: false, message });
    expect(await lireComptes()).toEqual([PROPRIETAIRE]);
    expect(await lireInvitationsStockees()).toBeUndefined();
    expect(await lireEntreesRecentes(10)).toEqual([]);
  });

  it('compte le mot de passe tel que saisi, blancs compris', () => {
    expect(verifierSaisie({ ...SAISIE, motDePasse: '  ab  ' }, [])).toBeNull();
  });
});

describe('création, invitation, révocation', () => {
  it("stocke l'identifiant en minuscules, les deux empreintes, l'invitation et l'entrée du journal", async () => {
    await ecrireCompte(PROPRIETAIRE);
    const maintenant = new Date('2026-03-01T10:00:00.000Z');
    const r = await creerCollaborateur(SAISIE, { auteur: 'Gerant', base: `${BASE}//`, maintenant });
    if (!r.ok) throw new Error(r.message);
    expect(r.message).toBe(`Collaborateur créé (premier accès protégé). Invitation ${r.invitation.code} valable 15 minutes prête.`);
    const stocke = (await lireComptes()).find((c) => c.id === r.compte.id)!;
    expect(stocke).toMatchObject({
      identifiant: 'jean.m', nom_affiche: 'jean.m', nom_complet: 'Jean Mabiala', role: 'operateur', actif: true, premier_acces: true,
      telephone_whatsapp: '+242 06 000', cree_le: '2026-03-01T10:00:00.000Z',
    });
    expect(stocke.pin_hash_hex).toBe(await empreinte_pbkdf2('246810', stocke.sel_hex));
    expect(stocke.mot_de_passe_hash_hex).toBe(await empreinte_pbkdf2('secret', stocke.sel_hex));
    expect(r.invitation).toMatchObject({
      collaborateur_id: stocke.id, identifiant: 'jean.m', nom_complet: 'Jean Mabiala', telephone_whatsapp: '+242 06 000',
      lien_local: `${BASE}/rejoindre-equipe?invite=${r.invitation.code}#cle=${r.invitation.secret_hex}`, cree_le: '2026-03-01T10:00:00.000Z',
      expire_le: '2026-03-01T10:15:00.000Z', expire_le_ms: Date.parse('2026-03-01T10:15:00.000Z'), statut: 'active',
    });
    expect(await lireInvitationsStockees()).toEqual([r.invitation]);
    const [entree] = await lireEntreesRecentes(1);
    expect(entree).toMatchObject({ utilisateur: 'Gerant', action: 'AJOUT_COLLABORATEUR', cible: 'jean.m', details: 'operateur' });
    // The second creation of the same identifier, in another case, is refused.
    expect(await creerCollaborateur({ ...SAISIE, identifiant: 'JEAN.M' }, { auteur: null, base: BASE })).toEqual({ ok: false, message: MESSAGE_IDENTIFIANT_EXISTANT });
  });

  it('refuse la seconde de deux créations simultanées du même identifiant', async () => {
    const resultats = await Promise.all([creerCollaborateur(SAISIE, { auteur: null, base: BASE }), creerCollaborateur(SAISIE, { auteur: null, base: BASE })]);
    expect(resultats.filter((r) => r.ok)).toHaveLength(1);
    expect(resultats.find((r) => !r.ok)).toEqual({ ok: false, message: MESSAGE_IDENTIFIANT_EXISTANT });
    expect(await lireComptes()).toHaveLength(1);
    expect((await lireEntreesRecentes(10))[0]).toMatchObject({ utilisateur: 'proprietaire' });
  });

  it('réinvite en gardant le code précédent utilisable, puis révoque et réactive avec le journal', async () => {
    const r = await creerCollaborateur(SAISIE, { auteur: 'Gerant', base: BASE });
    if (!r.ok) throw new Error(r.message);
    const nouvelle = await reinviter(r.compte, BASE);
    expect(nouvelle.message).toBe(`Nouvelle invitation 15 minutes générée pour Jean Mabiala : code ${nouvelle.invitation.code}.`);
    expect(nouvelle.invitation.telephone_whatsapp).toBe('+242 06 000');
    expect(await lireInvitationsStockees()).toEqual([nouvelle.invitation, r.invitation]);
    expect((await lireEntreesRecentes(10)).map((e) => e.action)).toEqual(['AJOUT_COLLABORATEUR']);
    if (nouvelle.invitation.code !== r.invitation.code) expect((await validerCode(r.invitation.code)).ok).toBe(true);

    const revoque = await basculerAcces(r.compte, 'Gerant');
    expect(revoque).toMatchObject({ ok: true, message: 'Accès de jean.m révoqué immédiatement.' });
    const reactive = await basculerAcces(r.compte, 'Gerant');
    expect(reactive).toMatchObject({ ok: true, message: 'Compte jean.m réactivé.' });
    expect((await lireComptes())[0]!.actif).toBe(true);
    const entrees = await lireEntreesRecentes(2);
    expect(entrees.map((e) => [e.action, e.cible, e.details])).toEqual([
      ['REACTIVATION_COLLAB', 'jean.m', 'operateur'],
      ['REVOCATION_COLLAB', 'jean.m', 'operateur'],
    ]);
    expect((await verifier_journal()).intact).toBe(true);
  });

  it('ne révoque jamais le propriétaire', async () => {
    await ecrireCompte(PROPRIETAIRE);
    expect((await basculerAcces(PROPRIETAIRE, 'Gerant')).ok).toBe(false);
    expect((await lireComptes())[0]!.actif).toBe(true);
    expect(await lireEntreesRecentes(1)).toEqual([]);
  });
});

describe('liste des invitations', () => {
  it('la 31e invitation fait sortir la plus ancienne', () => {
    let liste: Invitation[] = [];
    for (let i = 0; i < MAX_INVITATIONS + 1; i++) liste = ajouterInvitation(liste, invitation(String(100000 + i)));
    expect(liste).toHaveLength(30);
    expect(liste[0]!.code).toBe('100030');
    expect(liste[29]!.code).toBe('100001');
  });

  it.each([
    ['pas une liste', { a: 1 }, []],
    ['texte', 'abc', []],
    ['absente', undefined, []],
    ['entrées non objets écartées', [1, 'x', null, [2], invitation('123456')], [invitation('123456')]],
  ])('%s', (_cas, valeur, attendu) => {
    expect(listeInvitations(valeur)).toEqual(attendu);
  });

  it('une liste stockée abîmée se lit vide, et la création la remplace', async () => {
    await ecrireInvitationsStockees({ pas: 'une liste' });
    expect(await validerCode('123456')).toEqual({ ok: false, message: MESSAGE_CODE_INCONNU });
    const r = await creerCollaborateur(SAISIE, { auteur: null, base: BASE });
    if (!r.ok) throw new Error(r.message);
    expect(await lireInvitationsStockees()).toEqual([r.invitation]);
  });

  it('tire des codes de six chiffres, zéros de tête compris', () => {
    const plateforme = (valeur: number) => ({
      getRandomValues<T extends ArrayBufferView | null>(t: T): T {
        new DataView((t as unknown as Uint8Array).buffer).setUint32(0, valeur);
        return t;
      },
    });
    expect(tirerCode(plateforme(0))).toBe('000000');
    expect(tirerCode(plateforme(4294967295))).toBe('967295');
    expect(tirerCode(plateforme(1_000_042))).toBe('000042');
    expect(tirerCode()).toMatch(/^\d{6}$/);
  });

  it('construit le lien sans barres obliques finales', () => {
    expect(lienInvitation('http://10.0.0.2:47820///', '004211')).toBe('http://10.0.0.2:47820/rejoindre-equipe?invite=004211');
    // The secret goes after "#": a browser never sends the fragment.
    expect(lienInvitation('http://10.0.0.2:47820', '004211', 'ab'.repeat(16))).toBe(`http://10.0.0.2:47820/rejoindre-equipe?invite=004211#cle=${'ab'.repeat(16)}`);
  });
});

describe("vérification d'un code", () => {
  const EXPIRE = Date.parse('2026-03-01T10:15:00.000Z');
  it.each([
    ['annulée avant tout', { statut: 'annulee' as const }, EXPIRE + 60_000, MESSAGE_ANNULEE],
    ['consommée avant expirée', { statut: 'consommee' as const }, EXPIRE + 60_000, MESSAGE_CONSOMMEE],
    ['expirée une milliseconde après', {}, EXPIRE + 1, MESSAGE_EXPIREE],
    ["valide à l'instant exact", {}, EXPIRE, null],
    ['expire_le illisible : expire_le_ms', { expire_le: 'jamais' }, EXPIRE, null],
    ['aucune échéance lisible : expirée', { expire_le: 'jamais', expire_le_ms: 'x' as unknown as number }, EXPIRE - 1000, MESSAGE_EXPIREE],
  ])('%s', (_cas, champs, maintenant, message) => {
    const r = verifierInvitation(invitation('123456', champs), new Date(maintenant));
    expect(r).toEqual(message === null ? { valide: true } : { valide: false, message });
  });

  it('refuse une saisie qui n\'a pas six chiffres, puis valide une fois et refuse la seconde fois', async () => {
    for (const saisie of ['', '12345', '1234567', '12 456', 'abcdef']) expect(await validerCode(saisie)).toEqual({ ok: false, message: MESSAGE_CODE_SIX_CHIFFRES });
    await ecrireInvitationsStockees([invitation('555555'), invitation('123456', { nom_complet: 'Jean Mabiala', identifiant: 'jean.m' }), invitation('123456', { statut: 'consommee' })]);
    const maintenant = new Date('2026-03-01T10:05:00.000Z');
    expect(await validerCode(' 123456 ', maintenant)).toEqual({
      ok: true, message: 'Invitation 123456 vérifiée et validée pour Jean Mabiala (jean.m). Ce collaborateur peut se connecter.',
    });
    expect(await validerCode('123456', maintenant)).toEqual({ ok: false, message: MESSAGE_CONSOMMEE });
    expect(await validerCode('999999', maintenant)).toEqual({ ok: false, message: MESSAGE_CODE_INCONNU });
    expect((await lireInvitationsStockees() as Invitation[]).map((i) => i.statut)).toEqual(['active', 'consommee', 'consommee']);
    const entrees = await lireEntreesRecentes(10);
    expect(entrees.map((e) => [e.utilisateur, e.action, e.cible, e.details])).toEqual([['jean.m', 'INVITATION_VALIDEE', '123456', '15min_ok']]);
  });

  it('une invitation expirée garde son statut « active »', async () => {
    await ecrireInvitationsStockees([invitation('123456')]);
    expect(await validerCode('123456', new Date('2026-03-01T10:15:00.001Z'))).toEqual({ ok: false, message: MESSAGE_EXPIREE });
    expect((await lireInvitationsStockees() as Invitation[])[0]!.statut).toBe('active');
  });
});

describe("message d'invitation", () => {
  it('a ses 18 lignes, et la ligne 8 exacte sans nom de Wi-Fi', () => {
    const inv = invitation('042042', { nom_complet: 'Jean Mabiala', identifiant: 'jean.m' });
    const lignes = messageInvitation('KORVEL Agence Immobilière Pro', inv, '  ', 'Awa Ndiaye').split('\n');
    expect(lignes).toHaveLength(18);
    expect(lignes[7]).toBe("Connectez votre appareil à le réseau Wi-Fi de l'équipe. L'appareil maître doit être allumé et le partage local actif.");
    expect(lignes).toEqual([
      "*KORVEL | Invitation à rejoindre l'équipe*",
      '',
      'Bonjour *Jean Mabiala*,',
      '',
      'Votre accès collaborateur à *KORVEL Agence Immobilière Pro* est prêt.',
      '',
      "*1. Rejoignez le Wi-Fi de l'équipe*",
      lignes[7],
      '',
      '*2. Ouvrez votre invitation*',
      `${BASE}/rejoindre-equipe?invite=042042#cle=${inv.secret_hex}`,
      "Code d'invitation : *042042*",
      `Valable jusqu'à *${heureLocale(inv.expire_le)}*, soit 15 minutes après sa génération.`,
      '',
      '*3. Connectez-vous à votre compte*',
      "Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *jean.m*, votre mot de passe et votre PIN personnel à six chiffres.",
      '',
      'Si votre invitation a expiré, demandez-en une nouvelle à Awa Ndiaye.',
    ]);
    expect(messageInvitation('X', inv, 'Wi-Fi Équipe', 'A').split('\n')[7]).toBe(
      "Connectez votre appareil à Wi-Fi Équipe. L'appareil maître doit être allumé et le partage local actif.",
    );
  });

  it("écrit l'heure locale sur deux chiffres", () => {
    const d = new Date(2026, 2, 1, 7, 5);
    expect(heureLocale(d.toISOString())).toBe('07:05');
  });
});

// What the LAN share's desktop tests do on the owner's window: initialise the owner, start the
// share from the team screen, create a collaborator, and read the principal's database.
import assert from 'node:assert/strict';

/** The principal's records of a store, read from its database. */
export function lireTable(pilote, table) {
  return pilote.executerAsync(
    `const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
     await new Promise((ok) => (r.onsuccess = ok));
     const g = r.result.transaction(a[0]).objectStore(a[0]).getAll();
     await new Promise((ok) => (g.onsuccess = ok));
     r.result.close();
     return g.result;`,
    [table],
  );
}

export async function lireMeta(pilote, cle) {
  const entrees = await lireTable(pilote, 'meta');
  return entrees.find((e) => e.cle === cle)?.valeur;
}

/** Reads until `condition` holds; fails with the last value read. */
export async function attendreValeur(lecture, condition, delaiMs, message) {
  const fin = Date.now() + delaiMs;
  let derniere;
  while (Date.now() < fin) {
    derniere = await lecture();
    if (condition(derniere)) return derniere;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${message} : ${JSON.stringify(derniere)?.slice(0, 500)}`);
}

/** First start: the owner "Gerant" of "Agence Lagune", with the examples when asked. */
export async function initialiserProprietaire(pilote, { exemples = false } = {}) {
  await pilote.attendreTexte("Initialisation de l'appareil maître");
  await pilote.saisir('Identifiant du Propriétaire *', 'Gerant');
  await pilote.saisir('Code PIN personnel (6 chiffres) *', '482916');
  await pilote.cliquer('Configurer ma structure');
  await pilote.saisir('Nom de votre structure', 'Agence Lagune');
  await pilote.cliquer('Créer le compte et démarrer');
  await pilote.attendreTexte('Charger des exemples (5 modules)');
  if (exemples) {
    await pilote.cliquer('Charger des exemples (5 modules)');
    await pilote.attendre(async () => !(await pilote.texte()).includes('Charger des exemples'), 15_000, 'exemples non chargés');
  }
}

/** Starts the share from the team screen's card; answers the port the server listens on. */
export async function activerPartage(pilote) {
  await pilote.executer(`window.dispatchEvent(new CustomEvent('korvel-ouvrir', { detail: { ecran: 'equipe' } }));`);
  await pilote.attendreTexte('Partage Wi-Fi local multi-appareils');
  await pilote.attendreTexte('Serveur Wi-Fi arrêté');
  await pilote.cliquer('Activer le partage Wi-Fi local');
  await pilote.attendreTexte('Partage Wi-Fi local actif sur http://');
  const badge = await pilote.executer(`return document.querySelector('.korvel-lan-badge').textContent`);
  const port = /^Actif · http:\/\/[^:]+:(\d+)$/.exec(badge)?.[1];
  assert.ok(port, badge);
  return Number(port);
}

/** Creates a collaborator on the team screen; answers the invitation link shown. */
export async function creerCollaborateur(pilote, { nom, identifiant, motDePasse, pin, role }) {
  await pilote.saisir('Nom complet *', nom);
  await pilote.saisir('Identifiant *', identifiant);
  await pilote.saisir('Mot de passe *', motDePasse);
  await pilote.saisir('PIN (6 chiffres) *', pin);
  await pilote.saisir('Rôle', role);
  await pilote.cliquer('Créer collaborateur & invitation 15 min');
  await pilote.attendreTexte('Collaborateur créé');
  return pilote.executer(`return document.querySelector('.korvel-equipe-lien code').textContent`);
}

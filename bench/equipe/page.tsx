// Bench page: the QR code of a 192-byte text, and the team screen opened over 200 accounts and
// 30 stored invitations with an invitation on display, in the page's real IndexedDB.
import { createRoot, type Root } from 'react-dom/client';
import { dansTransaction, requete } from '../../web/core/base';
import { structureParDefaut } from '../../web/core/parametres';
import { qrCodeSvg } from '../../web/documents/qr';
import { lireComptes } from '../../web/security/comptes';
import { CLE_INVITATIONS, emettreInvitation } from '../../web/security/invitations';
import { afficherInvitation } from '../../web/security/invitation-affichee';
import type { Compte } from '../../web/security/roles';
import { EcranEquipe } from '../../web/shell/equipe/EcranEquipe';
import '../../web/style.css';
import '../../web/ui/controles.css';
import '../../web/shell/shell.css';

const BASE = 'http://192.168.1.20:47820';
const ROLES = ['gestionnaire', 'operateur', 'lecteur'];

function compte(i: number): Compte {
  const identifiant = i === 0 ? 'gerant' : `collab${String(i).padStart(3, '0')}`;
  return {
    id: `compte-${String(i).padStart(3, '0')}`, identifiant, nom_affiche: identifiant, nom_complet: i === 0 ? 'Gérant Principal' : `Collaborateur ${i} Mabiala`,
    role: i === 0 ? 'proprietaire' : ROLES[i % 3]!, sel_hex: '0'.repeat(32), pin_hash_hex: '1'.repeat(64), mot_de_passe_hash_hex: '2'.repeat(64),
    actif: i % 7 !== 0 || i === 0, premier_acces: i % 2 === 0, telephone_whatsapp: '+242 ', cree_le: new Date().toISOString(),
  };
}

async function preparer(): Promise<void> {
  const comptes = Array.from({ length: 200 }, (_, i) => compte(i));
  const invitations = Array.from({ length: 30 }, (_, i) => emettreInvitation(comptes[i + 1]!, BASE));
  await dansTransaction(['comptes', 'meta'], 'readwrite', async (tx) => {
    for (const c of comptes) tx.objectStore('comptes').put(c);
    await requete(tx.objectStore('meta').put({ cle: CLE_INVITATIONS, valeur: invitations }));
  });
  afficherInvitation(invitations[0]!);
}

let racine: Root | null = null;
const conteneur = document.getElementById('root')!;

/** Opens the screen and resolves with the milliseconds until the frame showing the 200 rows was painted. */
function ouvrir(): Promise<number> {
  racine?.unmount();
  racine = createRoot(conteneur);
  const t0 = performance.now();
  racine.render(<EcranEquipe compte={compte(0)} structure={structureParDefaut()} />);
  const observateur = new MutationObserver(() => {
    if (conteneur.querySelectorAll('.korvel-equipe-comptes tbody tr').length === 200) {
      (window as unknown as { rendu: number }).rendu = performance.now() - t0;
      observateur.disconnect();
    }
  });
  observateur.observe(conteneur, { childList: true, subtree: true });
  return new Promise((resoudre) => {
    const image = () => {
      if (conteneur.querySelectorAll('.korvel-equipe-comptes tbody tr').length === 200 && conteneur.querySelector('.korvel-equipe-qr img')) {
        // The task after this frame's callbacks runs once the frame has been painted.
        setTimeout(() => resoudre(performance.now() - t0), 0);
      } else requestAnimationFrame(image);
    };
    requestAnimationFrame(image);
  });
}

/** Bare read of the accounts from IndexedDB, the floor under opening the screen. */
async function lireNu(): Promise<number> {
  const t0 = performance.now();
  await lireComptes();
  return performance.now() - t0;
}

/**
 * Per-call times of the QR code, each the mean of a batch of 10 calls: the page's clock only
 * ticks every 0.1 ms, too coarse to time one call.
 */
function qr(lots: number): number[] {
  const texte = `${BASE}/rejoindre-equipe?invite=004211&`.padEnd(192, 'x');
  const durees: number[] = [];
  for (let i = 0; i < lots; i++) {
    const t0 = performance.now();
    for (let j = 0; j < 10; j++) qrCodeSvg(texte, 200);
    durees.push((performance.now() - t0) / 10);
  }
  return durees;
}

(window as unknown as { bancEquipe: unknown }).bancEquipe = { preparer, ouvrir, qr, lireNu };

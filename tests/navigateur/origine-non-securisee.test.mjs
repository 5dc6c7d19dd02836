// The application on a non-secure origin (a made-up host name mapped to loopback, as a LAN
// address is for a phone): no `crypto.subtle` and no `crypto.randomUUID`, so identifiers, the
// journal digests and the credential hash all go through the pure JavaScript fallbacks. The
// stored PIN hash must be the very one Web Crypto would give.
import assert from 'node:assert/strict';
import { pbkdf2Sync } from 'node:crypto';
import { describe, it } from 'node:test';
import { bancNavigateur } from '../outils/banc-navigateur.mjs';
import { surveiller } from '../outils/chromium.mjs';

describe('origine non sécurisée', () => {
  const banc = bancNavigateur({ argumentsChromium: ['--host-resolver-rules=MAP korvel-lan.test 127.0.0.1'] });

  it('initialise, verrouille et déverrouille avec les replis JavaScript', async () => {
    const page = await banc.navigateur.newPage({ viewport: { width: 390, height: 844 } });
    const { erreurs } = surveiller(page);
    await page.goto(banc.serveur.adresse.replace('127.0.0.1', 'korvel-lan.test'));
    assert.deepEqual(await page.evaluate(() => [isSecureContext, typeof crypto.subtle, typeof crypto.randomUUID]), [false, 'undefined', 'undefined']);
    await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('908172');
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    await page.getByRole('heading', { name: 'Tableau de bord — Mon Entreprise' }).waitFor({ timeout: 30_000 });
    const compte = await page.evaluate(
      () =>
        new Promise((ok) => {
          const r = indexedDB.open('korvel_com_korvel_agence_immobiliere');
          r.onsuccess = () => {
            const g = r.result.transaction('comptes').objectStore('comptes').getAll();
            g.onsuccess = () => (r.result.close(), ok(g.result[0]));
          };
        }),
    );
    assert.match(compte.id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    assert.equal(compte.pin_hash_hex, pbkdf2Sync('908172', Buffer.from(compte.sel_hex, 'hex'), 600000, 32, 'sha256').toString('hex'));
    await page.getByRole('button', { name: 'Verrouiller la session' }).click();
    await page.getByLabel('Code PIN (6 chiffres) *').fill('908172');
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await page.getByRole('heading', { name: 'Tableau de bord — Mon Entreprise' }).waitFor({ timeout: 30_000 });
    await page.getByRole('button', { name: 'Menu principal' }).click();
    await page.getByRole('navigation', { name: 'Menu principal' }).getByText('Journal SHA-256').click();
    await page.getByRole('button', { name: "Vérifier l'intégrité SHA-256" }).click();
    await page.getByText('Chaîne SHA-256 intacte (1 entrées).').waitFor();
    assert.deepEqual(erreurs, []);
    await page.close();
  });
});

// The real window killed with SIGKILL in the middle of a burst of saves, three times on the same
// profile: after each restart the journal chain verifies, every record is whole with its journal
// entry, and no save the page had confirmed is lost. outils/arrets-brutaux.mjs runs the long
// campaign (20 kills and more).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { campagneArretsBrutaux } from '../outils/arret-brutal.mjs';

describe('fenêtre : arrêt brutal pendant une rafale d’enregistrements', () => {
  it('retrouve au redémarrage une base cohérente, sans enregistrement confirmé perdu', async () => {
    const graine = Number(process.env.KORVEL_ARRET_GRAINE ?? 20261214);
    console.log(`graine ${graine}, 3 arrêts`);
    const { tours, fautes } = await campagneArretsBrutaux({ arrets: 3, graine, journal: (l) => console.log(l) });
    assert.deepEqual(fautes, []);
    assert.equal(tours.length, 3);
    // The bursts did save: a crash that hits an idle window proves nothing.
    assert.ok(tours.reduce((t, r) => t + r.confirmees, 0) > 0, JSON.stringify(tours));
    for (const r of tours) assert.ok(r.fiches >= r.confirmees, JSON.stringify(r));
  });
});

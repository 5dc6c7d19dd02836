// Runs in Chromium on a non-secure origin, where `crypto.subtle` is missing: the credential hash
// goes through the pure JavaScript derivation, as on a collaborator's phone over the LAN.
import { empreinte_pbkdf2 } from '../../web/security/empreinte';

interface Mesure {
  ms: number;
  plusLongueTache: number;
  taches: number[];
  empreinte: string;
}

async function repli(secret: string, sel: string): Promise<Mesure> {
  let plusLongueTache = 0;
  const taches: number[] = [];
  const observateur = new PerformanceObserver((liste) => {
    for (const e of liste.getEntries()) {
      plusLongueTache = Math.max(plusLongueTache, e.duration);
      taches.push(Math.round(e.duration));
    }
  });
  observateur.observe({ type: 'longtask', buffered: false });
  const debut = performance.now();
  const empreinte = await empreinte_pbkdf2(secret, sel);
  const ms = performance.now() - debut;
  // Long-task entries arrive after the task: give them a moment.
  await new Promise((r) => setTimeout(r, 50));
  observateur.disconnect();
  return { ms, plusLongueTache, empreinte, taches };
}

/** Checks that long tasks are reported here at all: a deliberate 150 ms task must show. */
async function etalonner(): Promise<number> {
  let vu = 0;
  const observateur = new PerformanceObserver((liste) => {
    for (const e of liste.getEntries()) vu = Math.max(vu, e.duration);
  });
  observateur.observe({ type: 'longtask', buffered: false });
  await new Promise((r) => setTimeout(r, 0));
  const fin = performance.now() + 150;
  while (performance.now() < fin);
  await new Promise((r) => setTimeout(r, 50));
  observateur.disconnect();
  return vu;
}

(globalThis as { bancEmpreinte?: unknown }).bancEmpreinte = { repli, etalonner, securise: isSecureContext, subtil: typeof crypto.subtle };

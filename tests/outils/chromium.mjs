// Debian's Chromium driven by playwright-core, headless, with nothing reaching the network.
import { chromium } from 'playwright-core';

export async function lancerChromium({ argumentsEnPlus = [] } = {}) {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-dev-shm-usage',
      ...argumentsEnPlus,
    ],
  });
}

/** Records every request and every console error or uncaught exception of a page. */
export function surveiller(page) {
  const requetes = [];
  const erreurs = [];
  page.on('request', (requete) => requetes.push(requete.url()));
  page.on('console', (message) => {
    if (message.type() === 'error') erreurs.push(message.text());
  });
  page.on('pageerror', (erreur) => erreurs.push(String(erreur)));
  return { requetes, erreurs };
}

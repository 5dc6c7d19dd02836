// The storage, journal and schema upgrade tests again in headless Chromium against its real
// IndexedDB (only a real engine ends a transaction that awaits something other than its own
// requests), and the backup envelope writer with real workers.
// Run: npx vitest run --config web/core/vitest.chromium.config.ts
import { fileURLToPath } from 'node:url';
import { playwright } from '@vitest/browser-playwright';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  root: fileURLToPath(new URL('../..', import.meta.url)),
  test: {
    include: ['web/core/stockage.test.ts', 'web/core/magasins.test.ts', 'web/core/atomicite.test.ts', 'web/core/vue.test.ts', 'web/core/journal.test.ts', 'web/core/tombstones.test.ts', 'web/core/regles-enregistrement.test.ts', 'web/core/entrainement.test.ts', 'web/core/proprietes-journal.test.ts', 'web/core/suppression-references.test.ts', 'web/exchange/enveloppe.test.ts'],
    testTimeout: 60000,
    browser: {
      enabled: true,
      headless: true,
      screenshotFailures: false,
      provider: playwright({
        launchOptions: {
          executablePath: '/usr/bin/chromium',
          args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage'],
        },
      }),
      instances: [{ browser: 'chromium' }],
    },
  },
});

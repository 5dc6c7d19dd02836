// axe-core in a page of the application: the serious and critical accessibility violations of what
// the page shows. The script is evaluated through the driver, so the page's security policy (no
// inline script) stays as it is.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const SCRIPT_AXE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

/**
 * The violations of impact "serious" or "critical", each as its rule, impact, help text and the
 * elements at fault. Besides the default rules, the check that an accessible name starts with the
 * visible text (left out by default while axe calls it experimental).
 */
export async function violationsGraves(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(SCRIPT_AXE);
  return page.evaluate(async () => {
    const resultat = await window.axe.run(document, {
      resultTypes: ['violations'],
      rules: { 'label-content-name-mismatch': { enabled: true } },
    });
    return resultat.violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => ({ regle: v.id, impact: v.impact, aide: v.help, elements: v.nodes.map((n) => `${n.target.join(' ')} — ${n.failureSummary}`) }));
  });
}

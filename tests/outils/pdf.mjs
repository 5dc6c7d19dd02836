// Text of a PDF as words, read back with poppler: in drawing order (cell by cell), every run of
// spaces and line breaks made one space, so that a line wrapped on another machine or at another
// width reads the same. Each page separately, or all pages as one text.
import { execFileSync } from 'node:child_process';

export function motsDesPages(chemin) {
  const brut = execFileSync('pdftotext', ['-raw', chemin, '-'], { encoding: 'utf8', timeout: 20_000 });
  return brut
    .split('\f')
    .map((page) => page.replace(/\s+/g, ' ').trim())
    .filter((page) => page !== '');
}

export function motsDuPdf(chemin) {
  return motsDesPages(chemin).join(' ');
}

/** The fonts a PDF uses, as `pdffonts` lists them: name and whether the file embeds it. */
export function policesDuPdf(chemin) {
  const lignes = execFileSync('pdffonts', [chemin], { encoding: 'utf8', timeout: 20_000 }).split('\n').slice(2);
  return lignes
    .map((l) => /^(\S+)\s.*\s(yes|no)\s+(?:yes|no)\s+(?:yes|no)\s+\d+\s+\d+\s*$/.exec(l))
    .filter((m) => m !== null)
    .map((m) => ({ nom: m[1], incorporee: m[2] === 'yes' }));
}

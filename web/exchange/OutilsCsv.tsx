// The "CSV" and "Importer CSV" buttons of a module screen's tools, and of the leases' and
// payments' lists (given `CSV_BAUX` or `CSV_ENCAISSEMENTS` as definition). A long import reports
// its progress in the screen's message line and keeps the buttons busy until it ends.
import { useRef, useState, type ChangeEvent } from 'react';
import type { DefinitionModule } from '../core/definition';
import { DonneesRefusees } from '../core/refus';
import type { DroitsLoyers } from '../loyers/droits';
import { Icone } from '../ui/Icone';
import { exporterCsv, MESSAGES_CSV, type TableCsv } from './csv';
import { importerCsvLoyers, tableCsvLoyers } from './csv-loyers';
import { enregistrerLotLocal, importerCsv, messageProgres, type EnregistrerLot } from './import-csv';

export const MESSAGE_CSV_LOYERS_SECONDAIRE = "L'import CSV des baux et des encaissements se fait sur l'appareil maître.";

export function OutilsCsv(p: {
  definition: DefinitionModule | (TableCsv & { table: string });
  /** For the leases and payments: what the user's role allows there (the permissions of their role). */
  droitsLoyers?: DroitsLoyers;
  /** The records listed now: search, filter and sort applied. */
  listes: readonly Readonly<Record<string, unknown>>[];
  /** Every record the screen loaded, whose codes an import's automatic codes avoid. */
  existants: readonly Readonly<Record<string, unknown>>[];
  peutEcrire: boolean;
  utilisateur: string;
  formation: boolean;
  /** On a secondary device: one line at a time through the screen's change submission. */
  enregistrerUn?: ((valeurs: Record<string, unknown>) => Promise<boolean>) | null;
  onMessage: (message: string) => void;
  /** After an import: reload the list and tell the shell. */
  apresImport: () => Promise<void> | void;
}) {
  const [occupe, setOccupe] = useState(false);
  const fichier = useRef<HTMLInputElement>(null);

  const exporter = async () => {
    setOccupe(true);
    try {
      const message = await exporterCsv(p.definition, p.listes);
      if (message !== null) p.onMessage(message);
    } finally {
      setOccupe(false);
    }
  };

  const importer = async (e: ChangeEvent<HTMLInputElement>) => {
    const choisi = e.target.files?.[0];
    e.target.value = '';
    if (!choisi) return;
    if (!p.peutEcrire) return p.onMessage(MESSAGES_CSV.refus);
    const loyers = tableCsvLoyers(p.definition.table);
    if (loyers || !('colonnes' in p.definition)) {
      if (p.enregistrerUn) return p.onMessage(MESSAGE_CSV_LOYERS_SECONDAIRE);
      return importerLoyers(choisi, p.definition.table);
    }
    const definition = p.definition;
    const un = p.enregistrerUn;
    const lot: EnregistrerLot = un
      ? async (valeurs) => {
          let n = 0;
          for (const v of valeurs) if (await un(v)) n++;
          return n;
        }
      : enregistrerLotLocal(definition.table, p.utilisateur, p.formation);
    setOccupe(true);
    try {
      let octets: Uint8Array;
      try {
        octets = new Uint8Array(await choisi.arrayBuffer());
      } catch {
        return p.onMessage(MESSAGES_CSV.illisible);
      }
      const r = await importerCsv(octets, definition, { peutEcrire: p.peutEcrire, enregistrerLot: lot, existants: p.existants, progres: (n, total) => p.onMessage(messageProgres(n, total)) });
      if (r.importes > 0) await p.apresImport();
      p.onMessage(r.message);
    } finally {
      setOccupe(false);
    }
  };

  /** Leases or payments: the whole file checked, then written at once or not at all. */
  const importerLoyers = async (choisi: File, table: string) => {
    setOccupe(true);
    try {
      const octets = new Uint8Array(await choisi.arrayBuffer());
      const droits = p.droitsLoyers ?? { peutEncaisser: p.peutEcrire, peutGererLoyers: false };
      const r = await importerCsvLoyers(octets, table, { droits, utilisateur: p.utilisateur, formation: p.formation });
      if (r.importes > 0) await p.apresImport();
      p.onMessage(r.message);
    } catch (erreur) {
      p.onMessage(erreur instanceof DonneesRefusees ? erreur.message : MESSAGES_CSV.illisible);
    } finally {
      setOccupe(false);
    }
  };

  return (
    <>
      <button type="button" className="korvel-bouton" disabled={occupe || p.listes.length === 0} onClick={() => void exporter()}>
        <Icone nom="exporter" />
        CSV
      </button>
      {p.peutEcrire && (
        <>
          <input ref={fichier} type="file" accept=".csv,text/csv" hidden aria-label="Fichier CSV" onChange={(e) => void importer(e)} />
          <button type="button" className="korvel-bouton" disabled={occupe} aria-busy={occupe} onClick={() => fichier.current?.click()}>
            <Icone nom="importer" />
            Importer CSV
          </button>
        </>
      )}
    </>
  );
}

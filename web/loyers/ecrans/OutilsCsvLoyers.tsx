// The CSV export and import of the leases' and payments' lists, with the rights of the person's
// role on them; an import is made on the owner's computer, which checks the whole file first.
import { OutilsCsv } from '../../exchange/OutilsCsv';
import { CSV_BAUX, CSV_ENCAISSEMENTS } from '../../exchange/csv-loyers';
import { annoncer } from './annonce';
import type { PropsVueLoyers } from './proprietes-loyers';

export function OutilsCsvLoyers({ vue, quoi, listes }: { vue: PropsVueLoyers; quoi: 'baux' | 'encaissements'; listes: readonly Readonly<Record<string, unknown>>[] }) {
  const p = vue.proprietes;
  return (
    <OutilsCsv
      definition={quoi === 'baux' ? CSV_BAUX : CSV_ENCAISSEMENTS}
      droitsLoyers={p.permissions}
      listes={listes}
      existants={quoi === 'baux' ? vue.donnees.baux : vue.donnees.encaissements}
      peutEcrire={quoi === 'baux' ? p.permissions.peutGererLoyers : p.permissions.peutEncaisser}
      utilisateur={p.utilisateur}
      formation={p.formation}
      enregistrerUn={p.secondaire && !p.formation ? async () => false : null}
      onMessage={annoncer}
      apresImport={vue.apresEcriture}
    />
  );
}

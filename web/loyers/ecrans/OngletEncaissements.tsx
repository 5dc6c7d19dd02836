// The payments: those to check first (probable duplicates flagged by their badge), then the others
// by date, newest first. Those who manage rents validate and cancel (a reason required); a payment
// still to check may be edited or deleted. A table on a wide screen, cards on a phone.
import { useMemo, useState } from 'react';
import { formaterMontant } from '../../core/montants';
import { ActionsEncaissement, type ActionEncaissement } from './ActionsEncaissement';
import { annoncer } from './annonce';
import { contexteEcriture } from './contexte-ecriture';
import { DialogueMotif } from './DialogueMotif';
import { DialogueSuppression } from './DialogueSuppression';
import { recuALaValidation } from './documents-loyers';
import { annulerEncaissement, supprimerEncaissement, validerEncaissementSaisi, type ResultatEcriture } from './ecritures';
import { lignesEncaissements, type LigneEncaissement } from './ordre-listes';
import { OutilsCsvLoyers } from './OutilsCsvLoyers';
import { PastilleEtat } from './PastilleEtat';
import type { PropsVueLoyers } from './proprietes-loyers';

function reference(l: LigneEncaissement): string {
  return l.encaissement.reference_operateur || '—';
}

export function OngletEncaissements(p: PropsVueLoyers) {
  const lignes = useMemo(() => lignesEncaissements(p.donnees), [p.donnees]);
  const contexte = contexteEcriture(p.proprietes);
  const [occupe, setOccupe] = useState(false);
  const [dialogue, setDialogue] = useState<{ type: 'annuler' | 'supprimer'; ligne: LigneEncaissement; erreur: string } | null>(null);
  const aVerifier = lignes.filter((l) => l.etat === 'À vérifier' || l.etat === 'Doublon probable').length;

  const apres = async (r: ResultatEcriture): Promise<boolean> => {
    if (r.ok) {
      await p.apresEcriture();
      annoncer(r.message);
    } else annoncer(r.messages.join(' '));
    return r.ok;
  };
  const executer = async (travail: () => Promise<ResultatEcriture>) => {
    setOccupe(true);
    try {
      const r = await travail();
      if (r.ok || !dialogue) setDialogue(null);
      else setDialogue({ ...dialogue, erreur: r.messages.join(' ') });
      await apres(r);
    } finally {
      setOccupe(false);
    }
  };
  const agir = (ligne: LigneEncaissement, action: ActionEncaissement) => {
    if (action === 'valider') void executer(() => validerEncaissementSaisi(contexte, ligne.encaissement, recuALaValidation(p.donnees, p.proprietes.structure)));
    else if (action === 'modifier') p.naviguer({ type: 'formulaireEncaissement', id: ligne.encaissement.id });
    else setDialogue({ type: action, ligne, erreur: '' });
  };
  const description = (l: LigneEncaissement) =>
    `${l.bail} — ${l.encaissement.date_paiement}, ${formaterMontant(l.encaissement.montant)}, ${l.encaissement.mode}${l.encaissement.reference_operateur ? `, réf. ${l.encaissement.reference_operateur}` : ''}.`;
  const actions = (l: LigneEncaissement) => <ActionsEncaissement ligne={l} contexte={contexte} occupe={occupe} onAction={(a) => agir(l, a)} />;

  return (
    <section className="korvel-loyers-vue" aria-labelledby="korvel-encaissements-titre" aria-busy={occupe}>
      <div className="korvel-loyers-tete">
        <h2 id="korvel-encaissements-titre" className="korvel-loyers-titre">
          Encaissements <span className="korvel-loyers-compte">({lignes.length}{aVerifier > 0 ? `, dont ${aVerifier} à vérifier` : ''})</span>
        </h2>
        <div className="korvel-loyers-actions-tete">
          <OutilsCsvLoyers vue={p} quoi="encaissements" listes={lignes.map((l) => l.encaissement)} />
          {p.proprietes.permissions.peutEncaisser && (
            <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={() => p.naviguer({ type: 'formulaireEncaissement', id: null })}>
              Nouvel encaissement
            </button>
          )}
        </div>
      </div>
      {lignes.length === 0 ? (
        <p className="korvel-loyers-vide">Aucun encaissement enregistré.</p>
      ) : p.proprietes.telephone ? (
        <ul className="korvel-loyers-cartes">
          {lignes.map((l) => (
            <li key={l.encaissement.id} className="korvel-loyers-carte" data-etat={l.etat}>
              <span className="korvel-loyers-carte-tete">
                <strong>{formaterMontant(l.encaissement.montant)}</strong>
                <PastilleEtat etat={l.etat} />
              </span>
              <span>{l.bail}</span>
              <span className="korvel-loyers-discret">
                {l.encaissement.date_paiement} · {l.encaissement.mode} · {l.encaissement.nature}
              </span>
              {l.encaissement.reference_operateur && <span className="korvel-loyers-discret">Réf. {l.encaissement.reference_operateur}</span>}
              {l.encaissement.motif_annulation && <span className="korvel-loyers-discret">Motif : {l.encaissement.motif_annulation}</span>}
              {actions(l)}
            </li>
          ))}
        </ul>
      ) : (
        <div className="korvel-loyers-defilement">
          <table className="korvel-loyers-table">
            <thead>
              <tr>
                <th scope="col">Date</th>
                <th scope="col">Bail</th>
                <th scope="col" className="korvel-loyers-nombre">
                  Montant
                </th>
                <th scope="col">Mode et référence</th>
                <th scope="col">État</th>
                <th scope="col">Actions</th>
              </tr>
            </thead>
            <tbody>
              {lignes.map((l) => (
                <tr key={l.encaissement.id} data-etat={l.etat}>
                  <td>
                    {l.encaissement.date_paiement}
                    <span className="korvel-loyers-discret korvel-loyers-bloc">par {l.encaissement.encaisse_par || '—'}</span>
                  </td>
                  <td className="korvel-loyers-colonne-bail">
                    {l.locataire}
                    <span className="korvel-loyers-discret korvel-loyers-bloc">{l.bien}</span>
                    <span className="korvel-loyers-discret korvel-loyers-bloc">{l.encaissement.nature}</span>
                  </td>
                  <td className="korvel-loyers-nombre">{formaterMontant(l.encaissement.montant)}</td>
                  <td>
                    {l.encaissement.mode}
                    <span className="korvel-loyers-discret korvel-loyers-bloc">Réf. {reference(l)}</span>
                  </td>
                  <td>
                    <PastilleEtat etat={l.etat} />
                    {l.encaissement.motif_annulation && <span className="korvel-loyers-discret korvel-loyers-bloc">Motif : {l.encaissement.motif_annulation}</span>}
                  </td>
                  <td className="korvel-loyers-colonne-actions">{actions(l)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      {dialogue?.type === 'annuler' && (
        <DialogueMotif
          description={description(dialogue.ligne)}
          occupe={occupe}
          erreur={dialogue.erreur}
          onFermer={() => setDialogue(null)}
          onConfirmer={(motif) => void executer(() => annulerEncaissement(contexte, dialogue.ligne.encaissement, motif))}
        />
      )}
      {dialogue?.type === 'supprimer' && (
        <DialogueSuppression
          description={description(dialogue.ligne)}
          occupe={occupe}
          onFermer={() => setDialogue(null)}
          onConfirmer={() => void executer(() => supprimerEncaissement(contexte, dialogue.ligne.encaissement))}
        />
      )}
    </section>
  );
}

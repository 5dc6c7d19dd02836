// The deposits to return: tenants gone whose deposit is still held, late ones first, with their
// deadlines; on the owner's computer, a lease's "Décompte de restitution du dépôt de garantie"
// (deductions with their reasons, unpaid rent optionally deducted) as a numbered PDF, and the
// return recorded with its deductions.
import { useMemo, useState } from 'react';
import { aujourdhui } from '../../core/dates';
import { formaterMontant } from '../../core/montants';
import { libelleReference } from '../../core/references';
import type { ModeEncaissement } from '../bail-encaissement';
import { decompteRestitution, depotsARestituer, type DepotARestituer } from '../depots';
import { OperationRefusee } from '../donnees-gerance';
import { enregistrerRestitution } from '../ecritures-proprietaires';
import { contenuDecompteCaution } from '../documents/contenu-gerance';
import type { DocumentEmis } from '../documents/document-emis';
import type { StructureLoyers } from '../documents/contenu';
import type { ImagesDocument } from '../documents/pdf-loyers';
import { annoncer } from './annonce';
import { ChampSaisie } from './ChampSaisie';
import { TABLE_BIENS, TABLE_CLIENTS } from './donnees';
import { emettreEtEnregistrer, envoyerParWhatsApp } from './documents-gerance';
import { ChoixMode } from './FormulairesProprietaire';
import { indexDesDonnees } from './calculs-affichage';
import type { PropsVueLoyers } from './proprietes-loyers';
import { entierSaisi } from './saisies';

interface Entrees extends PropsVueLoyers {
  proprietaire: string;
  structure: StructureLoyers & { delaiRestitutionCaution: number };
  images: ImagesDocument;
  ecrit: boolean;
}

export function DepotsARestituer(p: Entrees) {
  const { donnees, aujourdhui: jour } = p;
  const index = indexDesDonnees(donnees);
  const depots = useMemo(
    () => depotsARestituer(p.proprietaire ? donnees.baux.filter((b) => b.proprietaire === p.proprietaire) : donnees.baux, index, donnees.operations, jour, p.structure.delaiRestitutionCaution),
    [donnees.baux, donnees.operations, index, jour, p.proprietaire, p.structure.delaiRestitutionCaution],
  );
  const [ouvert, setOuvert] = useState<string | null>(null);
  const nom = (id: string) => libelleReference(TABLE_CLIENTS, id, donnees.clients);
  const bien = (id: string) => libelleReference(TABLE_BIENS, id, donnees.biens);
  const choisi = depots.find((d) => d.bail.id === ouvert);

  return (
    <section className="korvel-loyers-vue" aria-labelledby="korvel-depots-titre">
      <h3 id="korvel-depots-titre" className="korvel-loyers-sous-titre">
        Dépôts de garantie à restituer
      </h3>
      {depots.length === 0 ? (
        <p className="korvel-loyers-vide">Aucun dépôt de garantie à restituer.</p>
      ) : (
        <ul className="korvel-depots-liste">
          {depots.map((d) => (
            <li key={d.bail.id} className="korvel-loyers-carte" data-retard={d.en_retard || undefined}>
              <div className="korvel-loyers-carte-tete">
                <span>
                  <strong>{nom(d.bail.locataire)}</strong> <span className="korvel-loyers-discret">— {bien(d.bail.bien)}</span>
                </span>
                <strong>{formaterMontant(d.detenu)}</strong>
              </div>
              <div className="korvel-loyers-carte-pied">
                <span>
                  Sortie le {d.sortie}, à restituer au plus tard le {d.date_limite}{' '}
                  {d.en_retard ? <span className="korvel-pastille korvel-pastille-rouge">En retard de {-d.jours_restants} j</span> : <span className="korvel-loyers-discret">({d.jours_restants} j restants)</span>}
                </span>
                {p.ecrit && (
                  <button type="button" className="korvel-bouton korvel-bouton-mini" aria-expanded={ouvert === d.bail.id} onClick={() => setOuvert(ouvert === d.bail.id ? null : d.bail.id)}>
                    Décompte
                  </button>
                )}
              </div>
            </li>
          ))}
        </ul>
      )}
      {choisi && p.ecrit && <Decompte key={choisi.bail.id} {...p} depot={choisi} fermer={() => setOuvert(null)} />}
    </section>
  );
}

interface LigneRetenue {
  motif: string;
  montant: string;
}

function Decompte(p: Entrees & { depot: DepotARestituer; fermer(): void }) {
  const { donnees, depot } = p;
  const [retenues, setRetenues] = useState<LigneRetenue[]>([]);
  const [deduire, setDeduire] = useState(false);
  const [date, setDate] = useState(aujourdhui());
  const [mode, setMode] = useState<ModeEncaissement>('Espèces');
  const [reference, setReference] = useState('');
  const [occupe, setOccupe] = useState(false);
  const [fautes, setFautes] = useState<string[]>([]);
  const [document, setDocument] = useState<DocumentEmis | null>(null);
  const index = indexDesDonnees(donnees);
  const decompte = useMemo(
    () =>
      decompteRestitution(depot.bail, index.get(depot.bail.id), donnees.operations, {
        retenues: retenues.map((r) => ({ motif: r.motif, montant: entierSaisi(r.montant) })),
        deduireImpayes: deduire,
        aLaDate: p.aujourdhui,
        delaiMois: p.structure.delaiRestitutionCaution,
      }),
    [depot.bail, index, donnees.operations, retenues, deduire, p.aujourdhui, p.structure.delaiRestitutionCaution],
  );
  const changer = (i: number, champ: keyof LigneRetenue, valeur: string) => setRetenues(retenues.map((r, j) => (j === i ? { ...r, [champ]: valeur } : r)));
  const executer = async (travail: () => Promise<void>) => {
    setOccupe(true);
    setFautes([]);
    try {
      await travail();
    } catch (e) {
      setFautes(e instanceof OperationRefusee ? [...e.fautes] : [e instanceof Error ? e.message : String(e)]);
    } finally {
      setOccupe(false);
    }
  };
  const emettre = () =>
    executer(async () => {
      const r = contenuDecompteCaution(decompte, { bail: depot.bail, clients: donnees.clients, biens: donnees.biens, structure: p.structure });
      if (!r.ok) throw new OperationRefusee([r.message]);
      const sorti = await emettreEtEnregistrer(r.demande, p.proprietes.utilisateur, p.images);
      setDocument(sorti.document);
      annoncer(sorti.message);
    });
  const restituer = () =>
    executer(async () => {
      await enregistrerRestitution(decompte, { date: date.trim(), mode, reference: reference.trim() }, p.proprietes.utilisateur, { formation: p.proprietes.formation });
      annoncer(`Restitution de ${formaterMontant(decompte.a_restituer)} enregistrée, avec ${decompte.retenues.length + (decompte.impayes_deduits > 0 ? 1 : 0)} retenue(s).`);
      await p.apresEcriture();
      p.fermer();
    });

  return (
    <div className="korvel-loyers-groupe korvel-proprietaire-formulaire" role="group" aria-labelledby="korvel-decompte-titre">
      <h3 id="korvel-decompte-titre" className="korvel-loyers-sous-titre">
        Décompte de restitution du dépôt de garantie
      </h3>
      {fautes.length > 0 && (
        <div className="korvel-erreur" role="alert">
          {fautes.map((f) => (
            <p key={f}>{f}</p>
          ))}
        </div>
      )}
      <fieldset className="korvel-proprietaire-champs" disabled={occupe}>
        <legend className="korvel-loyers-discret">Retenues justifiées</legend>
        {retenues.map((r, i) => (
          <div key={i} className="korvel-loyers-revision">
            <ChampSaisie libelle={`Motif de la retenue n° ${i + 1}`} autoComplete="off" valeur={r.motif} onChange={(v) => changer(i, 'motif', v)} />
            <ChampSaisie libelle="Montant (FCFA)" inputMode="numeric" autoComplete="off" valeur={r.montant} onChange={(v) => changer(i, 'montant', v)} />
            <button type="button" className="korvel-bouton korvel-bouton-mini" onClick={() => setRetenues(retenues.filter((_r, j) => j !== i))}>
              Retirer
            </button>
          </div>
        ))}
        <button type="button" className="korvel-bouton korvel-bouton-mini" onClick={() => setRetenues([...retenues, { motif: '', montant: '' }])}>
          Ajouter une retenue
        </button>
        <label className="korvel-case">
          <input type="checkbox" checked={deduire} onChange={(e) => setDeduire(e.target.checked)} /> Déduire les loyers et charges impayés ({formaterMontant(decompte.impayes)})
        </label>
      </fieldset>
      <dl className="korvel-loyers-chiffres">
        {(
          [
            ['Dépôt détenu', formaterMontant(decompte.caution)],
            ['Total des retenues', formaterMontant(decompte.total_deductions)],
            ['Montant à restituer', formaterMontant(decompte.a_restituer)],
            ['Date limite', decompte.date_limite],
          ] as const
        ).map(([l, v]) => (
          <div key={l} className="korvel-loyers-chiffre">
            <dt>{l}</dt>
            <dd>{v}</dd>
          </div>
        ))}
      </dl>
      {decompte.fautes.length > 0 && (
        <ul className="korvel-loyers-erreur-champ">
          {decompte.fautes.map((f) => (
            <li key={f}>{f}</li>
          ))}
        </ul>
      )}
      <div className="korvel-loyers-boutons">
        <button type="button" className="korvel-bouton" disabled={occupe || decompte.fautes.length > 0} onClick={() => void emettre()}>
          Émettre le décompte (PDF)
        </button>
        {document && (
          <button type="button" className="korvel-bouton" disabled={occupe} onClick={() => void executer(async () => annoncer(await envoyerParWhatsApp(document, p.proprietes.utilisateur)))}>
            Envoyer par WhatsApp
          </button>
        )}
      </div>
      <fieldset className="korvel-proprietaire-champs" disabled={occupe}>
        <legend className="korvel-loyers-discret">Restitution au locataire</legend>
        <div className="korvel-loyers-grille">
          <ChampSaisie libelle="Date de la restitution *" placeholder="JJ/MM/AAAA" inputMode="numeric" valeur={date} onChange={setDate} />
          <ChoixMode valeur={mode} changer={setMode} />
          <ChampSaisie libelle="Référence" autoComplete="off" valeur={reference} onChange={setReference} />
        </div>
      </fieldset>
      <div className="korvel-actions korvel-loyers-actions">
        <button type="button" className="korvel-bouton" disabled={occupe} onClick={p.fermer}>
          Fermer
        </button>
        <button type="button" className="korvel-bouton korvel-bouton-primaire" disabled={occupe || decompte.fautes.length > 0} aria-busy={occupe || undefined} onClick={() => void restituer()}>
          Enregistrer la restitution
        </button>
      </div>
    </div>
  );
}

// Propriétaires: an owner's management statement for a month or a range (the account, each property
// and lease, expenses and payouts, deposits held apart), their operations, and the deposits to
// return. The owner's computer issues the statement ("Émettre le relevé": numbered PDF, WhatsApp),
// records payouts and expenses and cancels payouts; a phone shows the statement read-only, since a
// payout is written and cancelled with its cash book records, which only the owner's database holds.
import { useMemo, useState } from 'react';
import { formaterMontant } from '../../core/montants';
import { libelleReference } from '../../core/references';
import { contenuReleveGerance } from '../documents/contenu-gerance';
import type { DocumentEmis } from '../documents/document-emis';
import { lignesCompte } from '../documents/pdf-gerance';
import { OperationRefusee } from '../donnees-gerance';
import { annulerReversement } from '../ecritures-proprietaires';
import { disponiblePourReversement, periodeDuMois } from '../gerance';
import { jourDe, moisDuJour, texteDuJour, type Mois } from '../jours';
import { ETAT_OPERATION_ANNULEE, SORTE_REVERSEMENT, type OperationProprietaire } from '../operations-proprietaires';
import { annoncer } from './annonce';
import { indexDesDonnees, proprietairesDesBaux } from './calculs-affichage';
import { ChampSaisie } from './ChampSaisie';
import { ChoixMois } from './ChoixMois';
import { ChoixProprietaire } from './ChoixProprietaire';
import { DepotsARestituer } from './DepotsARestituer';
import { DialogueMotif } from './DialogueMotif';
import { TABLE_BIENS, TABLE_CLIENTS } from './donnees';
import { emettreEtEnregistrer, envoyerParWhatsApp, imagesDe } from './documents-gerance';
import { Figures } from './Figures';
import { FormulaireDepense, FormulaireReversement } from './FormulairesProprietaire';
import type { PropsVueLoyers } from './proprietes-loyers';
import './proprietaires.css';

type Panneau = 'reversement' | 'depense' | null;

export function OngletProprietaires(props: PropsVueLoyers) {
  const { proprietes: p, donnees, aujourdhui } = props;
  const { structure } = p;
  const index = indexDesDonnees(donnees);
  const proprietaires = useMemo(() => proprietairesDesBaux(donnees.baux, donnees.clients), [donnees.baux, donnees.clients]);
  const [proprietaire, setProprietaire] = useState(() => proprietaires[0]?.id ?? '');
  const moisCourant = periodeDuMois(moisDuJour(aujourdhui));
  const [du, setDu] = useState(texteDuJour(moisCourant.du));
  const [au, setAu] = useState(texteDuJour(moisCourant.au));
  const [panneau, setPanneau] = useState<Panneau>(null);
  const [document, setDocument] = useState<DocumentEmis | null>(null);
  const [occupe, setOccupe] = useState(false);
  const [erreur, setErreur] = useState('');
  const [aAnnuler, setAAnnuler] = useState<OperationProprietaire | null>(null);
  // Issuing, payouts and expenses write the owner's database: its computer only, by a manager.
  const ecrit = p.secondaire === null && p.permissions.peutGererLoyers;

  const jourDu = jourDe(du);
  const jourAu = jourDe(au);
  const periode = jourDu !== null && jourAu !== null && jourAu >= jourDu ? { du: jourDu, au: jourAu } : null;
  const mois: Mois = moisDuJour(jourDu ?? aujourdhui);
  const choisirMois = (m: Mois) => {
    const b = periodeDuMois(m);
    setDu(texteDuJour(b.du));
    setAu(texteDuJour(b.au));
    setDocument(null);
  };

  const demande = useMemo(
    () => (proprietaire && periode ? contenuReleveGerance({ proprietaire, baux: donnees.baux, index, operations: donnees.operations, periode, clients: donnees.clients, biens: donnees.biens, structure }) : null),
    // The period's two days are its identity.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [proprietaire, periode?.du, periode?.au, donnees, index, structure],
  );
  const disponible = useMemo(
    () => (proprietaire && periode ? disponiblePourReversement(proprietaire, donnees.baux, index, donnees.operations, periode.au).disponible : 0),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [proprietaire, periode?.au, donnees, index],
  );
  const operations = useMemo(
    () =>
      donnees.operations
        .filter((o) => o.proprietaire === proprietaire)
        .sort((a, b) => (jourDe(b.date) ?? 0) - (jourDe(a.date) ?? 0) || (b.cree_le < a.cree_le ? -1 : 1))
        .slice(0, 50),
    [donnees.operations, proprietaire],
  );
  const biensDuProprietaire = useMemo(() => {
    const ids = [...new Set(donnees.baux.filter((b) => b.proprietaire === proprietaire).map((b) => b.bien))];
    return ids.map((id) => ({ id, libelle: libelleReference(TABLE_BIENS, id, donnees.biens) }));
  }, [donnees.baux, donnees.biens, proprietaire]);

  const nom = libelleReference(TABLE_CLIENTS, proprietaire, donnees.clients);
  const releve = demande?.contenu.releve;

  const executer = async (travail: () => Promise<void>) => {
    setOccupe(true);
    setErreur('');
    try {
      await travail();
    } catch (e) {
      setErreur(e instanceof OperationRefusee ? e.fautes.join(' ') : e instanceof Error ? e.message : String(e));
    } finally {
      setOccupe(false);
    }
  };
  const emettre = () =>
    executer(async () => {
      if (!demande) return;
      const sorti = await emettreEtEnregistrer(demande, p.utilisateur, imagesDe(structure));
      setDocument(sorti.document);
      annoncer(sorti.message);
    });
  const annuler = (motif: string) =>
    executer(async () => {
      if (!aAnnuler) return;
      await annulerReversement(aAnnuler.id, motif, p.utilisateur, { formation: p.formation });
      setAAnnuler(null);
      annoncer(`Reversement de ${formaterMontant(aAnnuler.montant)} annulé, avec ses écritures de caisse.`);
      await props.apresEcriture();
    });
  const entreesFormulaire = { proprietaire, utilisateur: p.utilisateur, formation: p.formation, fermer: () => setPanneau(null), apresEcriture: props.apresEcriture };

  return (
    <section className="korvel-loyers-vue korvel-proprietaires" aria-labelledby="korvel-proprietaires-titre">
      <h2 id="korvel-proprietaires-titre" className="korvel-loyers-titre">
        Relevé de gérance
      </h2>
      <div className="korvel-proprietaires-choix">
        <ChoixProprietaire
          valeur={proprietaire}
          options={proprietaires}
          aucun="Choisir un propriétaire"
          changer={(id) => {
            setProprietaire(id);
            setDocument(null);
            setPanneau(null);
          }}
        />
        <ChoixMois mois={mois} changer={choisirMois} />
        <div className="korvel-proprietaires-periode">
          <ChampSaisie libelle="Du" placeholder="JJ/MM/AAAA" inputMode="numeric" valeur={du} onChange={(v) => (setDu(v), setDocument(null))} erreur={jourDu === null ? 'Date invalide (JJ/MM/AAAA).' : undefined} />
          <ChampSaisie
            libelle="Au"
            placeholder="JJ/MM/AAAA"
            inputMode="numeric"
            valeur={au}
            onChange={(v) => (setAu(v), setDocument(null))}
            erreur={jourAu === null ? 'Date invalide (JJ/MM/AAAA).' : jourDu !== null && jourAu < jourDu ? 'La fin précède le début.' : undefined}
          />
        </div>
      </div>
      {erreur && (
        <p className="korvel-erreur" role="alert">
          {erreur}
        </p>
      )}
      {!proprietaire ? (
        <p className="korvel-loyers-vide">{proprietaires.length === 0 ? 'Aucun bail enregistré.' : 'Choisissez un propriétaire.'}</p>
      ) : (
        releve &&
        demande && (
          <>
            {releve.message && <p className="korvel-info">{releve.message}</p>}
            <Figures
              classe="korvel-loyers-totaux korvel-proprietaires-compte"
              libelle={`Compte de ${nom} du ${du} au ${au}`}
              figures={lignesCompte(releve, (n) => formaterMontant(n)).map((l) => [l.libelle, l.valeur, l.fort ? 'korvel-loyers-total' : undefined] as const)}
            />
            <p className="korvel-loyers-discret">Dépôts de garantie détenus (hors solde) : {formaterMontant(releve.cautions.detenu)}</p>
            {ecrit ? (
              <div className="korvel-loyers-boutons">
                <button type="button" className="korvel-bouton korvel-bouton-primaire" disabled={occupe} aria-busy={occupe || undefined} onClick={() => void emettre()}>
                  {occupe ? 'Émission…' : 'Émettre le relevé'}
                </button>
                {document && (
                  <button type="button" className="korvel-bouton" disabled={occupe} onClick={() => void executer(async () => annoncer(await envoyerParWhatsApp(document, p.utilisateur)))}>
                    Envoyer par WhatsApp
                  </button>
                )}
                <button type="button" className="korvel-bouton" aria-expanded={panneau === 'reversement'} onClick={() => setPanneau(panneau === 'reversement' ? null : 'reversement')}>
                  Enregistrer le reversement
                </button>
                <button type="button" className="korvel-bouton" aria-expanded={panneau === 'depense'} onClick={() => setPanneau(panneau === 'depense' ? null : 'depense')}>
                  Ajouter une dépense
                </button>
              </div>
            ) : (
              <p className="korvel-loyers-discret">Relevé en lecture seule : les reversements et les relevés se font sur l'ordinateur du propriétaire.</p>
            )}
            {ecrit && panneau === 'reversement' && <FormulaireReversement key={`${proprietaire}|${du}|${au}`} {...entreesFormulaire} du={du} au={au} disponible={disponible} nom={nom} />}
            {ecrit && panneau === 'depense' && <FormulaireDepense key={proprietaire} {...entreesFormulaire} biens={biensDuProprietaire} />}
            <h3 className="korvel-loyers-sous-titre">Loyers et charges par bien et par bail</h3>
            {releve.biens.length === 0 ? (
              <p className="korvel-loyers-vide">Aucun loyer sur cette période.</p>
            ) : p.telephone ? (
              <ul className="korvel-proprietaires-operations">
                {releve.biens.flatMap((b) =>
                  b.baux.map((l, i) => (
                    <li key={`${b.libelle}-${i}`} className="korvel-loyers-carte">
                      <div className="korvel-loyers-carte-tete">
                        <span>
                          <strong>{l.locataire}</strong> <span className="korvel-loyers-discret">— {b.libelle}</span>
                        </span>
                      </div>
                      <Figures
                        classe="korvel-loyers-montants"
                        figures={[
                          ['Appelé', formaterMontant(l.appele)],
                          ['Encaissé', formaterMontant(l.encaisse)],
                          [`Honoraires (${l.taux} %)`, formaterMontant(l.honoraires)],
                        ]}
                      />
                    </li>
                  )),
                )}
              </ul>
            ) : (
              // Focusable so that a keyboard scrolls a table wider than a phone.
              <div className="korvel-loyers-defilement" role="region" aria-label="Loyers et charges par bail" tabIndex={0}>
                <table className="korvel-loyers-table korvel-proprietaires-table">
                  <thead>
                    <tr>
                      <th scope="col">Bien</th>
                      <th scope="col">Locataire</th>
                      <th scope="col" className="korvel-nombre">
                        Appelé
                      </th>
                      <th scope="col" className="korvel-nombre">
                        Encaissé
                      </th>
                      <th scope="col" className="korvel-nombre">
                        Taux
                      </th>
                      <th scope="col" className="korvel-nombre">
                        Honoraires
                      </th>
                    </tr>
                  </thead>
                  <tbody>
                    {releve.biens.flatMap((b) =>
                      b.baux.map((l, i) => (
                        <tr key={`${b.libelle}-${i}`}>
                          <td>{b.libelle}</td>
                          <td>{l.locataire}</td>
                          <td className="korvel-nombre">{formaterMontant(l.appele)}</td>
                          <td className="korvel-nombre">{formaterMontant(l.encaisse)}</td>
                          <td className="korvel-nombre">{`${l.taux} %`}</td>
                          <td className="korvel-nombre">{formaterMontant(l.honoraires)}</td>
                        </tr>
                      )),
                    )}
                  </tbody>
                </table>
              </div>
            )}
            <h3 className="korvel-loyers-sous-titre">Opérations du propriétaire</h3>
            {operations.length === 0 ? (
              <p className="korvel-loyers-vide">Aucune opération enregistrée.</p>
            ) : (
              <ul className="korvel-proprietaires-operations">
                {operations.map((o) => (
                  <li key={o.id} className="korvel-loyers-carte" data-etat={o.etat}>
                    <div className="korvel-loyers-carte-tete">
                      <span>
                        {o.date} — {o.sorte}
                        {o.reference ? <span className="korvel-loyers-discret"> (réf. {o.reference})</span> : null}
                      </span>
                      <strong>{formaterMontant(o.montant)}</strong>
                    </div>
                    <div className="korvel-loyers-carte-pied">
                      <span className={o.etat === ETAT_OPERATION_ANNULEE ? 'korvel-pastille korvel-pastille-rouge' : 'korvel-loyers-discret'}>
                        {o.etat}
                        {o.motif_annulation ? ` : ${o.motif_annulation}` : ''}
                      </span>
                      {ecrit && o.sorte === SORTE_REVERSEMENT && o.etat !== ETAT_OPERATION_ANNULEE && (
                        <button type="button" className="korvel-bouton korvel-bouton-mini korvel-bouton-destructif" onClick={() => setAAnnuler(o)}>
                          Annuler
                        </button>
                      )}
                    </div>
                  </li>
                ))}
              </ul>
            )}
          </>
        )
      )}
      <DepotsARestituer {...props} proprietaire={proprietaire} structure={structure} images={imagesDe(structure)} ecrit={ecrit} />
      {aAnnuler && (
        <DialogueMotif
          titre="Annuler le reversement"
          description={`Le reversement de ${formaterMontant(aAnnuler.montant)} du ${aAnnuler.date} et ses écritures de caisse seront annulés (jamais supprimés) ; le prochain relevé le devra de nouveau.`}
          occupe={occupe}
          erreur={erreur}
          onConfirmer={(motif) => void annuler(motif)}
          onFermer={() => setAAnnuler(null)}
        />
      )}
    </section>
  );
}

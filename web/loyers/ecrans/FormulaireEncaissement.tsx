// The form of a payment: the lease (picker by tenant and property), the date (today), the amount in
// whole FCFA, the nature, the mode, and for mobile money the operator's transaction reference and
// the payer's number; the payer's name for any mode. Opened from "Encaisser", it starts with the
// lease and what is left due on it. A validated payment is never edited: the form says so and
// saves nothing.
import { useEffect, useMemo, useRef, useState } from 'react';
import { formaterMontant } from '../../core/montants';
import { ChoixReference } from '../../ui/ChoixReference';
import { MODES_ENCAISSEMENT, NATURES_ENCAISSEMENT, type ModeEncaissement, type NatureEncaissement } from '../bail-encaissement';
import { situationDuBail } from '../echeancier';
import { indexerEncaissements } from '../imputation';
import { validerEncaissement } from '../validation';
import { annoncer } from './annonce';
import { ChampSaisie } from './ChampSaisie';
import { contexteEcriture } from './contexte-ecriture';
import { enregistrerEncaissement, etatDemande, MESSAGES_LOYERS, peutRetoucher } from './ecritures';
import { optionsDesDonnees } from './libelles';
import type { PropsVueLoyers } from './proprietes-loyers';
import {
  encaissementDesSaisies,
  erreursDeLEncaissement,
  MODES_MOBILES,
  montantPropose,
  saisiesDeLEncaissement,
  saisiesNouvelEncaissement,
  type ErreursParChamp,
  type SaisiesEncaissement,
} from './saisies';

const AUCUNE: ErreursParChamp = { champs: {}, autres: [] };

export function FormulaireEncaissement(p: PropsVueLoyers & { id: string | null; bail?: string | undefined; fermer(): void }) {
  const { donnees: d, proprietes } = p;
  const contexte = contexteEcriture(proprietes);
  const edite = useMemo(() => (p.id ? (d.encaissements.find((e) => e.id === p.id) ?? null) : null), [d.encaissements, p.id]);
  const [saisies, setSaisies] = useState<SaisiesEncaissement>(() => {
    if (edite) return saisiesDeLEncaissement(edite);
    const bail = p.bail ? d.baux.find((b) => b.id === p.bail) : undefined;
    if (!bail) return saisiesNouvelEncaissement('', null);
    const situation = situationDuBail(bail, indexerEncaissements(d.encaissements).get(bail.id), p.aujourdhui, { delaiGrace: proprietes.delaiGrace });
    return saisiesNouvelEncaissement(bail.id, montantPropose(situation));
  });
  const [erreurs, setErreurs] = useState<ErreursParChamp>(AUCUNE);
  const [occupe, setOccupe] = useState(false);
  const options = useMemo(() => optionsDesDonnees(d).baux, [d]);
  const { formulaireModifie } = proprietes;
  // Leaving the form by any way (back, a tab, another screen) leaves no unsaved input behind.
  const modifie = useRef(formulaireModifie);
  modifie.current = formulaireModifie;
  useEffect(() => () => modifie.current(false), []);

  const changer = <K extends keyof SaisiesEncaissement>(cle: K, valeur: SaisiesEncaissement[K]) => {
    setSaisies((s) => ({ ...s, [cle]: valeur }));
    formulaireModifie(true);
  };
  const texte = (cle: 'date_paiement' | 'montant' | 'reference_operateur' | 'numero_payeur' | 'nom_payeur') => ({
    valeur: saisies[cle],
    onChange: (t: string) => changer(cle, t),
    erreur: erreurs.champs[cle],
  });
  const bailExiste = (id: string) => d.baux.some((b) => b.id === id);

  const enregistrer = async () => {
    const saisie = encaissementDesSaisies(saisies);
    const fautes = validerEncaissement({ ...saisie, etat: 'À vérifier' }, bailExiste);
    if (fautes.length > 0) {
      setErreurs(erreursDeLEncaissement(fautes));
      return;
    }
    setOccupe(true);
    const r = await enregistrerEncaissement(contexte, saisie, edite, d.encaissements, bailExiste);
    if (!r.ok) {
      setOccupe(false);
      setErreurs(erreursDeLEncaissement(r.messages));
      return;
    }
    formulaireModifie(false);
    await p.apresEcriture();
    p.fermer();
    annoncer(r.message);
  };

  if (!proprietes.permissions.peutEncaisser) return <p className="korvel-erreur">{MESSAGES_LOYERS.refusEncaissement}</p>;
  if (p.id && !edite) return <p className="korvel-erreur">Cet encaissement n'existe plus.</p>;
  // The form refuses a payment that may no longer change, and says what to do instead.
  const refus = edite?.etat === 'Validé' ? MESSAGES_LOYERS.valideNonModifiable : edite?.etat === 'Annulé' ? MESSAGES_LOYERS.annuleNonModifiable : edite && !peutRetoucher(contexte, edite) ? MESSAGES_LOYERS.refusGestion : null;
  const mobile = MODES_MOBILES.includes(saisies.mode);
  const aVerifier = !edite && etatDemande(contexte) === 'À vérifier';
  const montant = Number(saisies.montant.replace(/\s/g, ''));

  return (
    <form
      className="korvel-loyers-vue korvel-loyers-formulaire"
      aria-labelledby="korvel-encaissement-titre"
      aria-busy={occupe}
      noValidate
      onSubmit={(e) => {
        e.preventDefault();
        if (!refus) void enregistrer();
      }}
    >
      <h2 id="korvel-encaissement-titre" className="korvel-loyers-titre">
        {edite ? "Modifier l'encaissement" : 'Nouvel encaissement'}
      </h2>
      {refus && (
        <p className="korvel-erreur" role="alert">
          {refus}
        </p>
      )}
      {aVerifier && <p className="korvel-info">Cet encaissement sera vérifié au bureau avant de compter (À vérifier).</p>}
      {erreurs.autres.length > 0 && (
        <div className="korvel-erreur" role="alert">
          {erreurs.autres.map((m) => (
            <p key={m}>{m}</p>
          ))}
        </div>
      )}
      <fieldset className="korvel-loyers-groupe" disabled={refus !== null || occupe}>
        <legend>Paiement</legend>
        <div className="korvel-loyers-grille">
          <ChoixReference id="encaissement-bail" libelle="Bail" obligatoire options={options} valeur={saisies.bail} onChange={(v) => changer('bail', v)} erreur={erreurs.champs['bail']} desactive={refus !== null || occupe} />
          <ChampSaisie libelle="Date du paiement *" placeholder="JJ/MM/AAAA" inputMode="numeric" {...texte('date_paiement')} />
          <ChampSaisie libelle="Montant (FCFA) *" inputMode="numeric" {...texte('montant')} />
          <ChampSaisie libelle="Nature" erreur={erreurs.champs['nature']}>
            <select value={saisies.nature} onChange={(e) => changer('nature', e.target.value as NatureEncaissement)}>
              {NATURES_ENCAISSEMENT.map((x) => (
                <option key={x} value={x}>
                  {x}
                </option>
              ))}
            </select>
          </ChampSaisie>
          <ChampSaisie libelle="Mode de paiement" erreur={erreurs.champs['mode']}>
            <select value={saisies.mode} onChange={(e) => changer('mode', e.target.value as ModeEncaissement)}>
              {MODES_ENCAISSEMENT.map((x) => (
                <option key={x} value={x}>
                  {x}
                </option>
              ))}
            </select>
          </ChampSaisie>
          {saisies.mode !== 'Espèces' && (
            <ChampSaisie libelle={mobile ? 'Référence de la transaction' : 'Référence du virement'} autoComplete="off" {...texte('reference_operateur')} />
          )}
          {mobile && <ChampSaisie libelle="Numéro du payeur" type="tel" inputMode="tel" autoComplete="off" {...texte('numero_payeur')} />}
          <ChampSaisie libelle="Nom du payeur" autoComplete="off" {...texte('nom_payeur')} />
        </div>
        {Number.isSafeInteger(montant) && montant > 0 && <p className="korvel-loyers-discret">Soit {formaterMontant(montant)}.</p>}
      </fieldset>
      <div className="korvel-actions korvel-loyers-actions">
        <button type="button" className="korvel-bouton" disabled={occupe} onClick={p.fermer}>
          Retour
        </button>
        {!refus && (
          <button type="submit" className="korvel-bouton korvel-bouton-primaire" disabled={occupe}>
            {occupe ? 'Enregistrement…' : "Enregistrer l'encaissement"}
          </button>
        )}
      </div>
    </form>
  );
}

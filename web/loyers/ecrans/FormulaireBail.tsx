// The form of a lease: tenant, owner, property and rental file chosen in searchable pickers, its
// dates, frequency, due day, rent, charges, revisions, deposit, advance, fee rate, state and notes.
// A new lease asked for from a rental file starts from that file's client, property and rent. The
// checks' messages show under their field; nothing is written while one remains.
import { useEffect, useMemo, useRef, useState } from 'react';
import { ChoixReference } from '../../ui/ChoixReference';
import { ETATS_BAIL, FREQUENCES, TYPES_BAIL, type EtatBail, type Frequence, type TypeBail } from '../bail-encaissement';
import { validerBail } from '../validation';
import { annoncer } from './annonce';
import { ChampSaisie } from './ChampSaisie';
import { enregistrerBail, MESSAGES_LOYERS } from './ecritures';
import { optionsDesDonnees } from './libelles';
import type { PropsVueLoyers } from './proprietes-loyers';
import { LignesRevisions } from './LignesRevisions';
import { bailDesSaisies, erreursDuBail, saisiesDuBail, saisiesDuDossier, saisiesNouveauBail, type ErreursParChamp, type SaisiesBail } from './saisies';
import { contexteEcriture } from './contexte-ecriture';

const AUCUNE: ErreursParChamp = { champs: {}, autres: [] };

export function FormulaireBail(p: PropsVueLoyers & { id: string | null; dossier?: string | undefined; fermer(): void }) {
  const { donnees, proprietes } = p;
  const edite = useMemo(() => (p.id ? (donnees.baux.find((b) => b.id === p.id) ?? null) : null), [donnees.baux, p.id]);
  const [saisies, setSaisies] = useState<SaisiesBail>(() => {
    if (edite) return saisiesDuBail(edite);
    const base = saisiesNouveauBail(proprietes.tauxHonorairesDefaut);
    const dossier = p.dossier ? donnees.dossiers.get(p.dossier) : undefined;
    return dossier ? saisiesDuDossier(base, dossier, donnees.clients.values(), donnees.biens.values()) : base;
  });
  const [erreurs, setErreurs] = useState<ErreursParChamp>(AUCUNE);
  const [occupe, setOccupe] = useState(false);
  const options = useMemo(() => optionsDesDonnees(donnees), [donnees]);
  const { formulaireModifie } = proprietes;
  // Leaving the form by any way (back, a tab, another screen) leaves no unsaved input behind.
  const modifie = useRef(formulaireModifie);
  modifie.current = formulaireModifie;
  useEffect(() => () => modifie.current(false), []);

  const changer = <K extends keyof SaisiesBail>(cle: K, valeur: SaisiesBail[K]) => {
    setSaisies((s) => ({ ...s, [cle]: valeur }));
    formulaireModifie(true);
  };
  const texte = (cle: Exclude<keyof SaisiesBail, 'revisions'>) => ({ valeur: saisies[cle], onChange: (t: string) => changer(cle, t as never), erreur: erreurs.champs[cle] });

  const enregistrer = async () => {
    const bail = bailDesSaisies(saisies);
    const fautes = validerBail(bail);
    if (fautes.length > 0) {
      setErreurs(erreursDuBail(fautes));
      return;
    }
    setOccupe(true);
    const r = await enregistrerBail(contexteEcriture(proprietes), bail, edite);
    if (!r.ok) {
      setOccupe(false);
      setErreurs(erreursDuBail(r.messages));
      return;
    }
    formulaireModifie(false);
    await p.apresEcriture();
    p.fermer();
    annoncer(r.message);
  };

  if (!proprietes.permissions.peutGererLoyers) {
    return <p className="korvel-erreur">{MESSAGES_LOYERS.refusBail}</p>;
  }
  if (p.id && !edite) return <p className="korvel-erreur">Ce bail n'existe plus.</p>;

  const select = <T extends string>(cle: 'type_bail' | 'frequence' | 'etat', liste: readonly T[]) => (
    <select value={saisies[cle]} onChange={(e) => changer(cle, e.target.value as TypeBail & Frequence & EtatBail)}>
      {liste.map((x) => (
        <option key={x} value={x}>
          {x}
        </option>
      ))}
    </select>
  );

  return (
    <form
      className="korvel-loyers-vue korvel-loyers-formulaire"
      aria-labelledby="korvel-bail-titre"
      aria-busy={occupe}
      noValidate
      onSubmit={(e) => {
        e.preventDefault();
        void enregistrer();
      }}
    >
      <h2 id="korvel-bail-titre" className="korvel-loyers-titre">
        {edite ? 'Modifier le bail' : 'Nouveau bail'}
      </h2>
      {erreurs.autres.length > 0 && (
        <div className="korvel-erreur" role="alert">
          {erreurs.autres.map((m) => (
            <p key={m}>{m}</p>
          ))}
        </div>
      )}
      {Object.keys(erreurs.champs).length > 0 && (
        <p className="korvel-erreur" role="alert">
          Corrigez les champs signalés avant d'enregistrer.
        </p>
      )}
      <fieldset className="korvel-loyers-groupe">
        <legend>Parties et bien</legend>
        <div className="korvel-loyers-grille">
          <ChoixReference id="bail-locataire" libelle="Locataire" obligatoire options={options.clients} valeur={saisies.locataire} onChange={(v) => changer('locataire', v)} erreur={erreurs.champs['locataire']} />
          <ChoixReference id="bail-proprietaire" libelle="Propriétaire" obligatoire options={options.clients} valeur={saisies.proprietaire} onChange={(v) => changer('proprietaire', v)} erreur={erreurs.champs['proprietaire']} />
          <ChoixReference id="bail-bien" libelle="Bien" obligatoire options={options.biens} valeur={saisies.bien} onChange={(v) => changer('bien', v)} erreur={erreurs.champs['bien']} />
          <ChoixReference id="bail-dossier" libelle="Dossier de location" options={options.dossiers} valeur={saisies.dossier} onChange={(v) => changer('dossier', v)} />
          <ChampSaisie libelle="Type de bail" erreur={erreurs.champs['type_bail']}>
            {select('type_bail', TYPES_BAIL)}
          </ChampSaisie>
          <ChampSaisie libelle="État" erreur={erreurs.champs['etat']}>
            {select('etat', ETATS_BAIL)}
          </ChampSaisie>
        </div>
      </fieldset>
      <fieldset className="korvel-loyers-groupe">
        <legend>Durée et échéances</legend>
        <div className="korvel-loyers-grille">
          <ChampSaisie libelle="Date de début *" placeholder="JJ/MM/AAAA" inputMode="numeric" {...texte('date_debut')} />
          <ChampSaisie libelle="Date de fin" placeholder="JJ/MM/AAAA" inputMode="numeric" {...texte('date_fin')} />
          <ChampSaisie libelle="Date de sortie" placeholder="JJ/MM/AAAA" inputMode="numeric" {...texte('date_sortie')} />
          <ChampSaisie libelle="Fréquence" erreur={erreurs.champs['frequence']}>
            {select('frequence', FREQUENCES)}
          </ChampSaisie>
          <ChampSaisie libelle="Jour d'échéance (1–31) *" inputMode="numeric" {...texte('jour_echeance')} />
        </div>
      </fieldset>
      <fieldset className="korvel-loyers-groupe">
        <legend>Montants (FCFA par mois)</legend>
        <div className="korvel-loyers-grille">
          <ChampSaisie libelle="Loyer mensuel (FCFA) *" inputMode="numeric" {...texte('loyer')} />
          <ChampSaisie libelle="Charges mensuelles (FCFA)" inputMode="numeric" {...texte('charges')} />
          <ChampSaisie libelle="Caution (mois)" inputMode="numeric" {...texte('mois_caution')} />
          <ChampSaisie libelle="Avance (mois)" inputMode="numeric" {...texte('mois_avance')} />
          <ChampSaisie libelle="Honoraires de gestion (%)" inputMode="decimal" {...texte('taux_honoraires')} />
        </div>
        <LignesRevisions revisions={saisies.revisions} erreurs={erreurs.champs} onChange={(r) => changer('revisions', r)} />
      </fieldset>
      <ChampSaisie libelle="Notes" large>
        <textarea rows={3} value={saisies.notes} onChange={(e) => changer('notes', e.target.value)} />
      </ChampSaisie>
      <div className="korvel-actions korvel-loyers-actions">
        <button type="button" className="korvel-bouton" disabled={occupe} onClick={p.fermer}>
          Retour
        </button>
        <button type="submit" className="korvel-bouton korvel-bouton-primaire" disabled={occupe}>
          {occupe ? 'Enregistrement…' : 'Enregistrer le bail'}
        </button>
      </div>
    </form>
  );
}

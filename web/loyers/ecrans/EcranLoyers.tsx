// The rent screen: six tabs (Échéancier, Impayés, Baux, Encaissements, Documents, Propriétaires), a lease's page and the
// forms of a lease and a payment over them. A back request closes a form or a page first, then
// leaves the screen.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { aujourdhui } from '../../core/dates';
import { jourDe } from '../jours';
import { ONGLETS, type Onglet, type PropsVueLoyers, type ProprietesLoyers, type VueLoyers } from './proprietes-loyers';
import { Annonce } from './Annonce';
import { FormulaireBail } from './FormulaireBail';
import { FormulaireEncaissement } from './FormulaireEncaissement';
import { OngletBaux } from './OngletBaux';
import { OngletDocuments } from './OngletDocuments';
import { OngletEcheancier } from './OngletEcheancier';
import { OngletEncaissements } from './OngletEncaissements';
import { OngletImpayes } from './OngletImpayes';
import { OngletProprietaires } from './OngletProprietaires';
import { PageBail } from './PageBail';
import { useDonneesLoyers } from './useDonneesLoyers';
import './loyers.css';
import './ecritures.css';

const ACCUEIL: VueLoyers = { type: 'onglet', onglet: 'echeancier' };

function typeDeVue(v: VueLoyers): 'liste' | 'formulaire' | 'detail' {
  return v.type === 'onglet' ? 'liste' : v.type === 'bail' ? 'detail' : 'formulaire';
}

export function EcranLoyers(p: ProprietesLoyers) {
  const { donnees, erreur, recharger } = useDonneesLoyers(p);
  // The views opened from a tab, so that back returns through them.
  const [pile, setPile] = useState<VueLoyers[]>(() => (p.vueInitiale ? [ACCUEIL, p.vueInitiale] : [ACCUEIL]));
  const vue = pile[pile.length - 1] ?? ACCUEIL;
  const jour = useMemo(() => jourDe(aujourdhui()) ?? 0, []);

  const naviguer = useCallback((v: VueLoyers) => {
    setPile((courante) => (v.type === 'onglet' ? [v] : [...courante, v]));
  }, []);

  const retour = useRef<() => boolean>(() => false);
  retour.current = () => {
    if (pile.length <= 1) return false;
    setPile(pile.slice(0, -1));
    p.formulaireModifie(false);
    return true;
  };
  useEffect(() => {
    const ecouter = (e: Event) => {
      if (retour.current()) e.preventDefault();
    };
    window.addEventListener('korvel-back-module', ecouter);
    return () => window.removeEventListener('korvel-back-module', ecouter);
  }, []);

  const { vueChangee } = p;
  const type = typeDeVue(vue);
  useEffect(() => vueChangee(type), [type, vueChangee]);

  const { donneesModifiees } = p;
  const apresEcriture = useCallback(async () => {
    await recharger();
    donneesModifiees();
  }, [recharger, donneesModifiees]);

  const ongletActif: Onglet | null = vue.type === 'onglet' ? vue.onglet : null;

  return (
    <div className="korvel-loyers">
      {vue.type === 'onglet' && (
        <div className="korvel-loyers-onglets" role="tablist" aria-label="Loyers & Gérance">
          {ONGLETS.map((o) => (
            <button
              key={o.cle}
              type="button"
              role="tab"
              id={`korvel-loyers-onglet-${o.cle}`}
              aria-selected={ongletActif === o.cle}
              aria-controls="korvel-loyers-contenu"
              className="korvel-loyers-onglet"
              onClick={() => naviguer({ type: 'onglet', onglet: o.cle })}
            >
              {o.libelle}
            </button>
          ))}
        </div>
      )}
      {erreur && (
        <p className="korvel-erreur" role="alert">
          {erreur}
        </p>
      )}
      <Annonce vue={JSON.stringify(vue)} />
      <div id="korvel-loyers-contenu" role={vue.type === 'onglet' ? 'tabpanel' : undefined} aria-labelledby={ongletActif ? `korvel-loyers-onglet-${ongletActif}` : undefined}>
        {donnees ? (
          <Vue vue={vue} props={{ proprietes: p, donnees, aujourdhui: jour, naviguer, apresEcriture }} retour={() => retour.current()} />
        ) : (
          !erreur && (
            <p className="korvel-chargement" aria-busy="true">
              Chargement...
            </p>
          )
        )}
      </div>
    </div>
  );
}

function Vue({ vue, props, retour }: { vue: VueLoyers; props: PropsVueLoyers; retour: () => void }) {
  switch (vue.type) {
    case 'onglet':
      switch (vue.onglet) {
        case 'echeancier':
          return <OngletEcheancier {...props} />;
        case 'impayes':
          return <OngletImpayes {...props} />;
        case 'baux':
          return <OngletBaux {...props} />;
        case 'encaissements':
          return <OngletEncaissements {...props} />;
        case 'documents':
          return <OngletDocuments {...props} />;
        case 'proprietaires':
          return <OngletProprietaires {...props} />;
      }
      return null;
    case 'bail':
      return <PageBail {...props} id={vue.id} />;
    case 'formulaireBail':
      return <FormulaireBail {...props} id={vue.id} dossier={vue.dossier} fermer={retour} />;
    case 'formulaireEncaissement':
      return <FormulaireEncaissement {...props} id={vue.id} bail={vue.bail} fermer={retour} />;
  }
}

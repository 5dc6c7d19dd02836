// The input control of each field type, and the form body that lays them out in rows.
import { createContext, useContext, useId, useMemo, useState, type CSSProperties, type ReactNode } from 'react';
import type { DefinitionChamp } from '../../core/definition';
import { formaterMontant, formaterNombreSaisie, lireNombreSaisi } from '../../core/montants';
import { optionsReference, type FichesReferencees } from '../../core/references';
import { ChoixReference } from '../../ui/ChoixReference';
import { ChampDate } from './ChampDate';
import { disposerFormulaire, type DispositionChamp } from './disposition';
import { estCleTelephone, presenterChamp, type PresentationChamp } from './presentation';

export type Valeurs = Readonly<Record<string, unknown>>;

/** What a screen read for its reference fields, and whether it works on training records. */
export interface ReferencesEcran {
  fiches: FichesReferencees;
  formation: boolean;
}

/**
 * The records the reference fields of a screen point to, for the form's pickers and the labels of
 * its lists and record view; absent while they are being read (labels then show nothing).
 */
export const ContexteReferences = createContext<ReferencesEcran | undefined>(undefined);

function texte(valeur: unknown): string {
  return valeur === undefined || valeur === null ? '' : String(valeur);
}

interface ProprietesChamp {
  champ: DefinitionChamp;
  presentation: PresentationChamp;
  disposition: DispositionChamp | undefined;
  valeur: unknown;
  erreur: string | undefined;
  devise: string;
  onChange: (cle: string, valeur: unknown) => void;
}

function styleBoite(d: DispositionChamp | undefined): CSSProperties {
  return { '--korvel-ratio': `${d?.pourcentage ?? 100}%` } as CSSProperties;
}

function attributsBoite(d: DispositionChamp | undefined): Record<string, string | number | undefined> {
  return {
    'data-ligne': d?.ligne,
    'data-pourcentage': d?.pourcentage,
    'data-telephone': d?.telephone ?? 'full',
  };
}

/** A number input: the raw number while it has focus, grouped digits otherwise. */
function SaisieNombre(props: { id: string; decrit: string; champ: DefinitionChamp; valeur: unknown; placeholder: string; invalide: boolean; onChange: (v: number | '') => void }) {
  const [focus, setFocus] = useState(false);
  return (
    <input
      id={props.id}
      className="korvel-saisie"
      type="text"
      inputMode="numeric"
      autoComplete="off"
      placeholder={props.placeholder}
      aria-describedby={props.decrit}
      aria-invalid={props.invalide ? true : undefined}
      value={formaterNombreSaisie(props.valeur, props.champ.type, focus)}
      onFocus={() => setFocus(true)}
      onBlur={() => setFocus(false)}
      onChange={(e) => props.onChange(lireNombreSaisi(e.target.value))}
    />
  );
}

function Controle({ champ, presentation, valeur, erreur, devise, onChange, id, decrit }: ProprietesChamp & { id: string; decrit: string }): ReactNode {
  const invalide = Boolean(erreur);
  const commun = { id, 'aria-describedby': decrit, 'aria-invalid': invalide ? true : undefined } as const;
  switch (champ.type) {
    case 'textarea':
      return (
        <textarea {...commun} className="korvel-saisie korvel-zone" placeholder={presentation.placeholder} value={texte(valeur)} onChange={(e) => onChange(champ.cle, e.target.value)} />
      );
    case 'select':
    case 'statut': {
      const options = champ.options ?? [];
      const actuelle = texte(valeur);
      return (
        <select {...commun} className="korvel-saisie" value={actuelle} onChange={(e) => onChange(champ.cle, e.target.value)}>
          <option value="">Sélectionner...</option>
          {options.map((o) => (
            <option key={o} value={o}>
              {o}
            </option>
          ))}
          {/* A value from elsewhere (import, another device) that is not an option still shows. */}
          {actuelle !== '' && !options.includes(actuelle) && <option value={actuelle}>{actuelle}</option>}
        </select>
      );
    }
    case 'entier':
    case 'montant':
      return <SaisieNombre id={id} decrit={decrit} champ={champ} valeur={valeur} placeholder={presentation.placeholder} invalide={invalide} onChange={(v) => onChange(champ.cle, v)} />;
    case 'calcule':
      return <input {...commun} className="korvel-saisie korvel-calcule" type="text" readOnly value={typeof valeur === 'number' ? formaterMontant(valeur, devise) : texte(valeur)} />;
    default: {
      const telephone = estCleTelephone(champ.cle);
      return (
        <input
          {...commun}
          className="korvel-saisie"
          type={telephone ? 'tel' : 'text'}
          inputMode={telephone ? 'tel' : undefined}
          placeholder={presentation.placeholder}
          value={texte(valeur)}
          onChange={(e) => onChange(champ.cle, e.target.value)}
        />
      );
    }
  }
}

/** A reference field: the picker over the records of its store (real or training, as the screen). */
function ChampReference(p: ProprietesChamp) {
  const { champ, presentation, disposition } = p;
  const references = useContext(ContexteReferences);
  const table = champ.reference?.table ?? '';
  const valeur = texte(p.valeur);
  const options = useMemo(() => {
    const parId = references?.fiches.get(table);
    // While the records are being read, the chosen one is not shown as deleted.
    if (!references || !parId) return valeur === '' ? [] : [{ id: valeur, libelle: '…' }];
    const memes = [...parId.values()].filter((f) => (f['est_formation'] === true) === references.formation);
    return optionsReference(table, memes, (t) => references.fiches.get(t));
  }, [references, table, valeur]);
  return (
    <div className="korvel-boite-champ" style={styleBoite(disposition)} {...attributsBoite(disposition)} title={presentation.infobulle}>
      <ChoixReference
        id={`f-${champ.cle}`}
        libelle={presentation.libelleCourt}
        valeur={valeur}
        options={options}
        obligatoire={champ.obligatoire === true}
        {...(p.erreur ? { erreur: p.erreur } : {})}
        onChange={(id) => p.onChange(champ.cle, id)}
      />
    </div>
  );
}

export function ChampFormulaire(p: ProprietesChamp) {
  const base = useId();
  const { champ, presentation, disposition } = p;
  if (champ.type === 'reference') return <ChampReference {...p} />;
  if (champ.type === 'date') {
    return (
      <ChampDate
        cle={champ.cle}
        libelleCourt={presentation.libelleCourt}
        libelleComplet={champ.libelle}
        infobulle={presentation.infobulle}
        valeur={texte(p.valeur)}
        obligatoire={champ.obligatoire === true}
        erreur={p.erreur}
        style={styleBoite(disposition)}
        className="korvel-boite-champ"
        onChange={(t) => p.onChange(champ.cle, t)}
        donnees={attributsBoite(disposition)}
      />
    );
  }
  const id = `f-${champ.cle}`;
  const idIndice = `${base}-indice`;
  const idErreur = `${base}-erreur`;
  return (
    <div className="korvel-fchamp korvel-boite-champ" style={styleBoite(disposition)} {...attributsBoite(disposition)}>
      <div className="korvel-fchamp-tete">
        <label className="korvel-fchamp-libelle" htmlFor={id} title={presentation.infobulle}>
          {champ.obligatoire ? `${presentation.libelleCourt} *` : presentation.libelleCourt}
        </label>
        <span className="korvel-fchamp-aide" title={presentation.indice} aria-hidden="true">
          ?
        </span>
      </div>
      <Controle {...p} id={id} decrit={p.erreur ? `${idIndice} ${idErreur}` : idIndice} />
      <p className="korvel-fchamp-indice" id={idIndice}>
        {presentation.indice}
      </p>
      {p.erreur && (
        <p className="korvel-fchamp-erreur" id={idErreur}>
          {p.erreur}
        </p>
      )}
    </div>
  );
}

/** Every field of a definition, laid out in rows (side by side from 768 px, in pairs on phones). */
export function CorpsFormulaire(p: {
  champs: readonly DefinitionChamp[];
  valeurs: Valeurs;
  erreurs: Readonly<Record<string, string>>;
  devise: string;
  onChange: (cle: string, valeur: unknown) => void;
}) {
  const { champs, devise } = p;
  const presentations = useMemo(() => new Map(champs.map((c) => [c.cle, presenterChamp(c, devise)])), [champs, devise]);
  const disposition = useMemo(() => disposerFormulaire(champs, devise), [champs, devise]);
  return (
    <div className="korvel-formulaire-champs">
      {champs.map((champ) => (
        <ChampFormulaire
          key={champ.cle}
          champ={champ}
          presentation={presentations.get(champ.cle)!}
          disposition={disposition.get(champ.cle)}
          valeur={p.valeurs[champ.cle]}
          erreur={p.erreurs[champ.cle]}
          devise={devise}
          onChange={p.onChange}
        />
      ))}
    </div>
  );
}

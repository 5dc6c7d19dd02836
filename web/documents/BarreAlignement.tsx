// The alignment toolbar of a module list: the chosen cell or column, the scope of the next edits,
// and the horizontal, vertical and spacing choices.
import type { DefinitionModule } from '../core/definition';
import type { AlignementH, AlignementV, Densite } from './geometrie';
import { LIGNE_ENTETE, resoudreAlignement, type AlignementPartiel, type MiseEnPage } from './mise-en-page';
import './barre-alignement.css';

export type Portee = 'cellule' | 'colonne';

/** The cell being aligned: a record's cell (`ligne` its id, `rang` from 1) or a header (rang 0). */
export interface CibleAlignement {
  ligne: string;
  colonne: string;
  rang: number;
}

const HORIZONTAL: readonly [AlignementH, string][] = [['left', 'Gauche'], ['center', 'Centré'], ['right', 'Droite']];
const VERTICAL: readonly [AlignementV, string][] = [['top', 'Haut'], ['middle', 'Milieu'], ['bottom', 'Bas']];
const MARGES: readonly [Densite, string][] = [['compact', 'Compact'], ['normal', 'Normal'], ['confort', 'Confort']];

export function texteCible(definition: DefinitionModule, cible: CibleAlignement | null): string {
  if (!cible) return 'Cliquez sur une cellule du tableau';
  const libelle = definition.champs.find((c) => c.cle === cible.colonne)?.libelle ?? cible.colonne;
  return cible.ligne === LIGNE_ENTETE ? `En-tête · ${libelle}` : `Ligne ${cible.rang} · ${libelle}`;
}

export function BarreAlignement(p: {
  definition: DefinitionModule;
  miseEnPage: MiseEnPage;
  cible: CibleAlignement | null;
  portee: Portee;
  onPortee: (portee: Portee) => void;
  onAppliquer: (patch: AlignementPartiel) => void;
  onReinitialiser: () => void;
}) {
  const { cible } = p;
  const type = cible ? p.definition.champs.find((c) => c.cle === cible.colonne)?.type : undefined;
  const actif = cible
    ? resoudreAlignement(p.miseEnPage, cible.ligne, cible.colonne, type)
    : { h: 'left' as const, v: 'middle' as const, pad: p.miseEnPage.densiteGlobale };
  const bouton = (libelle: string, estActif: boolean, action: () => void, inactif = false) => (
    <button key={libelle} type="button" className={`korvel-bouton korvel-bouton-mini${estActif ? ' korvel-actif' : ''}`} aria-pressed={estActif} disabled={inactif} onClick={action}>
      {libelle}
    </button>
  );
  return (
    <div className="korvel-barre-alignement" role="toolbar" aria-label="Alignement et espacement des cellules du tableau">
      <span className="korvel-barre-alignement-cible" data-testid="cible-alignement">
        {texteCible(p.definition, cible)}
      </span>
      <span className="korvel-barre-alignement-groupe">
        <span>Portée</span>
        {bouton('Cellule', p.portee === 'cellule', () => p.onPortee('cellule'))}
        {bouton('Colonne', p.portee === 'colonne', () => p.onPortee('colonne'))}
      </span>
      <span className="korvel-barre-alignement-groupe">
        <span>Horizontal</span>
        {HORIZONTAL.map(([h, libelle]) => bouton(libelle, actif.h === h, () => p.onAppliquer({ h }), !cible))}
      </span>
      <span className="korvel-barre-alignement-groupe">
        <span>Vertical</span>
        {VERTICAL.map(([v, libelle]) => bouton(libelle, actif.v === v, () => p.onAppliquer({ v }), !cible))}
      </span>
      <span className="korvel-barre-alignement-groupe">
        <span>Marges</span>
        {MARGES.map(([pad, libelle]) => bouton(libelle, actif.pad === pad, () => p.onAppliquer({ pad })))}
      </span>
      <button type="button" className="korvel-bouton korvel-bouton-mini" onClick={p.onReinitialiser}>
        Réinitialiser
      </button>
    </div>
  );
}

// The settings screen: identity (edited in memory at once, stored by a save), document visuals,
// the display section with the form density, the encrypted backups and the example records, and
// the synchronisation packages.
import { useCallback, useEffect, useRef, useState, type ChangeEvent, type MouseEvent } from 'react';
import { chargerExemples, effacerExemples } from '../core/exemples';
import { compterEnregistrements } from '../core/lecture';
import { MAGASIN_DOCUMENTS } from '../core/magasins';
import { messageErreur } from '../core/natif';
import { PAYS, libelleOptionPays, paysParCode } from '../core/pays';
import type { Densite } from '../ui/densite';
import { HAUTEUR_MAX, HAUTEUR_MIN, ECART_MAX, ECART_MIN, densiteParDefaut } from '../ui/densite';
import { Champ, ChampTexte } from '../ui/Champ';
import { Icone } from '../ui/Icone';
import { BlocOrientations } from '../documents/BlocOrientations';
import { imageImprimableDuFichier } from '../documents/images';
import { MESSAGE_ENREGISTREMENT, changerPays, type Structure } from '../core/parametres';
import { BoutonsSauvegarde } from './BoutonsSauvegarde';
import { ReglagesLoyers } from './ReglagesLoyers';
import './parametres.css';

export const MESSAGE_VISUEL_IMPORTE = 'Visuel importé et activé pour vos documents A4.';
export const MESSAGE_IMAGE_ILLISIBLE = 'Impossible de charger ce fichier image.';
export const MESSAGE_MANUSCRIT = 'Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.';

/** What the file choice offers; WebP is redrawn as PNG on import, since documents print PNG and JPEG only. */
const TYPES_IMAGES = ['image/png', 'image/jpeg', 'image/webp'];

type Visuel = { champ: 'logoDataUrl' | 'signatureDataUrl' | 'cachetDataUrl'; drapeau: 'afficherLogo' | 'apposerSignature' | 'apposerCachet'; bouton: string; case: string; largeurMax: number };

const VISUELS: readonly Visuel[] = [
  { champ: 'logoDataUrl', drapeau: 'afficherLogo', bouton: 'Importer mon logo', case: 'Afficher mon logo sur les PDF', largeurMax: 80 },
  { champ: 'signatureDataUrl', drapeau: 'apposerSignature', bouton: 'Importer ma signature', case: 'Apposer ma signature', largeurMax: 80 },
  { champ: 'cachetDataUrl', drapeau: 'apposerCachet', bouton: 'Importer mon cachet', case: 'Apposer mon cachet', largeurMax: 44 },
];

export interface ProprietesParametres {
  structure: Structure;
  modifier: (s: Structure) => void;
  enregistrer: (s: Structure) => Promise<void>;
  telephone: boolean;
  densite: Densite;
  appliquerDensite: (valeurs: { hauteurChampPx: number; espacementLibellePx: number }) => void;
  utilisateur: string;
  peutEcrire: boolean;
  apresExemples: () => void;
  /** After a backup restore: the settings it carried, if any; the record counts are refreshed. */
  apresRestauration: (structure: Structure | undefined) => void;
}

export function EcranParametres(p: ProprietesParametres) {
  // Each report is a new object, so that the same text reported again is brought into view again.
  const [annonce, setAnnonce] = useState({ message: '' });
  const { message } = annonce;
  const setMessage = useCallback((texte: string) => setAnnonce({ message: texte }), []);
  const boiteMessage = useRef<HTMLDivElement>(null);
  // The box is at the top of the screen; backups, examples and images report from further down.
  useEffect(() => {
    if (annonce.message) boiteMessage.current?.scrollIntoView({ block: 'nearest' });
  }, [annonce]);
  const [occupe, setOccupe] = useState(false);
  const fichiers = useRef<Record<string, HTMLInputElement | null>>({});
  const { structure } = p;
  // Once a document is issued its number holds the installation code, which then stays as it is.
  const [codeFige, setCodeFige] = useState(false);
  useEffect(() => {
    let actif = true;
    compterEnregistrements(MAGASIN_DOCUMENTS).then(
      (n) => actif && setCodeFige(n > 0),
      () => undefined,
    );
    return () => {
      actif = false;
    };
  }, []);
  const unite = p.telephone ? 'dp' : 'px';

  const enregistrer = async (s: Structure, texte: string = MESSAGE_ENREGISTREMENT) => {
    setOccupe(true);
    try {
      await p.enregistrer(s);
      setMessage(texte);
    } catch (erreur) {
      setMessage(`Enregistrement impossible : ${messageErreur(erreur)}`);
    } finally {
      setOccupe(false);
    }
  };

  const champ = (cle: 'nomOrganisme' | 'villeSignature' | 'signataireFonction' | 'signataireNom' | 'mentionsDroite') => ({
    valeur: structure[cle],
    onChange: (texte: string) => p.modifier({ ...structure, [cle]: texte }),
  });

  const importer = async (v: Visuel, e: ChangeEvent<HTMLInputElement>) => {
    const fichier = e.target.files?.[0];
    // Reset so that choosing the same file again fires a change.
    e.target.value = '';
    if (!fichier) return;
    let donnees: string;
    try {
      // The file choice is only filtered, not enforced: the content says what the image is.
      donnees = await imageImprimableDuFichier(fichier);
    } catch {
      setMessage(MESSAGE_IMAGE_ILLISIBLE);
      return;
    }
    const s = { ...structure, [v.champ]: donnees, [v.drapeau]: true };
    p.modifier(s);
    await enregistrer(s, MESSAGE_VISUEL_IMPORTE);
  };

  const exemples = async (generer: boolean) => {
    setOccupe(true);
    try {
      const n = generer ? await chargerExemples(p.utilisateur) : await effacerExemples(p.utilisateur);
      setMessage(generer ? `${n} exemples créés.` : `${n} exemples supprimés (vos fiches réelles sont préservées).`);
    } catch (erreur) {
      setMessage(`Opération impossible : ${messageErreur(erreur)}`);
    } finally {
      setOccupe(false);
      p.apresExemples();
    }
  };

  const sauter = (id: string) => (e: MouseEvent) => {
    e.preventDefault();
    document.getElementById(id)?.scrollIntoView({ block: 'start' });
  };
  const defaut = densiteParDefaut(p.telephone);

  return (
    <div className="korvel-parametres">
      <nav className="korvel-liens-sections korvel-telephone-seulement" aria-label="Sections des paramètres">
        <a href="#korvel-identite" onClick={sauter('korvel-identite')}>Identité</a>
        <a href="#korvel-loyers" onClick={sauter('korvel-loyers')}>Loyers</a>
        <a href="#korvel-visuels" onClick={sauter('korvel-visuels')}>Visuels A4</a>
        <a href="#korvel-orientation" onClick={sauter('korvel-orientation')}>Orientation</a>
        <a href="#korvel-affichage" onClick={sauter('korvel-affichage')}>Affichage</a>
      </nav>
      {message && (
        <div ref={boiteMessage} className="korvel-info korvel-message" role="status">
          <span>{message}</span>
          <button type="button" className="korvel-bouton korvel-bouton-petit" onClick={() => setMessage('')}>
            Fermer
          </button>
        </div>
      )}
      <section id="korvel-identite" className="korvel-section">
        <h2>Identité de votre entreprise et documents A4</h2>
        <div className="korvel-grille-champs">
          <ChampTexte libelle="Entreprise *" {...champ('nomOrganisme')} />
          <Champ libelle="Pays & devise">
            {/* An unknown stored code shows the country it resolves to everywhere else. */}
            <select value={paysParCode(structure.paysCode).code} onChange={(e) => p.modifier(changerPays(structure, e.target.value))}>
              {PAYS.map((pays) => (
                <option key={pays.code} value={pays.code}>
                  {libelleOptionPays(pays)}
                </option>
              ))}
            </select>
          </Champ>
          <ChampTexte libelle="Ville signature" {...champ('villeSignature')} />
          <ChampTexte libelle="Fonction" {...champ('signataireFonction')} />
          <ChampTexte libelle="Signataire" {...champ('signataireNom')} />
          <Champ libelle="Mentions en-tête A4" className="korvel-champ-large">
            <textarea rows={3} value={structure.mentionsDroite} onChange={(e) => p.modifier({ ...structure, mentionsDroite: e.target.value })} />
          </Champ>
        </div>
        <div className="korvel-actions">
          <button type="button" className="korvel-bouton korvel-bouton-primaire" disabled={occupe} onClick={() => void enregistrer(structure)}>
            Enregistrer l'identité
          </button>
        </div>
      </section>
      <section id="korvel-loyers" className="korvel-section">
        <h2>Loyers &amp; Gérance</h2>
        <ReglagesLoyers structure={structure} occupe={occupe} codeFige={codeFige} modifier={p.modifier} enregistrer={(s) => void enregistrer(s, 'Réglages des loyers enregistrés.')} />
      </section>
      <section id="korvel-visuels" className="korvel-section">
        <h2>Logo, signature et cachet client sur vos documents A4 (UNI-17)</h2>
        <div className="korvel-visuels">
          {VISUELS.map((v) => (
            <div key={v.champ} className="korvel-visuel">
              <input
                ref={(el) => {
                  fichiers.current[v.champ] = el;
                }}
                type="file"
                accept={TYPES_IMAGES.join(',')}
                hidden
                onChange={(e) => void importer(v, e)}
              />
              <button type="button" className="korvel-bouton" disabled={occupe} onClick={() => fichiers.current[v.champ]?.click()}>
                <Icone nom="importer" />
                {v.bouton}
              </button>
              <label className="korvel-case">
                <input
                  type="checkbox"
                  checked={structure[v.drapeau]}
                  disabled={occupe}
                  onChange={(e) => {
                    const s = { ...structure, [v.drapeau]: e.target.checked };
                    p.modifier(s);
                    void enregistrer(s);
                  }}
                />
                {v.case}
              </label>
              {structure[v.champ] && <img className="korvel-apercu-visuel" src={structure[v.champ]} alt="" style={{ maxWidth: v.largeurMax }} height={34} />}
            </div>
          ))}
        </div>
        <div className="korvel-actions">
          <button
            type="button"
            className="korvel-bouton"
            disabled={occupe}
            onClick={() => {
              const s = { ...structure, apposerSignature: false, apposerCachet: false };
              p.modifier(s);
              void enregistrer(s, MESSAGE_MANUSCRIT);
            }}
          >
            Retour au manuscrit
          </button>
        </div>
      </section>
      <section id="korvel-orientation" className="korvel-section">
        <h2>Orientation par défaut des impressions et exports PDF</h2>
        <BlocOrientations onMessage={setMessage} />
      </section>
      <section id="korvel-affichage" className="korvel-section">
        <h2>Affichage des formulaires, sauvegardes chiffrées et exemples</h2>
        <div className="korvel-densite">
          <Champ libelle={`Hauteur (${p.densite.hauteurChampPx} ${unite})`}>
            <input
              type="range"
              min={HAUTEUR_MIN}
              max={HAUTEUR_MAX}
              value={p.densite.hauteurChampPx}
              onChange={(e) => p.appliquerDensite({ hauteurChampPx: Number(e.target.value), espacementLibellePx: p.densite.espacementLibellePx })}
            />
          </Champ>
          <Champ libelle={`Écart libellé (${p.densite.espacementLibellePx} ${unite})`}>
            <input
              type="range"
              min={ECART_MIN}
              max={ECART_MAX}
              value={p.densite.espacementLibellePx}
              onChange={(e) => p.appliquerDensite({ hauteurChampPx: p.densite.hauteurChampPx, espacementLibellePx: Number(e.target.value) })}
            />
          </Champ>
          <div className="korvel-carte-apercu">
            <h3>Aperçu immédiat (mémorisé pour votre compte)</h3>
            <Champ libelle="Exemple de libellé">
              <input readOnly value={p.telephone ? 'Saisie 40 dp / 2 dp — compacte et confortable' : 'Saisie confortable 16 px — hauteur et espacement appliqués'} />
            </Champ>
          </div>
          <button
            type="button"
            className="korvel-bouton"
            onClick={() => p.appliquerDensite({ hauteurChampPx: defaut.hauteurChampPx, espacementLibellePx: defaut.espacementLibellePx })}
          >
            {p.telephone ? 'Rétablir par défaut (40 dp / 2 dp)' : 'Rétablir les valeurs par défaut'}
          </button>
        </div>
        <div className="korvel-actions">
          <BoutonsSauvegarde structure={structure} utilisateur={p.utilisateur} disabled={occupe} onMessage={setMessage} apresRestauration={p.apresRestauration} />
        </div>
        {p.peutEcrire && (
          <div className="korvel-actions">
            <button type="button" className="korvel-bouton" disabled={occupe} onClick={() => void exemples(true)}>
              Générer des exemples
            </button>
            <button type="button" className="korvel-bouton korvel-bouton-destructif" disabled={occupe} onClick={() => void exemples(false)}>
              Effacer les exemples
            </button>
          </div>
        )}
      </section>
    </div>
  );
}

// One A4 sheet of the preview, drawn in HTML at true proportions: organisation header, title,
// the rows of its page, and on the last page the totals and the signature block.
import type { CSSProperties } from 'react';
import { aujourdhui } from '../core/dates';
import { lignesParPage, sousTitre, tailleFeuille } from './apercu';
import { formatA4, MESURES_DENSITE, type AlignementH, type Orientation } from './geometrie';
import type { Alignement } from './mise-en-page';
import { fonctionSignataire, imagesAppliquees, villeOuBlanc } from './pdf';
import type { RequeteDocument } from './requete';

function styleCellule(a: Alignement | undefined, repli: AlignementH | undefined, r: RequeteDocument): CSSProperties {
  return {
    textAlign: a?.h ?? repli ?? 'left',
    verticalAlign: a?.v ?? 'middle',
    padding: MESURES_DENSITE[a?.pad ?? r.densiteTableau ?? 'normal'].paddingCss,
  };
}

export function FeuilleA4({ r, page, pages, orientation, typeDocument }: { r: RequeteDocument; page: number; pages: number; orientation: Orientation; typeDocument: 'fiche' | 'liste' }) {
  const s = r.structure;
  const images = imagesAppliquees(s);
  const parPage = lignesParPage(orientation);
  const derniere = page === pages - 1;
  const lignes = r.lignes.slice(page * parPage, (page + 1) * parPage);
  const feuille = tailleFeuille(orientation);
  const meta = [s.mentionsDroite, r.reference ? `Réf. : ${r.reference}` : '', `Date : ${r.dateDocument || aujourdhui()}`, `Format : ${formatA4(orientation)}`]
    .filter((l) => l && l !== '')
    .join('\n');
  return (
    <div className={`korvel-a4-feuille korvel-a4-${orientation}`} style={{ width: feuille.largeur, minHeight: feuille.hauteur }} data-page={page + 1}>
      <div className="korvel-a4-bande" aria-hidden="true" />
      <div className="korvel-a4-entete">
        <div>
          <div className="korvel-a4-organisme">{s.nomOrganisme}</div>
          {(s.niveaux ?? []).filter((n) => n.trim() !== '').map((n, i) => (
            <div key={i} className="korvel-a4-niveau">
              {n}
            </div>
          ))}
        </div>
        <div className="korvel-a4-logo">{images.logo && <img src={images.logo} alt="Logo" />}</div>
        <div className="korvel-a4-meta">{meta}</div>
      </div>
      <h3 className="korvel-a4-titre">{r.titre}</h3>
      <p className="korvel-a4-sous-titre">{sousTitre(orientation, r.entetes.length)}</p>
      {r.entetes.length > 0 && (
        <table className={`korvel-a4-table${typeDocument === 'fiche' ? ' korvel-a4-table-fiche' : ''}`}>
          <thead>
            <tr>
              {r.entetes.map((t, i) => (
                <th key={i} style={styleCellule(r.alignementsEntetes?.[i], r.alignements?.[i], r)}>
                  {t}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {lignes.map((ligne, k) => {
              const rang = page * parPage + k;
              return (
                <tr key={rang}>
                  {r.entetes.map((_, i) => (
                    <td key={i} style={styleCellule(r.alignementsCellules?.[rang]?.[i], r.alignements?.[i], r)}>
                      {ligne[i] ?? ''}
                    </td>
                  ))}
                </tr>
              );
            })}
          </tbody>
          {derniere && r.ligneTotaux && r.ligneTotaux.length > 0 && (
            <tfoot>
              <tr className="korvel-a4-totaux">
                {r.entetes.map((_, i) => (
                  <td key={i} style={{ textAlign: r.alignements?.[i] ?? (i === 0 ? 'left' : 'right') }}>
                    {r.ligneTotaux?.[i] ?? ''}
                  </td>
                ))}
              </tr>
            </tfoot>
          )}
        </table>
      )}
      {derniere && r.signable && (
        <div className="korvel-a4-signature">
          <div className="korvel-a4-fait">{`Fait à ${villeOuBlanc(s.villeSignature)}, le ${r.dateDocument || aujourdhui()}`}</div>
          <div className="korvel-a4-fonction">{fonctionSignataire(s.signataireFonction)}</div>
          {images.signature || images.cachet ? (
            <>
              <div className="korvel-a4-images">
                {images.signature && <img className="korvel-a4-image-signature" src={images.signature} alt="Signature" />}
                {images.cachet && <img className="korvel-a4-image-cachet" src={images.cachet} alt="Cachet" />}
              </div>
              <div className="korvel-a4-importee">Signature importée</div>
            </>
          ) : (
            <div className="korvel-a4-manuscrite">Signature et cachet</div>
          )}
          {s.signataireNom && s.signataireNom.trim() !== '' && (
            <div className="korvel-a4-signataire">{[s.signataireTitre, s.signataireNom].filter((x) => x && x.trim() !== '').join(' ')}</div>
          )}
        </div>
      )}
      <div className="korvel-a4-espace" />
      <div className="korvel-a4-pied">
        <span>{s.nomOrganisme}</span>
        <strong>{`${formatA4(orientation)} · Page ${page + 1} / ${pages}`}</strong>
      </div>
    </div>
  );
}

// The on-screen rendition of a title: the same identity, references and signature block as the
// PDF, on a white card in both themes.
import { EDITEUR, texteEditeur } from '../core/editeur';
import { IMAGES_EDITEUR } from './images-editeur';
import { declarationApercu, titreEnTete, type RequeteTitre } from './titre';

export function ApercuTitre({ requete: r }: { requete: RequeteTitre }) {
  return (
    <div className="korvel-titre-apercu">
      <div className="korvel-titre-bande" aria-hidden="true" />
      <div className="korvel-titre-entete">
        <div>
          <strong className="korvel-titre-marque">{EDITEUR.nom}</strong>
          <em>{EDITEUR.slogan}</em>
          <span>{`WhatsApp officiel : ${texteEditeur(EDITEUR.telephoneAssistance)}`}</span>
        </div>
        <img src={IMAGES_EDITEUR.logo} alt="Logo officiel KORVEL" height={52} />
        <div className="korvel-titre-references">
          <span>
            <b>Réf. :</b> {r.reference}
          </span>
          <span>{`Réussite : ${r.dateReussite}`}</span>
          <span>{`Délivré le : ${r.dateDelivrance}`}</span>
        </div>
      </div>
      <p className="korvel-titre-intitule">{titreEnTete(r.typeTitre)}</p>
      <p className="korvel-titre-apprenant">{r.apprenant}</p>
      <p className="korvel-titre-declaration">{declarationApercu(r)}</p>
      <div className="korvel-titre-signature">
        <span>{`Fait à ${EDITEUR.villeDelivrance}, le ${r.dateDelivrance}`}</span>
        <strong className="korvel-titre-pour">{`POUR ${EDITEUR.nom}`}</strong>
        <strong>{EDITEUR.signataireTitre}</strong>
        <div className="korvel-titre-images">
          <img className="korvel-titre-paraphe" src={IMAGES_EDITEUR.signature} alt="Signature" />
          <img className="korvel-titre-cachet" src={IMAGES_EDITEUR.cachet} alt="Cachet officiel KORVEL" />
        </div>
        <span className="korvel-titre-filet" aria-hidden="true" />
        <strong className="korvel-titre-signataire">{EDITEUR.signataireNom}</strong>
      </div>
    </div>
  );
}

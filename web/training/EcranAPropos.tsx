// The about screen: the application's identity, the publisher's contacts and its card with the
// signatory's signature and stamp.
import { EDITEUR, texteEditeur } from '../core/editeur';
import { NOM_APPLICATION, OBJET_APPLICATION, VERSION_APPLICATION } from '../core/identite';
import { IMAGES_EDITEUR } from './images-editeur';
import './aide.css';

export function EcranAPropos() {
  return (
    <section className="korvel-section korvel-apropos">
      <div className="korvel-apropos-tete">
        <img className="korvel-apropos-icone" src="./favicon.svg" alt={`Logo HDR ${NOM_APPLICATION}`} width={58} height={58} />
        <span className="korvel-apropos-plaque">
          <img src={IMAGES_EDITEUR.logo} alt="Logo officiel KORVEL" height={40} />
        </span>
        <div>
          <h2>{`À propos — ${NOM_APPLICATION}`}</h2>
          <p className="korvel-apropos-version">{`Version publique ${VERSION_APPLICATION}`}</p>
        </div>
      </div>
      <p>{OBJET_APPLICATION}</p>
      <p className="korvel-apropos-contacts">
        <strong>Version publique :</strong> {VERSION_APPLICATION}
        <br />
        <strong>Assistance officielle KORVEL (WhatsApp) :</strong> {texteEditeur(EDITEUR.telephoneAssistance)}
        <br />
        <strong>Portail officiel :</strong> {texteEditeur(EDITEUR.siteWeb)}
      </p>
      <hr className="korvel-apropos-filet" />
      <div className="korvel-apropos-editeur">
        <p className="korvel-apropos-libelle">Éditeur officiel</p>
        <p className="korvel-apropos-slogan">{EDITEUR.slogan}</p>
        <div className="korvel-apropos-signature">
          <strong className="korvel-apropos-pour">{`POUR ${EDITEUR.nom}`}</strong>
          <strong className="korvel-apropos-titre">{EDITEUR.signataireTitre}</strong>
          <div className="korvel-apropos-images">
            <img className="korvel-apropos-paraphe" src={IMAGES_EDITEUR.signature} alt="Signature" />
            <img className="korvel-apropos-cachet" src={IMAGES_EDITEUR.cachet} alt="Cachet officiel KORVEL" />
          </div>
          <span className="korvel-apropos-trait" aria-hidden="true" />
          <strong className="korvel-apropos-nom">{EDITEUR.signataireNom}</strong>
        </div>
      </div>
    </section>
  );
}

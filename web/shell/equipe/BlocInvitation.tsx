// The invitation on display: code, exact link, the whole WhatsApp message, the copy and send
// buttons, and the QR code of the link on a white card.
import { useMemo } from 'react';
import { qrCodeSvg } from '../../documents/qr';
import type { Invitation } from '../../security/invitations';
import { Icone } from '../../ui/Icone';

export function BlocInvitation(p: {
  invitation: Invitation;
  message: string;
  onCopierLien: () => void;
  onCopierMessage: () => void;
  onWhatsApp: () => void;
}) {
  const { invitation } = p;
  const qr = useMemo(() => qrCodeSvg(invitation.lien_local, 200), [invitation.lien_local]);
  return (
    <section className="korvel-equipe-invitation" aria-label={`Invitation ${invitation.code}`}>
      <div className="korvel-equipe-invitation-texte">
        <p className="korvel-equipe-code">
          Code d'invitation 15 minutes : <strong>{invitation.code}</strong>
        </p>
        <p className="korvel-equipe-lien">
          Lien exact : <code>{invitation.lien_local}</code>
        </p>
        <pre className="korvel-equipe-message">{p.message}</pre>
        <div className="korvel-actions">
          <button type="button" className="korvel-bouton" onClick={p.onCopierLien}>
            <Icone nom="copier" />
            Copier le lien
          </button>
          <button type="button" className="korvel-bouton" onClick={p.onCopierMessage}>
            <Icone nom="copier" />
            Copier l'invitation
          </button>
          <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={p.onWhatsApp}>
            <Icone nom="partage" />
            Envoyer sur WhatsApp
          </button>
        </div>
      </div>
      <figure className="korvel-equipe-qr">
        <img src={qr} width={176} height={176} alt={`QR Code invitation ${invitation.code}`} />
        <figcaption>Scanner pour rejoindre</figcaption>
      </figure>
    </section>
  );
}

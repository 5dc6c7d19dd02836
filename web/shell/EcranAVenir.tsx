// Screens whose content arrives in a later version: their title and one honest line, nothing inert.
import '../security/carte.css';

export function EcranAVenir({ description }: { description: string }) {
  return (
    <section className="korvel-section korvel-a-venir">
      <p>{description}</p>
    </section>
  );
}

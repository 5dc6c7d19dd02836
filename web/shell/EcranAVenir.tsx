// Screens whose content arrives in a later version: their title and one honest line, nothing inert.

export function EcranAVenir({ description }: { description: string }) {
  return (
    <section className="korvel-section korvel-a-venir">
      <p>{description}</p>
    </section>
  );
}

// The end of a list drawn a slice at a time: what is left, and a button that draws the next slice
// (the list also grows by itself as the end comes near the screen).
export function SuiteListe({ reste, sentinelle, suite }: { reste: number; sentinelle: (e: HTMLElement | null) => void; suite: () => void }) {
  if (reste <= 0) return null;
  return (
    <div className="korvel-loyers-suite" ref={sentinelle}>
      <button type="button" className="korvel-bouton korvel-bouton-petit" onClick={suite}>
        {`Afficher la suite (${reste} de plus)`}
      </button>
    </div>
  );
}

// Interface icons: decorative images drawn from the SVG files of the asset store.
export function Icone({ nom, taille = 20 }: { nom: string; taille?: number }) {
  return <img className="korvel-icone" src={`./icones/${nom}.svg`} alt="" aria-hidden="true" width={taille} height={taille} />;
}

/** The application's wordmark, drawn inline so it follows the theme's text colour. */
export function Marque() {
  return (
    <svg className="korvel-marque" viewBox="0 0 112 24" width="112" height="24" aria-hidden="true" focusable="false">
      <text x="0" y="18" fontFamily="Inter, system-ui, sans-serif" fontSize="19" fontWeight="800" letterSpacing="2" fill="currentColor">
        KORVEL
      </text>
      <rect x="0" y="21" width="30" height="3" rx="1.5" fill="#E8A808" />
    </svg>
  );
}

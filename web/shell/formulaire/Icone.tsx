// An interface icon of the asset set, decorative: the button around it carries the name.
export function Icone({ nom, taille = 20 }: { nom: string; taille?: number }) {
  return <img className="korvel-icone" src={`./icones/${nom}.svg`} alt="" aria-hidden="true" width={taille} height={taille} />;
}

// One-line title fitting: shrink the size, then the letter spacing, then the size again, until
// the text fits its box.

export interface BoiteTitre {
  /** Width of the box in pixels (0 when unknown). */
  largeurBoite(): number;
  /** Width of the content at the current size and spacing. */
  largeurContenu(): number;
  poser(taillePx: number, espacementEm: number): void;
}

export function ajusterTitre(boite: BoiteTitre, min: number, max: number): { taille: number; espacement: number } {
  let taille = max;
  let espacement = 0;
  boite.poser(taille, espacement);
  const largeur = boite.largeurBoite();
  if (!(largeur >= 40)) return { taille, espacement };
  const plancher = Math.max(min, 11.2);
  for (let pas = 0; pas < 60 && boite.largeurContenu() > largeur + 0.5; pas++) {
    if (taille > plancher) taille = Math.max(plancher, taille - 0.4);
    else if (espacement > -0.04) espacement = Math.max(-0.04, espacement - 0.005);
    else if (taille > min) taille = Math.max(min, taille - 0.3);
    else break;
    taille = Math.round(taille * 1000) / 1000;
    espacement = Math.round(espacement * 10000) / 10000;
    boite.poser(taille, espacement);
  }
  return { taille, espacement };
}

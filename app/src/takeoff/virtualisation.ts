// Which rows of a fixed-height list are rendered: those in view and a margin
// of rows beyond each edge.
export const MARGE_DE_LIGNES = 20;

export function plageVisible(defilement: number, hauteurVue: number, hauteurLigne: number, total: number, marge = MARGE_DE_LIGNES): { debut: number; fin: number } {
  const premiere = Math.floor(Math.max(0, defilement) / hauteurLigne);
  const derniere = Math.ceil((Math.max(0, defilement) + Math.max(0, hauteurVue)) / hauteurLigne);
  return { debut: Math.max(0, premiere - marge), fin: Math.min(total, derniere + marge) };
}

/** The scroll position that brings a row into view, or null when it is already in view. */
export function defilementPourVoir(index: number, defilement: number, hauteurVue: number, hauteurLigne: number): number | null {
  const haut = index * hauteurLigne;
  const bas = haut + hauteurLigne;
  if (haut < defilement) return haut;
  if (bas > defilement + hauteurVue) return bas - hauteurVue;
  return null;
}

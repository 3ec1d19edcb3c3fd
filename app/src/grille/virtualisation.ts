// Which rows of a fixed-height list are rendered: those in view and a margin
// of rows beyond each edge.
export const MARGE_DE_LIGNES = 20;

export function plageVisible(
  defilement: number,
  hauteurVue: number,
  hauteurLigne: number,
  total: number,
  marge = MARGE_DE_LIGNES,
): { debut: number; fin: number } {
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

/**
 * The key of a rendered row: its index modulo the most rows ever rendered at
 * once, so that every row in the range has its own. A row scrolling out lends
 * its elements to the one scrolling in, and a pass over a large take-off
 * updates some hundred rows instead of making and dropping thirty DOM nodes
 * for every row it passes (whose collection made frames miss their time).
 */
export function clesDesPlaces(hauteurVue: number, hauteurLigne: number, marge = MARGE_DE_LIGNES): (index: number) => string {
  const places = Math.ceil(Math.max(0, hauteurVue) / hauteurLigne) + 2 * marge + 2;
  return (index) => `place-${index % places}`;
}

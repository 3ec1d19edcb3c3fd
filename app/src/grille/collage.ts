// Paste from a spreadsheet: tab-separated cells, rows at line breaks,
// written from the selected cell rightwards and downwards as one change.

export function lireCollage(texte: string): string[][] {
  const lignes = texte.split(/\r\n|\n|\r/);
  if (lignes.length > 1 && lignes[lignes.length - 1] === '') lignes.pop();
  return lignes.map((l) => l.split('\t'));
}

export interface Changement {
  id: string;
  champs: Record<string, unknown>;
}

/**
 * The field changes of a pasted block over the displayed rows. `champsDe`
 * converts one value for one cell and gives the fields to write, or null to
 * skip the cell (not editable, unreadable value, or nothing changes). The
 * columns are the grid's, in logical order.
 */
export function changementsDuCollage<L extends { id: string }, K extends string>(
  tableau: string[][],
  lignes: readonly L[],
  colonnes: readonly K[],
  depart: { ligne: number; colonne: K },
  champsDe: (ligne: L, colonne: K, texte: string) => Record<string, unknown> | null,
): Changement[] {
  const parId = new Map<string, Changement>();
  const premiereColonne = colonnes.indexOf(depart.colonne);
  tableau.forEach((valeurs, i) => {
    const ligne = lignes[depart.ligne + i];
    if (!ligne) return;
    valeurs.forEach((texte, j) => {
      const colonne = colonnes[premiereColonne + j];
      if (!colonne) return;
      const champs = champsDe(ligne, colonne, texte);
      if (!champs) return;
      const c = parId.get(ligne.id);
      if (c) Object.assign(c.champs, champs);
      else parId.set(ligne.id, { id: ligne.id, champs: { ...champs } });
    });
  });
  return [...parId.values()];
}

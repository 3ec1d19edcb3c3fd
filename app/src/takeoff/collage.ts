// Paste from a spreadsheet: tab-separated cells, rows at line breaks,
// written from the selected cell rightwards and downwards as one change.
import type { Noeud } from '../engine/types';
import { COLONNES, type Colonne } from './colonnes';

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
 * skip the cell (not editable, unreadable value, or nothing changes).
 */
export function changementsDuCollage<L extends { noeud: Noeud }>(
  tableau: string[][],
  lignes: readonly L[],
  depart: { ligne: number; colonne: Colonne },
  champsDe: (ligne: L, colonne: Colonne, texte: string) => Record<string, unknown> | null,
): Changement[] {
  const parId = new Map<string, Changement>();
  const premiereColonne = COLONNES.indexOf(depart.colonne);
  tableau.forEach((valeurs, i) => {
    const ligne = lignes[depart.ligne + i];
    if (!ligne) return;
    valeurs.forEach((texte, j) => {
      const colonne = COLONNES[premiereColonne + j];
      if (!colonne) return;
      const champs = champsDe(ligne, colonne, texte);
      if (!champs) return;
      const c = parId.get(ligne.noeud.id);
      if (c) Object.assign(c.champs, champs);
      else parId.set(ligne.noeud.id, { id: ligne.noeud.id, champs: { ...champs } });
    });
  });
  return [...parId.values()];
}

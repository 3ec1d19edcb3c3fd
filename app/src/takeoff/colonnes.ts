// The grid's columns and which record field each one edits.
import type { Dimension, Noeud } from '../engine/types';

export const COLONNES = ['code', 'designation', 'unite', 'nombre', 'longueur', 'largeur', 'hauteur', 'formule', 'quantite'] as const;
export type Colonne = (typeof COLONNES)[number];

export const DIMENSIONS: readonly Dimension[] = ['longueur', 'largeur', 'hauteur'];
const NUMERIQUES: ReadonlySet<Colonne> = new Set(['nombre', 'longueur', 'largeur', 'hauteur', 'quantite']);

export function estNumerique(colonne: Colonne): boolean {
  return NUMERIQUES.has(colonne);
}

export function estDimension(colonne: Colonne): colonne is Dimension {
  return (DIMENSIONS as readonly string[]).includes(colonne);
}

/** The field a column edits on this node, or null when the node's record has none. */
export function champDe(noeud: Noeud, colonne: Colonne): string | null {
  if (colonne === 'quantite') return noeud.type === 'poste' ? 'quantiteSaisie' : null;
  return colonne in noeud ? colonne : null;
}

/** The stored text behind a cell ('' when the column maps to no field). */
export function texteStocke(noeud: Noeud, colonne: Colonne): string {
  const champ = champDe(noeud, colonne);
  if (!champ) return '';
  const v = (noeud as unknown as Record<string, unknown>)[champ];
  return typeof v === 'string' ? v : '';
}

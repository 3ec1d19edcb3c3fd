// Keys of the grid when no cell is being edited, as commands. Shortcuts
// with Ctrl or ⌘ belong to the screen's action table (see actions.ts).
export type Commande =
  | { type: 'deplacer'; lignes: number; colonnes: number }
  | { type: 'effacerSelection' }
  | { type: 'editer' }
  | { type: 'vider' }
  | { type: 'saisir'; texte: string };

export interface Touche {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

/**
 * The command of a key, or null for keys the grid leaves alone (copy and paste
 * arrive as clipboard events). The columns are in logical order: in a
 * right-to-left page the grid is mirrored, so the arrow pointing left moves
 * to the next column.
 */
export function commandeDeTouche(t: Touche, droiteAGauche: boolean): Commande | null {
  if (t.ctrlKey || t.metaKey) return null;
  const sens = droiteAGauche ? -1 : 1;
  switch (t.key) {
    case 'ArrowUp':
      return { type: 'deplacer', lignes: -1, colonnes: 0 };
    case 'ArrowDown':
      return { type: 'deplacer', lignes: 1, colonnes: 0 };
    case 'ArrowLeft':
      return { type: 'deplacer', lignes: 0, colonnes: -sens };
    case 'ArrowRight':
      return { type: 'deplacer', lignes: 0, colonnes: sens };
    case 'Tab':
      return { type: 'deplacer', lignes: 0, colonnes: t.shiftKey ? -1 : 1 };
    case 'Escape':
      return { type: 'effacerSelection' };
    case 'Enter':
    case 'F2':
      return { type: 'editer' };
    case 'Delete':
    case 'Backspace':
      return { type: 'vider' };
  }
  if ([...t.key].length === 1 && !t.altKey) return { type: 'saisir', texte: t.key };
  return null;
}

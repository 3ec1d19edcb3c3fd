// Keys of the grid when no cell is being edited, as commands.
export type Commande =
  | { type: 'annuler' }
  | { type: 'retablir' }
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

/** The command of a key, or null for keys the grid leaves alone (copy and paste arrive as clipboard events). */
export function commandeDeTouche(t: Touche, droiteAGauche: boolean): Commande | null {
  const commande = t.ctrlKey || t.metaKey;
  if (commande) {
    if (t.altKey) return null;
    const k = t.key.toLowerCase();
    if (k === 'z') return { type: t.shiftKey ? 'retablir' : 'annuler' };
    if (k === 'y') return { type: 'retablir' };
    return null;
  }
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

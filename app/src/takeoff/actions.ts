// The toolbar's actions and, for each, why it cannot apply right now.
import type { Noeud } from '../engine/types';
import type { Rang } from './vue-metre';

export const ACTIONS = [
  'importer', 'lot', 'poste', 'ligne', 'deduction',
  'dupliquer', 'supprimer', 'monter', 'descendre', 'desindenter', 'indenter',
  'annuler', 'retablir', 'details',
] as const;
export type Action = (typeof ACTIONS)[number];

export type Raison =
  | 'verrou' | 'ligne' | 'selection' | 'premier' | 'dernier'
  | 'ligneReste' | 'racine' | 'lotAuDessus' | 'rienAnnuler' | 'rienRetablir';

export interface EtatActions {
  /** The selected node with its place among its siblings. */
  selection: { noeud: Noeud; rang: Rang } | null;
  verrou: boolean;
  passe: number;
  futur: number;
}

/** The reason the action is disabled, or null when it applies. */
export function raisonIndisponible(action: Action, e: EtatActions): Raison | null {
  if (action === 'details') return null;
  if (e.verrou) return 'verrou';
  const s = e.selection?.noeud;
  switch (action) {
    case 'importer':
    case 'lot':
    case 'poste':
      return null;
    case 'ligne':
    case 'deduction':
      return !s || s.type === 'lot' ? 'ligne' : null;
    case 'annuler':
      return e.passe === 0 ? 'rienAnnuler' : null;
    case 'retablir':
      return e.futur === 0 ? 'rienRetablir' : null;
  }
  if (!s || !e.selection) return 'selection';
  const { index, nombre, precedent } = e.selection.rang;
  switch (action) {
    case 'monter':
      return index <= 0 ? 'premier' : null;
    case 'descendre':
      return index >= nombre - 1 ? 'dernier' : null;
    case 'desindenter':
      if (s.type === 'ligne') return 'ligneReste';
      return s.parent === 'racine' ? 'racine' : null;
    case 'indenter':
      if (s.type === 'ligne') return 'ligneReste';
      return index > 0 && precedent === 'lot' ? null : 'lotAuDessus';
  }
  return null;
}

/** What pointing at an enabled button shows on the selected rows. */
export function apercuDe(action: Action): 'supprimer' | 'portee' | null {
  if (action === 'supprimer') return 'supprimer';
  return ['dupliquer', 'monter', 'descendre', 'indenter', 'desindenter'].includes(action) ? 'portee' : null;
}

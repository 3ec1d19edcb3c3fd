// Which cells can be edited, and which are shown as not applicable.
import type { Dimension, Metre, Noeud } from '../engine/types';
import { champDe, estDimension, type Colonne } from './colonnes';
import { enfantsDe } from './arbre';

export interface ContexteRegles {
  metre: Metre;
  verrou: boolean;
  /** Dimensions used by a unit text (the engine's reader). */
  dimensionsDe: (unite: string) => Dimension[];
}

export function formuleDefinie(noeud: Noeud): boolean {
  return noeud.type === 'ligne' && noeud.formule.trim() !== '';
}

/** The dimensions a ligne uses: those of its poste's unit. */
export function dimensionsDeLaLigne(ctx: ContexteRegles, noeud: Noeud): Dimension[] {
  const poste = ctx.metre.noeuds[noeud.parent];
  return ctx.dimensionsDe(poste?.type === 'poste' ? poste.unite : '');
}

/** Why a ligne's cell does not apply: its formula replaces it, or its poste's unit does not use it. */
export function sansObjet(ctx: ContexteRegles, noeud: Noeud, colonne: Colonne): 'formule' | 'unite' | null {
  if (noeud.type !== 'ligne') return null;
  if (colonne === 'nombre') return formuleDefinie(noeud) ? 'formule' : null;
  if (!estDimension(colonne)) return null;
  if (formuleDefinie(noeud)) return 'formule';
  return dimensionsDeLaLigne(ctx, noeud).includes(colonne) ? null : 'unite';
}

export function estEditable(ctx: ContexteRegles, noeud: Noeud, colonne: Colonne): boolean {
  if (ctx.verrou || !champDe(noeud, colonne)) return false;
  if (noeud.type === 'poste' && colonne === 'quantite') return enfantsDe(ctx.metre, noeud.id).length === 0;
  return sansObjet(ctx, noeud, colonne) === null;
}

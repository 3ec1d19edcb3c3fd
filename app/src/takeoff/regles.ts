// Which cells can be edited, and which are shown as not applicable.
import type { Dimension } from '../engine/types';
import { champDe, estDimension, type Colonne } from './colonnes';
import type { Rangee } from './vue-metre';

export interface ContexteRegles {
  verrou: boolean;
  /** Dimensions used by a unit text (the engine's reader). */
  dimensionsDe: (unite: string) => Dimension[];
}

/** What the rules read of a row: its record, its children, its poste's unit. */
export type RangeeRegles = Pick<Rangee, 'noeud' | 'enfants' | 'unitePoste'>;

export function formuleDefinie(r: RangeeRegles): boolean {
  return r.noeud.type === 'ligne' && r.noeud.formule.trim() !== '';
}

/** The dimensions a ligne uses: those of its poste's unit. */
export function dimensionsDeLaLigne(ctx: ContexteRegles, r: RangeeRegles): Dimension[] {
  return ctx.dimensionsDe(r.unitePoste ?? '');
}

/** Why a ligne's cell does not apply: its formula replaces it, or its poste's unit does not use it. */
export function sansObjet(ctx: ContexteRegles, r: RangeeRegles, colonne: Colonne): 'formule' | 'unite' | null {
  if (r.noeud.type !== 'ligne') return null;
  if (colonne === 'nombre') return formuleDefinie(r) ? 'formule' : null;
  if (!estDimension(colonne)) return null;
  if (formuleDefinie(r)) return 'formule';
  return dimensionsDeLaLigne(ctx, r).includes(colonne) ? null : 'unite';
}

export function estEditable(ctx: ContexteRegles, r: RangeeRegles, colonne: Colonne): boolean {
  if (ctx.verrou || !champDe(r.noeud, colonne)) return false;
  if (r.noeud.type === 'poste' && colonne === 'quantite') return r.enfants === 0;
  return sansObjet(ctx, r, colonne) === null;
}

// Walks of the take-off tree for display: the rows in order (children of
// collapsed rows left out), the descendant counts, ancestors and subtrees.
import type { Metre, Noeud } from '../engine/types';

export interface LigneAffichee {
  id: string;
  noeud: Noeud;
  profondeur: number;
  aEnfants: boolean;
}

export interface Comptes {
  sousLots: number;
  postes: number;
  lignes: number;
}

export function enfantsDe(metre: Metre, id: string): string[] {
  return metre.enfants[id] ?? [];
}

/** Every lot, poste and ligne depth first in child order, skipping what collapsed rows hide. */
export function lignesAffichees(metre: Metre, replies: ReadonlySet<string>): LigneAffichee[] {
  const out: LigneAffichee[] = [];
  const pile: { id: string; profondeur: number }[] = [];
  const empiler = (parent: string, profondeur: number) => {
    const enfants = enfantsDe(metre, parent);
    for (let i = enfants.length - 1; i >= 0; i--) pile.push({ id: enfants[i], profondeur });
  };
  empiler('racine', 0);
  while (pile.length > 0) {
    const { id, profondeur } = pile.pop()!;
    const noeud = metre.noeuds[id];
    if (!noeud) continue;
    const aEnfants = enfantsDe(metre, id).length > 0;
    out.push({ id, noeud, profondeur, aEnfants });
    if (aEnfants && !replies.has(id)) empiler(id, profondeur + 1);
  }
  return out;
}

/** Descendant counts of every lot and poste, in one pass from the leaves up. */
export function compterDescendants(metre: Metre): Map<string, Comptes> {
  const comptes = new Map<string, Comptes>();
  const ordre: string[] = [];
  const pile = [...enfantsDe(metre, 'racine')];
  while (pile.length > 0) {
    const id = pile.pop()!;
    const noeud = metre.noeuds[id];
    if (!noeud || noeud.type === 'ligne') continue;
    ordre.push(id);
    pile.push(...enfantsDe(metre, id));
  }
  for (let i = ordre.length - 1; i >= 0; i--) {
    const id = ordre[i];
    const c: Comptes = { sousLots: 0, postes: 0, lignes: 0 };
    for (const e of enfantsDe(metre, id)) {
      const enfant = metre.noeuds[e];
      if (!enfant) continue;
      if (enfant.type === 'ligne') c.lignes++;
      else {
        if (enfant.type === 'lot') c.sousLots++;
        else c.postes++;
        const sous = comptes.get(e);
        if (sous) {
          c.sousLots += sous.sousLots;
          c.postes += sous.postes;
          c.lignes += sous.lignes;
        }
      }
    }
    comptes.set(id, c);
  }
  return comptes;
}

/** Every id below the node, depth first. */
export function descendants(metre: Metre, id: string): string[] {
  const out: string[] = [];
  const pile = [...enfantsDe(metre, id)].reverse();
  while (pile.length > 0) {
    const e = pile.pop()!;
    out.push(e);
    const enfants = enfantsDe(metre, e);
    for (let i = enfants.length - 1; i >= 0; i--) pile.push(enfants[i]);
  }
  return out;
}

/** The node's ancestors, nearest first, the root excluded. */
export function ancetres(metre: Metre, id: string): string[] {
  const out: string[] = [];
  let parent = metre.noeuds[id]?.parent;
  while (parent && parent !== 'racine' && metre.noeuds[parent] && out.length < 10_000) {
    out.push(parent);
    parent = metre.noeuds[parent].parent;
  }
  return out;
}

/** The node's position among its siblings. */
export function rang(metre: Metre, id: string): { index: number; freres: string[] } {
  const freres = enfantsDe(metre, metre.noeuds[id]?.parent ?? 'racine');
  return { index: freres.indexOf(id), freres };
}

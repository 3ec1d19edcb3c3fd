// What a validated cell text becomes, by the column's type: a number read by
// the engine's typed-number reader (decimal comma accepted, canonical text),
// a unit by its code, a search or choice by the entry it names, a text trimmed.
import type { ContexteGrille, DefinitionColonne } from './colonnes';
import { optionDeTexte } from './recherche';

export type ConversionGrille = { ok: true; valeur: string } | { ok: false } | { ok: 'annuler' };

export interface LecteursSaisie {
  /** The canonical decimal text, null for an empty text; throws when the text is not a number. */
  nombre: (texte: string) => string | null;
  unite?: (texte: string) => string;
}

export function convertirSaisieGrille<R, C extends ContexteGrille>(
  col: DefinitionColonne<R, C>,
  ctx: C,
  r: R,
  texte: string,
  lecteurs: LecteursSaisie,
): ConversionGrille {
  switch (col.type) {
    case 'nombre':
      try {
        return { ok: true, valeur: lecteurs.nombre(texte) ?? '' };
      } catch {
        return { ok: false };
      }
    case 'unite': {
      const net = texte.trim();
      return { ok: true, valeur: net === '' || !lecteurs.unite ? net : lecteurs.unite(net) };
    }
    case 'recherche': {
      // An empty search cancels; a text that names no entry keeps the edit open.
      if (texte.trim() === '') return { ok: 'annuler' };
      const o = optionDeTexte(col.options?.(ctx, r) ?? [], texte);
      return o ? { ok: true, valeur: o.valeur } : { ok: false };
    }
    case 'choix': {
      const o = (col.options?.(ctx, r) ?? []).find((x) => x.valeur === texte);
      return o ? { ok: true, valeur: o.valeur } : { ok: 'annuler' };
    }
    default:
      return { ok: true, valeur: texte.trim() };
  }
}

// The grid asks for the same few texts (hints, help bubbles, counts) for every
// row it renders, and i18next allocates on each call: while scrolling a large
// take-off, that garbage made the collector pause inside frames. The grid's
// texts are therefore kept once translated, for as long as its language.
import type { TFunction } from 'i18next';

const TAILLE_MAX = 2000;

export function traductionsRetenues(t: TFunction): TFunction {
  const retenues = new Map<string, string>();
  const traduire = (cle: string, options?: Record<string, unknown>): string => {
    const k = options === undefined ? cle : `${cle}\u0000${JSON.stringify(options)}`;
    let texte = retenues.get(k);
    if (texte === undefined) {
      if (retenues.size >= TAILLE_MAX) retenues.clear();
      texte = String(t(cle, options));
      retenues.set(k, texte);
    }
    return texte;
  };
  return traduire as unknown as TFunction;
}

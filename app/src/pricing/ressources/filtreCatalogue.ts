// The rows the catalogue shows: catalogue order, matching the nature, the
// family and the search (accents and case ignored, on code, designation and
// family joined by blanks).
import type { LigneCatalogue, Nature } from '../../engine/pricing';
import { sansAccentsMinuscules } from '../../grille/recherche';

export interface FiltreCatalogue {
  nature: Nature | null;
  famille: string | null;
  recherche: string;
}

// The normalised text of each row, kept while the rows keep their identity.
const cles = new WeakMap<LigneCatalogue, string>();
function cleDe(l: LigneCatalogue): string {
  let c = cles.get(l);
  if (c === undefined) {
    c = sansAccentsMinuscules(`${l.code} ${l.designation} ${l.famille}`);
    cles.set(l, c);
  }
  return c;
}

export function lignesAffichees(lignes: readonly LigneCatalogue[], f: FiltreCatalogue): LigneCatalogue[] {
  const texte = sansAccentsMinuscules(f.recherche.trim());
  return lignes.filter(
    (l) =>
      (f.nature === null || l.nature === f.nature) &&
      (f.famille === null || l.famille === f.famille) &&
      (texte === '' || cleDe(l).includes(texte)),
  );
}

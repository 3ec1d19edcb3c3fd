// Paste onto the take-off. From a ligne, the block runs down the lignes of its
// poste and the rows past the last one become new lignes of that poste; from
// any other row it covers the rows shown. Values that cannot be written are
// counted, never dropped silently.
import { changementsDuCollage, type Changement } from '../grille/collage';
import { COLONNES, type Colonne } from './colonnes';
import type { Rangee } from './vue-metre';

/** The fields a value writes in a cell of a row, or null when it cannot be written there. */
export type Ecriture = (r: Rangee, colonne: Colonne, valeur: string) => { champs: Record<string, unknown> | null; lu: boolean };

export interface PlanCollage {
  changements: Changement[];
  /** The poste receiving new lignes, and their fields. */
  poste: string | null;
  nouvelles: Record<string, unknown>[];
  /** Values not written: unreadable, or in a cell that takes none. */
  nonLues: number;
}

const CHAMPS_DE_LIGNE: ReadonlySet<Colonne> = new Set(['designation', 'nombre', 'longueur', 'largeur', 'hauteur', 'formule']);

export function planDuCollage(tableau: string[][], rangees: readonly Rangee[], colonne: Colonne, ecrire: Ecriture): PlanCollage {
  let nonLues = 0;
  const premiere = rangees[0];
  const poste = premiere?.noeud.type === 'ligne' ? premiere.noeud.parent : null;
  const couvertes = poste ? prefixe(rangees, (r) => r.noeud.type === 'ligne' && r.noeud.parent === poste) : rangees;
  const changements = changementsDuCollage(tableau, couvertes, COLONNES, { ligne: 0, colonne }, (r, col, valeur) => {
    const e = ecrire(r, col, valeur);
    if (!e.lu && valeur.trim() !== '') nonLues++;
    return e.champs;
  });
  const reste = poste ? tableau.slice(couvertes.length) : tableau.slice(rangees.length);
  if (!poste) {
    nonLues += reste.flat().filter((v) => v.trim() !== '').length;
    return { changements, poste: null, nouvelles: [], nonLues };
  }
  // A new ligne takes what an empty ligne of the same poste would: the first covered one tells.
  const modele: Rangee = { ...premiere, noeud: { ...premiere.noeud, ...LIGNE_VIDE } as Rangee['noeud'] };
  const debut = COLONNES.indexOf(colonne);
  const nouvelles = reste.map((valeurs) => {
    const champs: Record<string, unknown> = {};
    valeurs.forEach((valeur, j) => {
      const col = COLONNES[debut + j];
      if (valeur.trim() === '') return;
      const e = col && CHAMPS_DE_LIGNE.has(col) && premiere.edition[col] !== 'unite' ? ecrire(modele, col, valeur) : null;
      if (!e?.lu) nonLues++;
      else Object.assign(champs, e.champs ?? {});
    });
    return champs;
  });
  return { changements, poste, nouvelles, nonLues };
}

const LIGNE_VIDE = { designation: '', nombre: '', longueur: '', largeur: '', hauteur: '', formule: '' };

function prefixe<T>(liste: readonly T[], garder: (t: T) => boolean): T[] {
  const i = liste.findIndex((t) => !garder(t));
  return i < 0 ? [...liste] : liste.slice(0, i);
}

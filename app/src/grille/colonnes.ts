// A grid's columns as a table: what each one shows, how wide, whether a row's
// cell can be edited and, when not, why. The functions take the screen's own
// context (rules, readers, language), the same for every row.
import type { TFunction } from 'i18next';
import type { ReactNode } from 'react';

/** The kind of value a column holds: it sets the alignment, the direction of the text and the editor. */
export type TypeColonne = 'texte' | 'nombre' | 'unite' | 'recherche' | 'choix';

/** What every screen's context gives the grid. */
export interface ContexteGrille {
  langue: string;
  t: TFunction;
}

/** What a cell shows when it is not being edited. */
export interface Affichage {
  contenu: ReactNode;
  /** 'modifiable', 'calcule', 'sans-objet' or 'vide' (the column has no field on this row). */
  genre: 'modifiable' | 'calcule' | 'sans-objet' | 'vide';
  infobulle?: string;
  detail?: string;
  classe?: string;
}

/** Why a cell cannot be edited: a dictionary key (with its values) shown in the cell's tooltip, or none shown. */
export interface Refus {
  cle: string | null;
  valeurs?: Record<string, unknown>;
}

/** Suggestions offered while a cell is typed in (units, a search): a listbox tied to the field. */
export interface Propositions {
  nombre: number;
  /** The text the option at this place puts in the field. */
  valeur: (i: number) => string | undefined;
  idListe: string;
  idOption: (i: number) => string;
  liste: (p: { surbrillance: number; ancre: { current: HTMLInputElement | null }; choisir: (i: number) => void }) => ReactNode;
}

/** An entry of a `choix` or `recherche` column: the stored value, its label and a detail (code · unit). */
export interface OptionColonne {
  valeur: string;
  libelle: string;
  detail?: string;
}

export interface DefinitionColonne<R, C extends ContexteGrille, K extends string = string> {
  cle: K;
  /** Dictionary keys: the header, the header's tooltip and its detail. */
  titre: string;
  aide?: string;
  detail?: string;
  /** A CSS grid track: '64px', 'minmax(160px, 1fr)'. */
  largeur: string;
  type: TypeColonne;
  /** Left to right for numbers; a column of formulas or codes says so too. */
  direction?: 'ltr' | 'auto';
  /** Right-aligned by default for numbers, at the start of the cell otherwise. */
  alignement?: 'debut' | 'fin';
  /** Filled by the engine on every row (a computed figure), never typed. */
  calculee?: boolean;
  /** The stored text behind the cell: what is copied, and what an edit starts from. */
  lire: (r: R) => string;
  /** Null when the row's cell can be edited. */
  refus: (ctx: C, r: R) => Refus | null;
  afficher: (ctx: C, r: R) => Affichage;
  /** The text an edit opens with (numbers in the interface's format); the stored text when absent. */
  aEditer?: (texte: string, langue: string) => string;
  /** Dictionary key of the message under a field whose text cannot be read. */
  invalide?: string;
  /** Suggestions for a field of this column; made once when the edit opens. */
  propositions?: (ctx: C, r: R) => (texte: string) => Propositions;
  /** The entries of a `choix` column (a selector) or a `recherche` column (a filtered list) for a row. */
  options?: (ctx: C, r: R) => readonly OptionColonne[];
}

export function estNumerique(c: { type: TypeColonne }): boolean {
  return c.type === 'nombre';
}

export function alignementDe(c: { type: TypeColonne; alignement?: 'debut' | 'fin' }): 'debut' | 'fin' {
  return c.alignement ?? (estNumerique(c) ? 'fin' : 'debut');
}

/** The field's writing direction: numbers left to right in every language, text by its own content. */
export function directionSaisie(c: { type: TypeColonne; direction?: 'ltr' | 'auto' }): 'ltr' | 'auto' {
  return c.direction ?? (estNumerique(c) ? 'ltr' : 'auto');
}

/** The grid template of the columns, in their logical order (a right-to-left page lays it out mirrored). */
export function pistesDeColonnes(
  colonnes: readonly { cle: string; largeur: string }[],
  choisies: Readonly<Record<string, number>> = {},
): string {
  return colonnes.map((c) => pisteDe(c.largeur, choisies[c.cle])).join(' ');
}

/** A column's track with the width the user gave it: a flexible column keeps filling what is left. */
export function pisteDe(largeur: string, choisie: number | undefined): string {
  if (choisie === undefined || !Number.isFinite(choisie)) return largeur;
  const px = Math.round(Math.max(LARGEUR_MINIMALE, choisie));
  return largeur.includes('fr') ? `minmax(${px}px, 1fr)` : `${px}px`;
}

export const LARGEUR_MINIMALE = 40;

/** The least width of a row, in pixels: the sum of the tracks' own minimums (a track it cannot read counts 0). */
export function largeurMinimale(
  colonnes: readonly { cle: string; largeur: string }[],
  choisies: Readonly<Record<string, number>> = {},
): number {
  return colonnes.reduce((somme, c) => {
    const m = /(\d+(?:\.\d+)?)px/.exec(pisteDe(c.largeur, choisies[c.cle]));
    return somme + (m ? Number(m[1]) : 0);
  }, 0);
}

/** Widths as remembered (a JSON object of numbers); anything else reads as none. */
export function lireLargeurs(texte: string | null): Record<string, number> {
  try {
    const v: unknown = JSON.parse(texte ?? '{}');
    if (!v || typeof v !== 'object' || Array.isArray(v)) return {};
    return Object.fromEntries(Object.entries(v).filter(([, n]) => typeof n === 'number' && Number.isFinite(n) && n > 0)) as Record<
      string,
      number
    >;
  } catch {
    return {};
  }
}

/** The column a move of `pas` columns reaches, kept within the edges; keys are in logical order. */
export function colonneVoisine<K extends string>(cles: readonly K[], depuis: K, pas: number): K {
  const i = Math.min(cles.length - 1, Math.max(0, cles.indexOf(depuis) + pas));
  return cles[i];
}

/** The text an edit of this row's cell opens with. */
export function texteAEditerDe<R>(
  c: { lire: (r: R) => string; aEditer?: (texte: string, langue: string) => string },
  r: R,
  langue: string,
): string {
  const stocke = c.lire(r);
  return c.aEditer ? c.aEditer(stocke, langue) : stocke;
}

/**
 * Tab's move as a row and column step: across the row, and from its last cell
 * on to the next row's first (Shift+Tab: back to the previous row's last).
 * At the grid's first or last cell the step goes nowhere, so Tab leaves the grid.
 */
export function pasDeTabulation<K extends string>(
  cles: readonly K[],
  depuis: K,
  index: number,
  total: number,
  sens: 1 | -1,
): [number, number] {
  const i = cles.indexOf(depuis);
  if (sens === 1 && i === cles.length - 1 && index < total - 1) return [1, -i];
  if (sens === -1 && i === 0 && index > 0) return [-1, cles.length - 1];
  return [0, sens];
}

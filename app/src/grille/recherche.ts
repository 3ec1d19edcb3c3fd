// The entries of a search column that match what is typed: label and detail,
// accents removed and in lower case, contain the typed text.
import type { OptionColonne } from './colonnes';

export function sansAccentsMinuscules(texte: string): string {
  return texte
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase();
}

/** All entries when nothing is typed; otherwise those whose label or detail holds the text. */
export function filtrerOptions(options: readonly OptionColonne[], texte: string): OptionColonne[] {
  const cle = sansAccentsMinuscules(texte.trim());
  if (cle === '') return [...options];
  return options.filter((o) => sansAccentsMinuscules(`${o.libelle} ${o.detail ?? ''}`).includes(cle));
}

/** The entry a validated text names: its value (as a suggestion writes it), else its label; null for none. */
export function optionDeTexte(options: readonly OptionColonne[], texte: string): OptionColonne | null {
  const net = texte.trim();
  return options.find((o) => o.valeur === net) ?? options.find((o) => o.libelle === net) ?? null;
}

// One row of a grid, with a cell per column of the table.
import { memo, type ReactNode } from 'react';
import { ChampEdition, type GestesEdition, type TexteEdition } from './ChampEdition';
import { alignementDe, estNumerique, type ContexteGrille, type DefinitionColonne } from './colonnes';

export interface GestesLigne extends GestesEdition {
  cliquer: (id: string, col: string) => void;
  doubleCliquer: (id: string, col: string) => void;
}

/** What a screen adds to the kit's rows: its classes, attributes and the extras of some cells. */
export interface RenduLignes<R, C extends ContexteGrille> {
  idDe: (r: R) => string;
  classe?: (r: R) => string;
  /** Row attributes such as aria-level and aria-expanded of a tree, or data-* for the tests. */
  attributs?: (ctx: C, r: R) => Record<string, string | number | boolean | undefined>;
  /** Shown before the cell's content (a tree's indent and fold button) and after it when not edited (counts). */
  avant?: (ctx: C, r: R, col: string) => ReactNode;
  apres?: (ctx: C, r: R, col: string) => ReactNode;
}

export interface EditionCellule extends TexteEdition {
  col: string;
}

function LigneGrille<R, C extends ContexteGrille>({
  rangee,
  index,
  hauteur,
  colonnes,
  contexte,
  rendu,
  colonneSelectionnee,
  idActive,
  edition,
  teinte,
  gestes,
}: {
  rangee: R;
  index: number;
  hauteur: number;
  colonnes: readonly DefinitionColonne<R, C>[];
  contexte: C;
  rendu: RenduLignes<R, C>;
  colonneSelectionnee: string | null;
  /** The id the selected cell carries, for the grid's active descendant. */
  idActive?: string;
  edition: EditionCellule | null;
  teinte: string | null;
  gestes: GestesLigne;
}) {
  const id = rendu.idDe(rangee);
  // Built without intermediate arrays: rows are rendered many times a second while scrolling.
  let classes = 'ligne-grille';
  const propre = rendu.classe?.(rangee);
  if (propre) classes += ` ${propre}`;
  if (colonneSelectionnee) classes += ' selectionnee';
  if (teinte) classes += ` teinte-${teinte}`;
  if (edition) classes += ' en-edition';
  // One handler per row for its cells' clicks (the cell is found by its column).
  const colonneDe = (cible: EventTarget): string | null =>
    (cible as Element).closest?.('[data-colonne]')?.getAttribute('data-colonne') ?? null;
  return (
    <div
      role="row"
      aria-rowindex={index + 2}
      aria-selected={colonneSelectionnee !== null}
      {...rendu.attributs?.(contexte, rangee)}
      className={classes}
      style={{ transform: `translateY(${index * hauteur}px)`, blockSize: hauteur }}
      onClick={(e) => {
        const col = colonneDe(e.target);
        if (col) gestes.cliquer(id, col);
      }}
      onDoubleClick={(e) => {
        const col = colonneDe(e.target);
        if (col) gestes.doubleCliquer(id, col);
      }}
    >
      {colonnes.map((col) => {
        const cle = col.cle;
        const enEdition = edition?.col === cle;
        const refus = col.refus(contexte, rangee);
        const a = col.afficher(contexte, rangee);
        const numerique = estNumerique(col);
        let classe = `cellule col-${cle} genre-${a.genre}`;
        if (numerique) classe += ' numerique';
        else if (alignementDe(col) === 'fin') classe += ' fin';
        if (a.classe) classe += ` ${a.classe}`;
        if (colonneSelectionnee === cle) classe += ' active';
        // A cell that does not apply says why, unless what it shows already does.
        const infobulle = a.infobulle ?? (refus?.cle && a.genre === 'sans-objet' ? contexte.t(refus.cle, refus.valeurs) : undefined);
        return (
          <div
            key={cle}
            role="gridcell"
            id={colonneSelectionnee === cle ? idActive : undefined}
            data-colonne={cle}
            aria-selected={colonneSelectionnee === cle}
            aria-readonly={refus !== null}
            className={classe}
            data-infobulle={enEdition ? undefined : infobulle}
            data-infobulle-detail={enEdition ? undefined : a.detail}
          >
            {rendu.avant?.(contexte, rangee, cle)}
            {enEdition && edition ? (
              <ChampEdition edition={edition} colonne={col} contexte={contexte} rangee={rangee} gestes={gestes} />
            ) : (
              // A number reads left to right in every language; richer content sets its own directions.
              <span className="contenu-cellule" dir={numerique && typeof a.contenu === 'string' ? 'ltr' : undefined}>
                {a.contenu}
              </span>
            )}
            {!enEdition && rendu.apres?.(contexte, rangee, cle)}
          </div>
        );
      })}
    </div>
  );
}

export const Ligne = memo(LigneGrille) as typeof LigneGrille;

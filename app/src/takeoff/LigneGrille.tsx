// One row of the grid: a lot, a poste or a ligne, with its nine cells.
import { memo } from 'react';
import { ChampEdition, type GestesEdition } from './ChampEdition';
import { affichageCellule, type VueGrille } from './Cellule';
import { COLONNES, estNumerique, type Colonne } from './colonnes';
import { estEditable } from './regles';
import type { Edition } from './useEditeur';
import type { Rangee } from './vue-metre';

export const HAUTEUR_LIGNE = 32;

export interface GestesLigne extends GestesEdition {
  cliquer: (id: string, col: Colonne) => void;
  doubleCliquer: (id: string, col: Colonne) => void;
  basculerRepli: (id: string) => void;
}

function classeDeNiveau(l: Rangee): string {
  const n = l.noeud;
  if (n.type === 'lot') return l.profondeur === 0 ? 'niveau-lot' : 'niveau-sous-lot';
  if (n.type === 'poste') return 'niveau-poste';
  return n.deduction ? 'niveau-ligne deduction' : 'niveau-ligne';
}

export const LigneGrille = memo(function LigneGrille({
  ligne,
  index,
  vue,
  colonneSelectionnee,
  edition,
  teinte,
  replie,
  gestes,
}: {
  ligne: Rangee;
  index: number;
  vue: VueGrille;
  colonneSelectionnee: Colonne | null;
  edition: Edition | null;
  teinte: 'supprimer' | 'portee' | null;
  replie: boolean;
  gestes: GestesLigne;
}) {
  const { t } = vue;
  const n = ligne.noeud;
  const comptes = ligne.comptes;
  const aEnfants = ligne.enfants > 0;
  // Built without intermediate arrays: rows are rendered many times a second while scrolling.
  let classes = `ligne-grille ${classeDeNiveau(ligne)}`;
  if (colonneSelectionnee) classes += ' selectionnee';
  if (teinte) classes += ` teinte-${teinte}`;
  if (edition) classes += ' en-edition';
  // One handler per row for its cells' clicks (the cell is found by its column).
  const colonneDe = (cible: EventTarget): Colonne | null =>
    ((cible as Element).closest?.('[data-colonne]')?.getAttribute('data-colonne') as Colonne | null) ?? null;
  return (
    <div
      role="row"
      aria-rowindex={index + 2}
      aria-level={ligne.profondeur + 1}
      aria-expanded={aEnfants ? !replie : undefined}
      aria-selected={colonneSelectionnee !== null}
      data-id={n.id}
      data-type={n.type}
      className={classes}
      style={{ transform: `translateY(${index * HAUTEUR_LIGNE}px)` }}
      onClick={(e) => {
        const col = colonneDe(e.target);
        if (col) gestes.cliquer(n.id, col);
      }}
      onDoubleClick={(e) => {
        const col = colonneDe(e.target);
        if (col) gestes.doubleCliquer(n.id, col);
      }}
    >
      {COLONNES.map((col) => {
        const enEdition = edition?.col === col;
        const editable = estEditable(vue.regles, ligne, col);
        const a = affichageCellule(vue, ligne, col);
        let classe = `cellule col-${col} genre-${a.genre}`;
        if (estNumerique(col)) classe += ' numerique';
        if (a.classe) classe += ` ${a.classe}`;
        if (colonneSelectionnee === col) classe += ' active';
        return (
          <div
            key={col}
            role="gridcell"
            data-colonne={col}
            aria-selected={colonneSelectionnee === col}
            aria-readonly={!editable}
            className={classe}
            data-infobulle={enEdition ? undefined : a.infobulle}
            data-infobulle-detail={enEdition ? undefined : a.detail}
          >
            {col === 'designation' && (
              <span className="retrait" style={{ paddingInlineStart: ligne.profondeur * 16 }}>
                {aEnfants ? (
                  <button
                    type="button"
                    tabIndex={-1}
                    className="bouton-repli"
                    aria-expanded={!replie}
                    aria-label={t(replie ? 'metre.deplier' : 'metre.replier')}
                    data-infobulle={t(replie ? 'metre.deplier' : 'metre.replier')}
                    onMouseDown={(e) => e.preventDefault()}
                    onClick={(e) => {
                      e.stopPropagation();
                      gestes.basculerRepli(n.id);
                    }}
                  >
                    {replie ? '▸' : '▾'}
                  </button>
                ) : (
                  <span className="place-repli" />
                )}
              </span>
            )}
            {enEdition && edition ? (
              <ChampEdition edition={edition} lecteurs={vue.lecteurs} gestes={gestes} numerique={estNumerique(col)} />
            ) : (
              <span className="contenu-cellule">{a.contenu}</span>
            )}
            {col === 'designation' && !enEdition && (
              <>
                {n.type === 'lot' && <span className="compte-sous">{t('metre.comptes.postes', { count: comptes?.postes ?? 0 })}</span>}
                {n.type === 'poste' && (comptes?.lignes ?? 0) > 0 && <span className="compte-sous">{t('metre.comptes.lignes', { count: comptes?.lignes ?? 0 })}</span>}
                {/* The diagnostics of this poste show here once they are computed. */}
                {n.type === 'poste' && <span className="emplacement-diagnostics" />}
              </>
            )}
          </div>
        );
      })}
    </div>
  );
});

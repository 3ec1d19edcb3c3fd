// The list under a search cell being edited: the entries matching the typed
// text (label, then code · unit), or a line saying none does.
import { useLayoutEffect, useState, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import type { TFunction } from 'i18next';
import type { OptionColonne, Propositions } from './colonnes';
import { filtrerOptions } from './recherche';

export const ID_LISTE_RECHERCHE = 'grille-liste-recherche';
const idOption = (i: number) => `grille-recherche-${i}`;
// Enough to choose from; typing narrows the rest.
const MAXIMUM = 50;

function ListeRecherche({
  options,
  surbrillance,
  ancre,
  choisir,
  t,
}: {
  options: OptionColonne[];
  surbrillance: number;
  ancre: RefObject<HTMLElement | null>;
  choisir: (i: number) => void;
  t: TFunction;
}) {
  const [position, setPosition] = useState<{ top: number; gauche: number; largeur: number } | null>(null);
  useLayoutEffect(() => {
    const r = ancre.current?.getBoundingClientRect();
    if (r) setPosition({ top: r.bottom + 2, gauche: r.left, largeur: Math.max(r.width, 280) });
  }, [ancre]);
  // In the page's body: the rows are moved by transforms, which would carry a fixed box along.
  return createPortal(
    <div
      id={ID_LISTE_RECHERCHE}
      role="listbox"
      className="liste-recherche"
      style={{ top: position?.top ?? -9999, left: position?.gauche ?? 0, minWidth: position?.largeur }}
      onMouseDown={(e) => e.preventDefault()}
    >
      {options.length === 0 && <div className="recherche-vide">{t('grille.rechercheVide')}</div>}
      {options.map((o, i) => (
        <div
          key={o.valeur}
          id={idOption(i)}
          role="option"
          aria-selected={i === surbrillance}
          className="option-recherche"
          onClick={() => choisir(i)}
        >
          <span className="libelle-option" dir="auto">
            {o.libelle}
          </span>
          {o.detail && (
            <span className="detail-option" dir="ltr">
              {o.detail}
            </span>
          )}
        </div>
      ))}
    </div>,
    document.body,
  );
}

/** The suggestions of a search cell over the row's entries. */
export function propositionsRecherche(options: readonly OptionColonne[], t: TFunction) {
  return (texte: string): Propositions => {
    const trouvees = filtrerOptions(options, texte).slice(0, MAXIMUM);
    return {
      nombre: trouvees.length,
      // The entry's own value: two entries may share a label.
      valeur: (i) => trouvees[i]?.valeur,
      idListe: ID_LISTE_RECHERCHE,
      idOption,
      liste: ({ surbrillance, ancre, choisir }) => (
        <ListeRecherche options={trouvees} surbrillance={surbrillance} ancre={ancre} choisir={choisir} t={t} />
      ),
    };
  };
}

// The text field of the cell being edited, with the column's suggestions
// when it has some (a unit, a search). Enter and Tab commit and move; Escape
// abandons; leaving the field commits, and an unreadable value keeps the
// field open.
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { directionSaisie, type ContexteGrille, type DefinitionColonne } from './colonnes';
import { propositionsRecherche } from './ListeRecherche';

export interface TexteEdition {
  texte: string;
  invalide: boolean;
}

export interface GestesEdition {
  changerTexte: (texte: string) => void;
  validerEtDeplacer: (lignes: number, colonnes: number) => void;
  validerAuDepart: () => boolean;
  abandonner: () => void;
}

export function ChampEdition<R, C extends ContexteGrille>(p: {
  edition: TexteEdition;
  colonne: DefinitionColonne<R, C>;
  contexte: C;
  rangee: R;
  gestes: GestesEdition;
}) {
  // A choice is a selector that validates as soon as it changes.
  if (p.colonne.type === 'choix') return <ChoixEdition {...p} />;
  return <TexteEditionCellule {...p} />;
}

function ChoixEdition<R, C extends ContexteGrille>({
  edition,
  colonne,
  contexte,
  rangee,
  gestes,
}: {
  edition: TexteEdition;
  colonne: DefinitionColonne<R, C>;
  contexte: C;
  rangee: R;
  gestes: GestesEdition;
}) {
  const ref = useRef<HTMLSelectElement>(null);
  useLayoutEffect(() => ref.current?.focus({ preventScroll: true }), []);
  const options = colonne.options?.(contexte, rangee) ?? [];
  return (
    <select
      ref={ref}
      className="champ-cellule"
      value={edition.texte}
      aria-label={contexte.t(colonne.aide ?? colonne.titre)}
      onChange={(e) => {
        gestes.changerTexte(e.target.value);
        gestes.validerEtDeplacer(0, 0);
      }}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === 'Escape') {
          e.preventDefault();
          gestes.abandonner();
        } else if (e.key === 'Enter' || e.key === 'Tab') {
          e.preventDefault();
          gestes.validerEtDeplacer(e.key === 'Enter' ? 1 : 0, e.key === 'Tab' ? (e.shiftKey ? -1 : 1) : 0);
        }
      }}
      onBlur={() => gestes.validerAuDepart()}
      onMouseDown={(e) => e.stopPropagation()}
      onClick={(e) => e.stopPropagation()}
      onDoubleClick={(e) => e.stopPropagation()}
    >
      {options.map((o) => (
        <option key={o.valeur} value={o.valeur}>
          {o.libelle}
        </option>
      ))}
    </select>
  );
}

function TexteEditionCellule<R, C extends ContexteGrille>({
  edition,
  colonne,
  contexte,
  rangee,
  gestes,
}: {
  edition: TexteEdition;
  colonne: DefinitionColonne<R, C>;
  contexte: C;
  rangee: R;
  gestes: GestesEdition;
}) {
  const { t } = contexte;
  const ref = useRef<HTMLInputElement>(null);
  // Made once when the edit opens: what the suggestions read does not change while the cell is typed in.
  const source = useMemo(
    () =>
      colonne.propositions?.(contexte, rangee) ??
      (colonne.type === 'recherche' && colonne.options ? propositionsRecherche(colonne.options(contexte, rangee), t) : undefined),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [colonne, contexte],
  );
  const propositions = useMemo(() => source?.(edition.texte) ?? null, [source, edition.texte]);
  const nombre = propositions?.nombre ?? 0;
  const [surbrillance, setSurbrillance] = useState(-1);

  // Before paint, so that the keys typed right after the first one land in the field.
  useLayoutEffect(() => {
    const champ = ref.current;
    if (!champ) return;
    champ.focus({ preventScroll: true });
    champ.setSelectionRange(champ.value.length, champ.value.length);
  }, []);
  // Typed text with at least one match highlights the first one.
  useEffect(() => {
    setSurbrillance(edition.texte.trim() !== '' && nombre > 0 ? 0 : -1);
  }, [edition.texte, nombre]);

  const prendre = (i: number) => {
    const v = propositions?.valeur(i);
    if (v !== undefined) gestes.changerTexte(v);
  };
  const clavier = (e: KeyboardEvent<HTMLInputElement>) => {
    e.stopPropagation();
    if (e.key === 'Escape') {
      e.preventDefault();
      gestes.abandonner();
    } else if (e.key === 'Enter' || e.key === 'Tab') {
      e.preventDefault();
      if (propositions && surbrillance >= 0) prendre(surbrillance);
      gestes.validerEtDeplacer(e.key === 'Enter' ? 1 : 0, e.key === 'Tab' ? (e.shiftKey ? -1 : 1) : 0);
    } else if (propositions && (e.key === 'ArrowDown' || e.key === 'ArrowUp')) {
      e.preventDefault();
      setSurbrillance((s) => (e.key === 'ArrowDown' ? Math.min(nombre - 1, s + 1) : Math.max(-1, s - 1)));
    }
  };
  const quitter = () => {
    // A failed commit keeps the edit: the field takes the focus back.
    if (!gestes.validerAuDepart()) requestAnimationFrame(() => ref.current?.focus({ preventScroll: true }));
  };

  return (
    <>
      <input
        ref={ref}
        className="champ-cellule"
        value={edition.texte}
        dir={directionSaisie(colonne)}
        aria-invalid={edition.invalide}
        aria-label={t(colonne.aide ?? colonne.titre)}
        role={propositions ? 'combobox' : undefined}
        aria-expanded={propositions ? true : undefined}
        aria-controls={propositions ? propositions.idListe : undefined}
        aria-activedescendant={propositions && surbrillance >= 0 ? propositions.idOption(surbrillance) : undefined}
        onChange={(e) => gestes.changerTexte(e.target.value)}
        onKeyDown={clavier}
        onBlur={quitter}
        onMouseDown={(e) => e.stopPropagation()}
        onClick={(e) => e.stopPropagation()}
        onDoubleClick={(e) => e.stopPropagation()}
      />
      {edition.invalide && colonne.invalide && (
        <span className="message-invalide" role="alert">
          {t(colonne.invalide)}
        </span>
      )}
      {propositions?.liste({
        surbrillance,
        ancre: ref,
        choisir: (i) => {
          prendre(i);
          gestes.validerEtDeplacer(0, 0);
        },
      })}
    </>
  );
}

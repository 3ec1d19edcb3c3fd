// The selection and edit state of a grid over a plain list of rows (no
// folding): moves stop at the edges, an edit opens only on an editable cell,
// validation converts the text by the column's type and hands the value to
// the screen only when it differs from the stored one.
import { useCallback, useRef, useState } from 'react';
import { colonneVoisine, texteAEditerDe, type ContexteGrille, type DefinitionColonne } from './colonnes';
import type { EditionEnCours, PiloteGrille, SelectionCellule } from './Grille';
import { convertirSaisieGrille, type LecteursSaisie } from './saisie';

export interface OptionsPiloteListe<R, C extends ContexteGrille, K extends string> {
  rangees: readonly R[];
  idDe: (r: R) => string;
  colonnes: readonly DefinitionColonne<R, C, K>[];
  contexte: C;
  lectureSeule: boolean;
  lecteurs: LecteursSaisie;
  /** The column a row is entered by when nothing is selected. */
  colonneInitiale: K;
  /** A validated value that differs from the stored text. */
  ecrire: (r: R, col: K, valeur: string) => void;
}

/** Null when the row's cell can be edited in a grid that is not read-only. */
export function celluleEditable<R, C extends ContexteGrille>(col: DefinitionColonne<R, C>, ctx: C, r: R, lectureSeule: boolean): boolean {
  return !lectureSeule && !col.calculee && col.refus(ctx, r) === null;
}

export function usePiloteListe<R, C extends ContexteGrille, K extends string>(o: OptionsPiloteListe<R, C, K>) {
  const [selectionBrute, setSelection] = useState<SelectionCellule<K> | null>(null);
  const [editionBrute, setEditionEtat] = useState<EditionEnCours<K> | null>(null);
  const editionRef = useRef<EditionEnCours<K> | null>(null);
  const grilleRef = useRef<HTMLDivElement>(null);
  const dernier = useRef(o);
  dernier.current = o;

  const indexDe = (id: string | undefined) => (id === undefined ? -1 : o.rangees.findIndex((r) => o.idDe(r) === id));
  // A selection or an edit whose row vanished (undo, sync) counts as none.
  const indexSelection = indexDe(selectionBrute?.rowId);
  const selection = indexSelection >= 0 ? selectionBrute : null;
  const indexEdition = indexDe(editionBrute?.rowId);
  const edition = indexEdition >= 0 && !o.lectureSeule ? editionBrute : null;
  if (!edition) editionRef.current = null;

  const setEdition = useCallback((e: EditionEnCours<K> | null) => {
    editionRef.current = e;
    setEditionEtat(e);
  }, []);
  const colonneDe = (cle: K) => dernier.current.colonnes.find((c) => c.cle === cle)!;
  const rangeeDe = (id: string) => dernier.current.rangees.find((r) => dernier.current.idDe(r) === id);

  const focaliserGrille = useCallback(() => {
    if (grilleRef.current) grilleRef.current.focus({ preventScroll: true });
    else requestAnimationFrame(() => grilleRef.current?.focus({ preventScroll: true }));
  }, []);

  const validerEdition = (): boolean => {
    const e = editionRef.current;
    if (!e) return true;
    const { contexte, lecteurs, lectureSeule, ecrire } = dernier.current;
    const r = rangeeDe(e.rowId);
    const col = colonneDe(e.col);
    if (!r || lectureSeule || !celluleEditable(col, contexte, r, lectureSeule)) {
      setEdition(null);
      return true;
    }
    const c = convertirSaisieGrille(col, contexte, r, e.texte, lecteurs);
    if (c.ok === false) {
      setEdition({ ...e, invalide: true });
      return false;
    }
    setEdition(null);
    if (c.ok === true && c.valeur !== col.lire(r)) ecrire(r, e.col, c.valeur);
    return true;
  };

  const commencerEdition = (sel: SelectionCellule<K>, texte?: string) => {
    const { contexte, lectureSeule } = dernier.current;
    const r = rangeeDe(sel.rowId);
    const col = colonneDe(sel.col);
    if (!r || !celluleEditable(col, contexte, r, lectureSeule)) return;
    setSelection(sel);
    // A search starts empty: its text is what the user looks for.
    const depart = col.type === 'recherche' ? '' : texteAEditerDe(col, r, contexte.langue);
    setEdition({ ...sel, texte: texte ?? depart, invalide: false });
  };

  const deplacer = (dl: number, dc: number): boolean => {
    const { rangees, idDe, colonnes, colonneInitiale } = dernier.current;
    if (rangees.length === 0) return false;
    const cles = colonnes.map((c) => c.cle);
    if (!selection) {
      setSelection({ rowId: idDe(rangees[0]), col: colonneInitiale });
      return true;
    }
    const i = Math.min(rangees.length - 1, Math.max(0, indexSelection + dl));
    const cible = { rowId: idDe(rangees[i]), col: colonneVoisine(cles, selection.col, dc) };
    if (cible.rowId === selection.rowId && cible.col === selection.col) return false;
    setSelection(cible);
    return true;
  };

  const vider = () => {
    const { contexte, lectureSeule, ecrire } = dernier.current;
    if (!selection) return;
    const r = rangeeDe(selection.rowId);
    const col = colonneDe(selection.col);
    // Choices and searches have no empty value.
    if (!r || col.type === 'choix' || col.type === 'recherche' || !celluleEditable(col, contexte, r, lectureSeule)) return;
    if (col.lire(r) !== '') ecrire(r, selection.col, '');
  };

  const pilote: PiloteGrille<K> = {
    selection,
    enEdition: () => editionRef.current !== null,
    selectionner: (sel) => {
      if (!validerEdition()) return;
      setSelection(sel);
    },
    deplacer,
    effacerSelection: () => setSelection(null),
    commencerEdition,
    changerTexte: (texte) => {
      const e = editionRef.current;
      if (e) setEdition({ ...e, texte, invalide: false });
    },
    validerEdition,
    validerEtDeplacer: (dl, dc) => {
      if (!validerEdition()) return;
      deplacer(dl, dc);
      focaliserGrille();
    },
    abandonnerEdition: () => {
      setEdition(null);
      focaliserGrille();
    },
    vider,
    // Pasting is left to the screens that need it.
    coller: () => {},
    texteACopier: () => {
      if (!selection) return null;
      const r = rangeeDe(selection.rowId);
      return r ? colonneDe(selection.col).lire(r) : null;
    },
  };

  return {
    pilote,
    selection,
    setSelection,
    edition,
    indexSelection: indexSelection >= 0 ? indexSelection : undefined,
    rangeeEdition: edition ? { rangee: o.rangees[indexEdition], index: indexEdition } : null,
    grilleRef,
    focaliserGrille,
    validerEdition,
  };
}

export type PiloteListe<R, C extends ContexteGrille, K extends string> = ReturnType<typeof usePiloteListe<R, C, K>>;

// An editable grid: a header, then only the rows in view (and a margin
// beyond), each at a fixed height. The keyboard focus rests on a hidden text
// field inside the grid, so that an input method can compose there: what it
// composes starts the edit of the selected cell. Copy and paste arrive as
// clipboard events. The columns are laid out in the page's direction: a
// right-to-left page shows them mirrored.
import {
  useCallback,
  useId,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ClipboardEvent,
  type CompositionEvent,
  type FocusEvent,
  type FormEvent,
  type KeyboardEvent,
  type MouseEvent,
  type RefObject,
} from 'react';
import { actionDeTouche, type TableRaccourcis } from './actions';
import { commandeDeTouche } from './clavier';
import {
  alignementDe,
  estNumerique,
  largeurMinimale,
  pasDeTabulation,
  pistesDeColonnes,
  type ContexteGrille,
  type DefinitionColonne,
} from './colonnes';
import { Ligne, type GestesLigne, type RenduLignes } from './Ligne';
import { PoigneeColonne } from './PoigneeColonne';
import { clesDesPlaces, defilementPourVoir, plageVisible } from './virtualisation';
import './grille.css';

export interface SelectionCellule<K extends string = string> {
  rowId: string;
  col: K;
}

export interface EditionEnCours<K extends string = string> extends SelectionCellule<K> {
  texte: string;
  invalide: boolean;
}

/** The selection and edit state the grid drives: the screen's state hook gives it. */
export interface PiloteGrille<K extends string = string> {
  selection: SelectionCellule<K> | null;
  /** The edit as the event handlers must see it, ahead of React's next render. */
  enEdition: () => boolean;
  selectionner: (sel: SelectionCellule<K> | null) => void;
  /** False when already at the edge. */
  deplacer: (lignes: number, colonnes: number) => boolean;
  effacerSelection: () => void;
  commencerEdition: (sel: SelectionCellule<K>, texte?: string) => void;
  changerTexte: (texte: string) => void;
  /** False when the text cannot be read: the edit stays open. */
  validerEdition: () => boolean;
  validerEtDeplacer: (lignes: number, colonnes: number) => void;
  abandonnerEdition: () => void;
  vider: () => void;
  coller: (texte: string) => void;
  /** The stored text of the selected cell, or null. */
  texteACopier: () => string | null;
}

export interface ProprietesGrille<R, C extends ContexteGrille, K extends string, N extends string> {
  refGrille: RefObject<HTMLDivElement | null>;
  /** The screen's class (its column widths' minimum, its colours). */
  classe: string;
  role?: 'grid' | 'treegrid';
  libelle: string;
  colonnes: readonly DefinitionColonne<R, C, K>[];
  /** Kept across renders: a new context renders every row again. */
  contexte: C;
  rendu: RenduLignes<R, C>;
  hauteurLigne: number;
  total: number;
  /** The rows from `debut` to `fin` (excluded), in display order. */
  rangees: (debut: number, fin: number) => R[];
  lectureSeule: boolean;
  pilote: PiloteGrille<K>;
  indexSelection: number | undefined;
  edition: EditionEnCours<K> | null;
  /** The edited row and its index: kept mounted when scrolled away, so its field keeps the text. */
  rangeeEdition: { rangee: R; index: number } | null;
  /** A tint over some rows (what an action under the pointer would touch). */
  teinte?: { debut: number; fin: number; nom: string } | null;
  /** Widths the user gave some columns, in pixels, and how to change them (absent: fixed widths). */
  largeurs?: Readonly<Record<string, number>>;
  redimensionner?: (cle: K, px: number | null) => void;
  /** The screen's actions with a keyboard shortcut. */
  actions?: { table: TableRaccourcis<N>; executer: (nom: N) => void };
}

/** A sideways step of one column, wrapped to the next or previous row as Tab does. */
function pasLateral(
  p: {
    colonnes: readonly { cle: string }[];
    pilote: { selection: SelectionCellule | null };
    indexSelection: number | undefined;
    total: number;
  },
  dc: number,
): [number, number] {
  const { colonnes, pilote, indexSelection, total } = p;
  if (!pilote.selection || indexSelection === undefined || Math.abs(dc) !== 1) return [0, dc];
  return pasDeTabulation(
    colonnes.map((c) => c.cle),
    pilote.selection.col,
    indexSelection,
    total,
    dc as 1 | -1,
  );
}

export function Grille<R, C extends ContexteGrille, K extends string, N extends string>(p: ProprietesGrille<R, C, K, N>) {
  const { refGrille, colonnes, contexte, rendu, hauteurLigne, total, pilote, edition, rangeeEdition, teinte, indexSelection } = p;
  const selection = pilote.selection;
  const { largeurs, redimensionner } = p;
  const [defilement, setDefilement] = useState(0);
  const [hauteurVue, setHauteurVue] = useState(600);
  const enteteRef = useRef<HTMLDivElement>(null);
  const capteurRef = useRef<HTMLInputElement>(null);
  const derniere = useRef(p);
  derniere.current = p;
  const idActive = `${useId()}-active`;

  // Stable handlers for the memoised rows; they act on the latest state.
  const gestes: GestesLigne = useMemo(
    () => ({
      cliquer: (id, col) => derniere.current.pilote.selectionner({ rowId: id, col: col as K }),
      doubleCliquer: (id, col) => derniere.current.pilote.commencerEdition({ rowId: id, col: col as K }),
      changerTexte: (texte) => derniere.current.pilote.changerTexte(texte),
      // Tab in an edit (the only sideways commit) wraps at the row's end.
      validerEtDeplacer: (l, c) =>
        derniere.current.pilote.validerEtDeplacer(...(l === 0 ? pasLateral(derniere.current, c) : ([l, c] as [number, number]))),
      validerAuDepart: () => derniere.current.pilote.validerEdition(),
      abandonner: () => derniere.current.pilote.abandonnerEdition(),
    }),
    [],
  );

  useLayoutEffect(() => {
    const grille = refGrille.current;
    if (!grille) return;
    const mesurer = () => setHauteurVue(Math.max(0, grille.clientHeight - (enteteRef.current?.offsetHeight ?? 0)));
    mesurer();
    const observateur = new ResizeObserver(mesurer);
    observateur.observe(grille);
    return () => observateur.disconnect();
  }, [refGrille]);

  // The selected row is scrolled into view, then its cell across.
  useLayoutEffect(() => {
    const grille = refGrille.current;
    if (!grille || indexSelection === undefined) return;
    const cible = defilementPourVoir(
      indexSelection,
      grille.scrollTop,
      grille.clientHeight - (enteteRef.current?.offsetHeight ?? 0),
      hauteurLigne,
    );
    if (cible !== null) {
      grille.scrollTop = cible;
      setDefilement(grille.scrollTop);
    }
    const cellule = grille.querySelector<HTMLElement>(`[aria-rowindex="${indexSelection + 2}"] [data-colonne="${selection?.col}"]`);
    cellule?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }, [refGrille, indexSelection, selection?.col, hauteurLigne]);

  const { debut, fin } = plageVisible(defilement, hauteurVue, hauteurLigne, total);
  const cleDePlace = clesDesPlaces(hauteurVue, hauteurLigne);
  const aRendre = p.rangees(debut, fin).map((rangee, k) => ({ rangee, index: debut + k }));
  if (edition && rangeeEdition && (rangeeEdition.index < debut || rangeeEdition.index >= fin)) aRendre.push(rangeeEdition);

  // The focus given to the grid goes to its text field.
  const focus = useCallback((e: FocusEvent<HTMLDivElement>) => {
    if (e.target === e.currentTarget || (e.target as Element).classList.contains('tableau-grille'))
      capteurRef.current?.focus({ preventScroll: true });
  }, []);

  const clavier = useCallback((e: KeyboardEvent<HTMLDivElement>) => {
    const { pilote: ed, actions } = derniere.current;
    if (
      ed.enEdition() ||
      (e.target !== e.currentTarget && e.target !== capteurRef.current && !(e.target as Element).classList.contains('tableau-grille'))
    )
      return;
    // Keys that belong to a composition in progress are the input method's.
    if (e.nativeEvent.isComposing || e.key === 'Process' || e.key === 'Dead') return;
    const action = actions ? actionDeTouche(actions.table, e.nativeEvent) : null;
    if (action !== null && actions) {
      actions.executer(action);
      e.preventDefault();
      return;
    }
    const commande = commandeDeTouche(e.nativeEvent, getComputedStyle(e.currentTarget).direction === 'rtl');
    if (!commande) return;
    switch (commande.type) {
      case 'deplacer':
        // Tab runs on across rows; at the grid's ends it leaves, so the keyboard can reach the rest of the page.
        if (e.key === 'Tab') {
          if (!ed.deplacer(...pasLateral(derniere.current, commande.colonnes))) return;
        } else ed.deplacer(commande.lignes, commande.colonnes);
        break;
      case 'effacerSelection':
        if (!ed.selection) return;
        ed.effacerSelection();
        break;
      case 'editer':
        if (ed.selection) ed.commencerEdition(ed.selection);
        break;
      case 'vider':
        ed.vider();
        break;
      case 'saisir':
        if (!ed.selection) return;
        ed.commencerEdition(ed.selection, commande.texte);
        break;
    }
    e.preventDefault();
  }, []);

  // What an input method composed (or text put in without a key) starts the edit of the selected cell.
  const saisieComposee = useCallback((texte: string) => {
    const ed = derniere.current.pilote;
    if (capteurRef.current) capteurRef.current.value = '';
    if (ed.enEdition() || !ed.selection || texte === '') return;
    ed.commencerEdition(ed.selection, texte);
  }, []);
  const finComposition = useCallback((e: CompositionEvent<HTMLInputElement>) => saisieComposee(e.data), [saisieComposee]);
  const entree = useCallback(
    (e: FormEvent<HTMLInputElement>) => {
      if (!(e.nativeEvent as InputEvent).isComposing) saisieComposee(e.currentTarget.value);
    },
    [saisieComposee],
  );

  const copier = useCallback((e: ClipboardEvent<HTMLDivElement>) => {
    const ed = derniere.current.pilote;
    if (ed.enEdition()) return;
    const texte = ed.texteACopier();
    if (texte === null) return;
    e.clipboardData.setData('text/plain', texte);
    e.preventDefault();
  }, []);

  const coller = useCallback((e: ClipboardEvent<HTMLDivElement>) => {
    const ed = derniere.current.pilote;
    if (ed.enEdition()) return;
    e.preventDefault();
    ed.coller(e.clipboardData.getData('text/plain'));
  }, []);

  // A click on the empty part of the grid commits any edit and clears the selection.
  const corpsRef = useRef<HTMLDivElement>(null);
  const clicVide = useCallback((e: MouseEvent<HTMLDivElement>) => {
    const cible = e.target as Element;
    if (cible === e.currentTarget || cible === corpsRef.current || cible.classList.contains('tableau-grille'))
      derniere.current.pilote.selectionner(null);
  }, []);

  // The same at every scroll position: made once per context (its language).
  const { t } = contexte;
  const entetes = useMemo(
    () =>
      colonnes.map((col) => {
        let classe = `cellule col-${col.cle}`;
        if (estNumerique(col)) classe += ' numerique';
        else if (alignementDe(col) === 'fin') classe += ' fin';
        return (
          <div
            key={col.cle}
            role="columnheader"
            className={classe}
            data-infobulle={col.aide ? t(col.aide) : undefined}
            data-infobulle-detail={col.detail ? t(col.detail) : undefined}
          >
            {t(col.titre)}
            {redimensionner && (
              <PoigneeColonne
                libelle={t('grille.largeurColonne', { colonne: t(col.titre) })}
                largeur={() => enteteRef.current?.querySelector(`.col-${col.cle}`)?.getBoundingClientRect().width ?? 80}
                changer={(px) => redimensionner(col.cle, px)}
                retablir={() => redimensionner(col.cle, null)}
              />
            )}
          </div>
        );
      }),
    [colonnes, t, redimensionner],
  );
  // Each chosen width is also a variable, for the offsets of frozen columns.
  const style = useMemo(() => {
    const s: Record<string, string> = {
      '--colonnes': pistesDeColonnes(colonnes, largeurs),
      '--largeur-lignes': `${largeurMinimale(colonnes, largeurs)}px`,
    };
    for (const [cle, px] of Object.entries(largeurs ?? {})) s[`--largeur-${cle}`] = `${px}px`;
    return s as React.CSSProperties;
  }, [colonnes, largeurs]);

  // The selected cell, named to assistive technologies from the focused text field.
  const actif = selection && indexSelection !== undefined && aRendre.some((r) => r.index === indexSelection) ? idActive : undefined;
  return (
    <div
      ref={refGrille}
      className={`grille ${p.classe}`}
      style={style}
      // Reached with Tab through its text field; focusable itself for the page's own calls.
      tabIndex={-1}
      onFocus={focus}
      onKeyDown={clavier}
      onCopy={copier}
      onPaste={coller}
      onScroll={(e) => setDefilement(e.currentTarget.scrollTop)}
      onClick={clicVide}
    >
      <input
        ref={capteurRef}
        className="capteur-saisie"
        aria-label={p.libelle}
        aria-activedescendant={actif}
        autoComplete="off"
        spellCheck={false}
        readOnly={p.lectureSeule}
        onCompositionEnd={finComposition}
        onInput={entree}
      />
      <div
        className="tableau-grille"
        role={p.role ?? 'grid'}
        aria-label={p.libelle}
        aria-rowcount={total + 1}
        aria-colcount={colonnes.length}
        aria-readonly={p.lectureSeule}
        tabIndex={-1}
      >
        <div ref={enteteRef} className="entete-grille" role="row" aria-rowindex={1}>
          {entetes}
        </div>
        <div ref={corpsRef} className="corps-grille" role="rowgroup" style={{ blockSize: total * hauteurLigne }}>
          {aRendre.map(({ rangee, index: i }) => {
            const id = rendu.idDe(rangee);
            const choisie = selection?.rowId === id;
            const editee = edition?.rowId === id;
            return (
              <Ligne
                // The edited row keeps its own key, so that scrolling never remounts its field.
                key={editee ? `edition-${id}` : cleDePlace(i)}
                rangee={rangee}
                index={i}
                hauteur={hauteurLigne}
                colonnes={colonnes}
                contexte={contexte}
                rendu={rendu}
                colonneSelectionnee={choisie ? selection.col : null}
                idActive={choisie ? idActive : undefined}
                edition={editee ? edition : null}
                teinte={teinte && i >= teinte.debut && i < teinte.fin ? teinte.nom : null}
                gestes={gestes}
              />
            );
          })}
        </div>
      </div>
    </div>
  );
}

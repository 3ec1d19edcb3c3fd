// The take-off grid: a header, then only the rows in view (and a margin
// beyond), each at a fixed height, read from the engine's view of the
// take-off. The keyboard focus rests on a hidden text field inside the grid,
// so that an input method can compose there: what it composes starts the
// edit of the selected cell. Copy and paste arrive as clipboard events.
import {
  useCallback, useLayoutEffect, useMemo, useRef, useState,
  type ClipboardEvent, type CompositionEvent, type FocusEvent, type FormEvent, type KeyboardEvent, type MouseEvent,
} from 'react';
import { useTranslation } from 'react-i18next';
import { commandeDeTouche } from './clavier';
import { COLONNES, estNumerique, texteStocke } from './colonnes';
import type { VueGrille } from './Cellule';
import { HAUTEUR_LIGNE, LigneGrille, type GestesLigne } from './LigneGrille';
import { traductionsRetenues } from './traductions-retenues';
import type { Editeur } from './useEditeur';
import { clesDesPlaces, defilementPourVoir, plageVisible } from './virtualisation';

export function Grille({ editeur }: { editeur: Editeur }) {
  const { t, i18n } = useTranslation();
  const { vue: vueMetre, repliesListe, total, selection, infoSelection, edition, infoEdition, grilleRef, regles, lecteurs, replies, plageApercu, apercu } = editeur;
  const [defilement, setDefilement] = useState(0);
  const [hauteurVue, setHauteurVue] = useState(600);
  const enteteRef = useRef<HTMLDivElement>(null);
  const capteurRef = useRef<HTMLInputElement>(null);
  const derniere = useRef(editeur);
  derniere.current = editeur;

  const tRetenue = useMemo(() => traductionsRetenues(t), [t, i18n.language]);
  const vue: VueGrille = useMemo(() => ({ regles, lecteurs, langue: i18n.language, t: tRetenue }), [regles, lecteurs, i18n.language, tRetenue]);

  // Stable handlers for the memoised rows; they act on the latest state.
  const gestes: GestesLigne = useMemo(
    () => ({
      cliquer: (id, col) => derniere.current.selectionner({ rowId: id, col }),
      doubleCliquer: (id, col) => derniere.current.commencerEdition({ rowId: id, col }),
      basculerRepli: (id) => derniere.current.basculerRepli(id),
      changerTexte: (texte) => derniere.current.changerTexte(texte),
      validerEtDeplacer: (l, c) => derniere.current.validerEtDeplacer(l, c),
      validerAuDepart: () => derniere.current.validerEdition(),
      abandonner: () => derniere.current.abandonnerEdition(),
      unitesUtilisees: () => derniere.current.unitesUtilisees(),
    }),
    [],
  );

  useLayoutEffect(() => {
    const grille = grilleRef.current;
    if (!grille) return;
    const mesurer = () => setHauteurVue(Math.max(0, grille.clientHeight - (enteteRef.current?.offsetHeight ?? 0)));
    mesurer();
    const observateur = new ResizeObserver(mesurer);
    observateur.observe(grille);
    return () => observateur.disconnect();
  }, [grilleRef]);

  // The selected row is scrolled into view, then its cell across.
  const indexSelection = infoSelection?.index ?? undefined;
  useLayoutEffect(() => {
    const grille = grilleRef.current;
    if (!grille || indexSelection === undefined) return;
    const cible = defilementPourVoir(indexSelection, grille.scrollTop, grille.clientHeight - (enteteRef.current?.offsetHeight ?? 0), HAUTEUR_LIGNE);
    if (cible !== null) {
      grille.scrollTop = cible;
      setDefilement(grille.scrollTop);
    }
    const cellule = grille.querySelector<HTMLElement>(`[aria-rowindex="${indexSelection + 2}"] [data-colonne="${selection?.col}"]`);
    cellule?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }, [grilleRef, indexSelection, selection?.col]);

  const { debut, fin } = plageVisible(defilement, hauteurVue, HAUTEUR_LIGNE, total);
  const cleDePlace = clesDesPlaces(hauteurVue, HAUTEUR_LIGNE);
  const aRendre = vueMetre.rangees(repliesListe, debut, fin).map((rangee, k) => ({ rangee, index: debut + k }));
  // The edited row stays mounted even when scrolled away, so its field keeps the text.
  const indexEdition = edition ? infoEdition?.index : null;
  if (infoEdition && indexEdition !== null && indexEdition !== undefined && (indexEdition < debut || indexEdition >= fin)) {
    aRendre.push({ rangee: infoEdition.rangee, index: indexEdition });
  }

  // The focus given to the grid goes to its text field.
  const focus = useCallback((e: FocusEvent<HTMLDivElement>) => {
    if (e.target === e.currentTarget) capteurRef.current?.focus({ preventScroll: true });
  }, []);

  const clavier = useCallback((e: KeyboardEvent<HTMLDivElement>) => {
    const ed = derniere.current;
    if (ed.editionRef.current || (e.target !== e.currentTarget && e.target !== capteurRef.current)) return;
    // Keys that belong to a composition in progress are the input method's.
    if (e.nativeEvent.isComposing || e.key === 'Process' || e.key === 'Dead') return;
    const commande = commandeDeTouche(e.nativeEvent, i18n.dir() === 'rtl');
    if (!commande) return;
    switch (commande.type) {
      case 'annuler':
        ed.annuler();
        break;
      case 'retablir':
        ed.retablir();
        break;
      case 'deplacer':
        // Tab at either end leaves the grid, so the keyboard can reach the rest of the page.
        if (!ed.deplacer(commande.lignes, commande.colonnes) && e.key === 'Tab') return;
        break;
      case 'effacerSelection':
        if (!ed.selection) return;
        ed.setSelection(null);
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
  }, [i18n]);

  // What an input method composed (or text put in without a key) starts the edit of the selected cell.
  const saisieComposee = useCallback((texte: string) => {
    const ed = derniere.current;
    if (capteurRef.current) capteurRef.current.value = '';
    if (ed.editionRef.current || !ed.selection || texte === '') return;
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
    const ed = derniere.current;
    if (ed.editionRef.current || !ed.selection || !ed.noeudSelectionne) return;
    e.clipboardData.setData('text/plain', texteStocke(ed.noeudSelectionne, ed.selection.col));
    e.preventDefault();
  }, []);

  const coller = useCallback((e: ClipboardEvent<HTMLDivElement>) => {
    const ed = derniere.current;
    if (ed.editionRef.current) return;
    e.preventDefault();
    ed.coller(e.clipboardData.getData('text/plain'));
  }, []);

  // A click on the empty part of the grid commits any edit and clears the selection.
  const corpsRef = useRef<HTMLDivElement>(null);
  const clicVide = useCallback((e: MouseEvent<HTMLDivElement>) => {
    if (e.target === e.currentTarget || e.target === corpsRef.current) derniere.current.selectionner(null);
  }, []);

  // The same at every scroll position: made once per language.
  const entetes = useMemo(
    () =>
      COLONNES.map((col) => (
        <div
          key={col}
          role="columnheader"
          className={`cellule col-${col} ${estNumerique(col) ? 'numerique' : ''}`}
          data-infobulle={tRetenue(`metre.titresColonnes.${col}`)}
          data-infobulle-detail={tRetenue(`metre.detailsColonnes.${col}`)}
        >
          {tRetenue(`metre.colonnes.${col}`)}
        </div>
      )),
    [tRetenue],
  );

  const nbLignes = total;
  return (
    <div
      ref={grilleRef}
      className="grille-metre"
      role="treegrid"
      aria-label={t('metre.grille')}
      aria-rowcount={nbLignes + 1}
      aria-colcount={COLONNES.length}
      aria-readonly={regles.verrou}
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
        aria-label={t('metre.grille')}
        autoComplete="off"
        spellCheck={false}
        readOnly={regles.verrou}
        onCompositionEnd={finComposition}
        onInput={entree}
      />
      <div ref={enteteRef} className="entete-grille" role="row" aria-rowindex={1}>
        {entetes}
      </div>
      <div ref={corpsRef} className="corps-grille" role="rowgroup" style={{ blockSize: nbLignes * HAUTEUR_LIGNE }}>
        {aRendre.map(({ rangee: l, index: i }) => {
          const choisie = selection?.rowId === l.id;
          const editee = edition?.rowId === l.id;
          return (
            <LigneGrille
              // The edited row keeps its own key, so that scrolling never remounts its field.
              key={editee ? `edition-${l.id}` : cleDePlace(i)}
              ligne={l}
              index={i}
              vue={vue}
              colonneSelectionnee={choisie ? selection.col : null}
              edition={editee ? edition : null}
              teinte={plageApercu && i >= plageApercu.debut && i < plageApercu.fin ? apercu : null}
              replie={replies.has(l.id)}
              gestes={gestes}
            />
          );
        })}
      </div>
    </div>
  );
}

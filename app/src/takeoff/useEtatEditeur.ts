// The editor's screen state: the selection, the edit in progress, collapsed
// rows, the preview of an action under the pointer, the details panel; and
// the grid's gestures on it (move, edit, clear, paste), each change a single
// step of the take-off store. The toolbar's commands are in actions.ts.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { appliquerMetre, type OperationMetre } from '../engine/takeoff';
import { annuler as annulerMagasin, historique as lireHistorique, retablir as retablirMagasin } from '../engine/workspace';
import { useMagasin } from '../engine/use-magasin';
import type { Noeud, ResultatLigne } from '../engine/types';
import { lireCollage, type Changement } from '../grille/collage';
import { planDuCollage } from './collage-metre';
import { colonneVoisine, texteAEditerDe } from '../grille/colonnes';
import type { EditionEnCours, PiloteGrille, SelectionCellule } from '../grille/Grille';
import { ecrirePreference, lirePreference } from '../cadre/preferences';
import { useApplication } from '../cadre/contexte';
import { COLONNES, type Colonne } from './colonnes';
import { COLONNE_METRE } from './colonnesMetre';
import { lecteursUnites } from './lecteurs';
import { demandeDeSuppression, nomAffiche } from './suppression';
import { champsAEcrire, convertirSaisie } from './saisie';
import { estEditable, VueMetre, type NoeudVu, type Rangee } from './vue-metre';

export const CLE_DETAILS = 'ovrelia.metre.details';

export type Selection = SelectionCellule<Colonne>;
export type Edition = EditionEnCours<Colonne>;

export type Apercu = 'supprimer' | 'portee' | null;

export function useEtatEditeur(affaireId: string) {
  const { t, i18n } = useTranslation();
  const { moteur, espace } = useApplication();
  const lecteurs = useMemo(() => lecteursUnites(moteur), [moteur]);

  // A change of the take-off store re-renders, and so does one of the affaires (a status locks the
  // take-off); the view then answers from the engine for the new value.
  const revision = useMagasin(espace, 'metre', (e) => e.revision('metre'));
  const revisionAffaires = useMagasin(espace, 'affaires', (e) => e.revision('affaires'));
  const vue = useMemo(() => new VueMetre(espace, affaireId), [espace, affaireId]);
  const historique = useMagasin(espace, 'metre', (e) => lireHistorique(e, 'metre', affaireId));

  const [replies, setReplies] = useState<ReadonlySet<string>>(() => new Set());
  const repliesListe = useMemo(() => [...replies].sort(), [replies]);
  const [selectionBrute, setSelection] = useState<Selection | null>(null);
  const [editionBrute, setEditionEtat] = useState<Edition | null>(null);
  const [apercu, setApercu] = useState<Apercu>(null);
  const [details, setDetails] = useState(() => lirePreference(CLE_DETAILS) === '1');
  // How many values the last paste could not write (0: none, or no paste yet).
  const [valeursNonLues, setValeursNonLues] = useState(0);
  const grilleRef = useRef<HTMLDivElement>(null);
  // The edit as the event handlers must see it, ahead of React's next render.
  const editionRef = useRef<Edition | null>(null);

  // Read for this revision (the view keeps its answers until the store changes).
  void revision;
  void revisionAffaires;
  const total = vue.nombreDeRangees(repliesListe);
  const verrou = vue.verrou(repliesListe);
  const voir = useCallback((id: string): NoeudVu | null => vue.noeud(repliesListe, id), [vue, repliesListe]);

  // A selection or an edit whose row vanished (undo, sync) counts as none.
  const infoBrute = selectionBrute ? voir(selectionBrute.rowId) : null;
  const selection = selectionBrute && infoBrute ? selectionBrute : null;
  const infoSelection = selection ? infoBrute : null;
  const infoEdition = editionBrute && !verrou ? voir(editionBrute.rowId) : null;
  const edition = editionBrute && infoEdition ? editionBrute : null;
  if (!edition) editionRef.current = null;
  const noeudSelectionne: Noeud | null = infoSelection?.rangee.noeud ?? null;

  const setEdition = useCallback((e: Edition | null) => {
    editionRef.current = e;
    setEditionEtat(e);
  }, []);

  // The grid may appear only with the next render (the first lot of an empty take-off).
  const focaliserGrille = useCallback(() => {
    if (grilleRef.current) grilleRef.current.focus({ preventScroll: true });
    else requestAnimationFrame(() => grilleRef.current?.focus({ preventScroll: true }));
  }, []);

  const appliquer = useCallback(
    (op: OperationMetre) => (verrou ? { applique: false, id: null } : appliquerMetre(espace, affaireId, op)),
    [espace, affaireId, verrou],
  );
  const modifier = useCallback(
    (changements: Changement[]) => {
      if (changements.length > 0) appliquer({ operation: 'modifierChamps', arguments: { changements } });
    },
    [appliquer],
  );

  // The selection moved onto a row hidden in a collapsed ancestor: open the ancestors.
  useEffect(() => {
    if (!infoSelection) return;
    const caches = infoSelection.ancetres.filter((a) => replies.has(a));
    if (caches.length === 0) return;
    setReplies((r) => {
      const n = new Set(r);
      for (const a of caches) n.delete(a);
      return n;
    });
  }, [infoSelection, replies]);

  /** Commits the edit in progress; false when its text cannot be read (the edit stays open, marked). */
  const validerEdition = useCallback((): boolean => {
    const e = editionRef.current;
    if (!e) return true;
    const noeud = voir(e.rowId)?.rangee.noeud;
    if (!noeud || verrou) {
      setEdition(null);
      return true;
    }
    const conversion = convertirSaisie(moteur, lecteurs.normaliser, e.col, e.texte);
    if (!conversion.ok) {
      setEdition({ ...e, invalide: true });
      return false;
    }
    setEdition(null);
    const champs = champsAEcrire(noeud, e.col, conversion.valeur);
    if (champs) modifier([{ id: e.rowId, champs }]);
    return true;
  }, [voir, verrou, moteur, lecteurs, modifier, setEdition]);

  const commencerEdition = useCallback(
    (sel: Selection, texte?: string) => {
      const r = voir(sel.rowId)?.rangee;
      if (!r || !estEditable(r, sel.col)) return;
      setSelection(sel);
      setEdition({ ...sel, texte: texte ?? texteAEditerDe(COLONNE_METRE[sel.col], r, i18n.language), invalide: false });
    },
    [voir, i18n.language, setEdition],
  );

  const abandonnerEdition = useCallback(() => {
    setEdition(null);
    focaliserGrille();
  }, [setEdition, focaliserGrille]);

  /** The cell reached by a move from the selection, stopping at the edges; null when already at the edge. */
  const voisine = useCallback(
    (dl: number, dc: number): Selection | null => {
      const premiere = vue.rangee(repliesListe, 0);
      if (!premiere) return null;
      if (!selection) return { rowId: premiere.id, col: 'designation' };
      const i = Math.min(total - 1, Math.max(0, (infoSelection?.index ?? 0) + dl));
      const rangee = vue.rangee(repliesListe, i);
      if (!rangee) return null;
      const cible = { rowId: rangee.id, col: colonneVoisine(COLONNES, selection.col, dc) };
      return cible.rowId === selection.rowId && cible.col === selection.col ? null : cible;
    },
    [vue, repliesListe, total, selection, infoSelection],
  );

  const deplacer = useCallback(
    (dl: number, dc: number): boolean => {
      const cible = voisine(dl, dc);
      if (cible) setSelection(cible);
      return cible !== null;
    },
    [voisine],
  );

  /** Enter or Tab inside the edit: commit, then move (the move is refused while the text is unreadable). */
  const validerEtDeplacer = useCallback(
    (dl: number, dc: number) => {
      if (!validerEdition()) return;
      deplacer(dl, dc);
      focaliserGrille();
    },
    [validerEdition, deplacer, focaliserGrille],
  );

  const changerTexte = useCallback(
    (texte: string) => {
      const e = editionRef.current;
      if (e) setEdition({ ...e, texte, invalide: false });
    },
    [setEdition],
  );

  const selectionner = useCallback(
    (sel: Selection | null) => {
      if (!validerEdition()) return;
      setSelection(sel);
    },
    [validerEdition],
  );

  const basculerRepli = useCallback(
    (id: string) => {
      if (replies.has(id)) {
        setReplies((r) => {
          const n = new Set(r);
          n.delete(id);
          return n;
        });
        return;
      }
      if (selection && infoSelection?.ancetres.includes(id)) {
        if (!validerEdition()) return;
        setSelection({ rowId: id, col: 'designation' });
      }
      setReplies((r) => new Set(r).add(id));
    },
    [replies, selection, infoSelection, validerEdition],
  );

  const vider = useCallback(() => {
    const r = infoSelection?.rangee;
    if (!selection || !r || !estEditable(r, selection.col)) return;
    const champs = champsAEcrire(r.noeud, selection.col, '');
    if (champs) modifier([{ id: selection.rowId, champs }]);
  }, [selection, infoSelection, modifier]);

  const coller = useCallback(
    (texte: string) => {
      const depart = infoSelection?.index;
      if (verrou || !selection || depart === null || depart === undefined) return;
      const tableau = lireCollage(texte);
      // The rows shown from the selection, and as many more as a poste's lignes may need.
      const rangees = vue.rangees(repliesListe, depart, depart + tableau.length);
      const plan = planDuCollage(tableau, rangees, selection.col, (r: Rangee, col, valeur) => {
        if (!estEditable(r, col)) return { champs: null, lu: false };
        const conversion = convertirSaisie(moteur, lecteurs.normaliser, col, valeur);
        return conversion.ok ? { champs: champsAEcrire(r.noeud, col, conversion.valeur), lu: true } : { champs: null, lu: false };
      });
      if (plan.poste && plan.nouvelles.length > 0) {
        appliquer({
          operation: 'coller',
          arguments: { poste: plan.poste, changements: plan.changements, nouvelles: plan.nouvelles },
        });
      } else {
        modifier(plan.changements);
      }
      setValeursNonLues(plan.nonLues);
    },
    [verrou, selection, infoSelection, vue, repliesListe, moteur, lecteurs, modifier, appliquer],
  );

  const annuler = useCallback(() => {
    if (!verrou) annulerMagasin(espace, 'metre', affaireId);
  }, [espace, affaireId, verrou]);
  const retablir = useCallback(() => {
    if (!verrou) retablirMagasin(espace, 'metre', affaireId);
  }, [espace, affaireId, verrou]);

  const basculerDetails = useCallback(() => {
    setDetails((d) => {
      ecrirePreference(CLE_DETAILS, d ? '0' : '1');
      return !d;
    });
  }, []);

  const nomDe = useCallback((n: Noeud) => nomAffiche(n, t), [t]);
  const demandeSuppression = useCallback((n: Noeud) => demandeDeSuppression(n, voir(n.id)?.rangee.comptes ?? undefined, t), [voir, t]);

  /** The display rows an enabled button under the pointer would act on: the selection and its shown subtree. */
  const plageApercu =
    apercu && infoSelection && infoSelection.index !== null && infoSelection.fin !== null
      ? { debut: infoSelection.index, fin: infoSelection.fin }
      : null;
  const resultatSelection = infoSelection?.rangee.noeud.type === 'ligne' ? (infoSelection.rangee.resultat as ResultatLigne | null) : null;
  const unitesUtilisees = useCallback(() => vue.unites(), [vue]);

  // What the grid kit drives.
  const pilote: PiloteGrille<Colonne> = {
    selection,
    enEdition: () => editionRef.current !== null,
    selectionner,
    deplacer,
    effacerSelection: () => setSelection(null),
    commencerEdition,
    changerTexte,
    validerEdition,
    validerEtDeplacer,
    abandonnerEdition,
    vider,
    coller,
    texteACopier: () => (selection && infoSelection ? COLONNE_METRE[selection.col].lire(infoSelection.rangee) : null),
  };

  return {
    affaireId,
    valeursNonLues,
    effacerAvisCollage: () => setValeursNonLues(0),
    vue,
    historique,
    verrou,
    lecteurs,
    total,
    replies,
    repliesListe,
    selection,
    infoSelection,
    noeudSelectionne,
    resultatSelection,
    edition,
    infoEdition,
    apercu,
    plageApercu,
    details,
    grilleRef,
    pilote,
    setSelection,
    setApercu,
    selectionner,
    validerEdition,
    basculerRepli,
    basculerDetails,
    appliquer,
    annuler,
    retablir,
    modifier,
    nomDe,
    demandeSuppression,
    focaliserGrille,
    unitesUtilisees,
  };
}

export type EtatEditeur = ReturnType<typeof useEtatEditeur>;

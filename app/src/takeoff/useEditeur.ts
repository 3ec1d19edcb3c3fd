// The editor's screen state (selection, edit in progress, collapsed rows,
// preview, details panel) and every change it makes, each one a single step
// of the take-off store.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Affaire, OperationMetre } from '../engine/espace';
import { useMagasin } from '../engine/use-magasin';
import type { Noeud } from '../engine/types';
import { useConfirmation } from '../workspace/app/Confirmation';
import { ecrirePreference, lirePreference } from '../workspace/app/preferences';
import { useApplication } from '../workspace/contexte';
import { apercuDe, raisonIndisponible, type Action, type Raison } from './actions';
import { ancetres, compterDescendants, descendants, lignesAffichees, type LigneAffichee } from './arbre';
import { changementsDuCollage, lireCollage, type Changement } from './collage';
import { COLONNES, estNumerique, texteStocke, type Colonne } from './colonnes';
import { lecteursUnites } from './lecteurs';
import { texteAEditer } from './nombres';
import { estEditable, type ContexteRegles } from './regles';
import { demandeDeSuppression, nomAffiche } from './suppression';
import { champsAEcrire, convertirSaisie } from './saisie';

export const CLE_DETAILS = 'ovrelia.metre.details';

export interface Selection {
  rowId: string;
  col: Colonne;
}

export interface Edition extends Selection {
  texte: string;
  invalide: boolean;
}

export type Apercu = 'supprimer' | 'portee' | null;

export function useEditeur(affaireId: string) {
  const { t, i18n } = useTranslation();
  const { moteur, espace } = useApplication();
  const confirmer = useConfirmation();
  const lecteurs = useMemo(() => lecteursUnites(moteur), [moteur]);

  const metre = useMagasin(espace, 'metre', (e) => e.metre(affaireId));
  const calcul = useMagasin(espace, 'metre', (e) => e.calculMetre(affaireId));
  const historique = useMagasin(espace, 'metre', (e) => e.historique('metre', affaireId));
  const statut = useMagasin(espace, 'affaires', (e) => e.etat<{ affaires: Record<string, Affaire> }>('affaires').affaires[affaireId]?.statut);
  // An affaire missing from the registry stays editable, as the store itself allows.
  const verrou = statut !== undefined && statut !== 'brouillon';

  const [replies, setReplies] = useState<ReadonlySet<string>>(() => new Set());
  const [selectionBrute, setSelection] = useState<Selection | null>(null);
  const [editionBrute, setEditionEtat] = useState<Edition | null>(null);
  const [apercu, setApercu] = useState<Apercu>(null);
  const [details, setDetails] = useState(() => lirePreference(CLE_DETAILS) === '1');
  const grilleRef = useRef<HTMLDivElement>(null);
  // The edit as the event handlers must see it, ahead of React's next render.
  const editionRef = useRef<Edition | null>(null);

  const lignes = useMemo(() => lignesAffichees(metre, replies), [metre, replies]);
  const indexDe = useMemo(() => new Map(lignes.map((l, i) => [l.id, i])), [lignes]);
  const comptes = useMemo(() => compterDescendants(metre), [metre]);
  const regles: ContexteRegles = useMemo(() => ({ metre, verrou, dimensionsDe: lecteurs.dimensionsDe }), [metre, verrou, lecteurs]);

  // A selection or an edit whose row vanished (undo, sync) counts as none.
  const selection = selectionBrute && metre.noeuds[selectionBrute.rowId] ? selectionBrute : null;
  const edition = editionBrute && metre.noeuds[editionBrute.rowId] && !verrou ? editionBrute : null;
  if (!edition) editionRef.current = null;
  const noeudSelectionne: Noeud | null = selection ? metre.noeuds[selection.rowId] : null;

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
    (op: OperationMetre) => (verrou ? { applique: false, id: null } : espace.appliquerMetre(affaireId, op)),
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
    if (!selection) return;
    const caches = ancetres(metre, selection.rowId).filter((a) => replies.has(a));
    if (caches.length === 0) return;
    setReplies((r) => {
      const n = new Set(r);
      for (const a of caches) n.delete(a);
      return n;
    });
  }, [selection, metre, replies]);

  const editable = useCallback((id: string, col: Colonne) => {
    const n = metre.noeuds[id];
    return !!n && estEditable(regles, n, col);
  }, [metre, regles]);

  /** Commits the edit in progress; false when its text cannot be read (the edit stays open, marked). */
  const validerEdition = useCallback((): boolean => {
    const e = editionRef.current;
    if (!e) return true;
    const noeud = metre.noeuds[e.rowId];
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
  }, [metre, verrou, moteur, lecteurs, modifier, setEdition]);

  const commencerEdition = useCallback((sel: Selection, texte?: string) => {
    if (!editable(sel.rowId, sel.col)) return;
    const stocke = texteStocke(metre.noeuds[sel.rowId], sel.col);
    setSelection(sel);
    setEdition({ ...sel, texte: texte ?? (estNumerique(sel.col) ? texteAEditer(stocke, i18n.language) : stocke), invalide: false });
  }, [editable, metre, i18n.language, setEdition]);

  const abandonnerEdition = useCallback(() => {
    setEdition(null);
    focaliserGrille();
  }, [setEdition, focaliserGrille]);

  /** The cell reached by a move from the selection, stopping at the edges; null when already at the edge. */
  const voisine = useCallback((dl: number, dc: number): Selection | null => {
    if (lignes.length === 0) return null;
    if (!selection) return { rowId: lignes[0].id, col: 'designation' };
    const i = Math.min(lignes.length - 1, Math.max(0, (indexDe.get(selection.rowId) ?? 0) + dl));
    const c = Math.min(COLONNES.length - 1, Math.max(0, COLONNES.indexOf(selection.col) + dc));
    const cible = { rowId: lignes[i].id, col: COLONNES[c] };
    return cible.rowId === selection.rowId && cible.col === selection.col ? null : cible;
  }, [lignes, indexDe, selection]);

  const deplacer = useCallback((dl: number, dc: number): boolean => {
    const cible = voisine(dl, dc);
    if (cible) setSelection(cible);
    return cible !== null;
  }, [voisine]);

  /** Enter or Tab inside the edit: commit, then move (the move is refused while the text is unreadable). */
  const validerEtDeplacer = useCallback((dl: number, dc: number) => {
    if (!validerEdition()) return;
    deplacer(dl, dc);
    focaliserGrille();
  }, [validerEdition, deplacer, focaliserGrille]);

  const changerTexte = useCallback((texte: string) => {
    const e = editionRef.current;
    if (e) setEdition({ ...e, texte, invalide: false });
  }, [setEdition]);

  const selectionner = useCallback((sel: Selection | null) => {
    if (!validerEdition()) return;
    setSelection(sel);
  }, [validerEdition]);

  const basculerRepli = useCallback((id: string) => {
    if (replies.has(id)) {
      setReplies((r) => {
        const n = new Set(r);
        n.delete(id);
        return n;
      });
      return;
    }
    if (selection && ancetres(metre, selection.rowId).includes(id)) {
      if (!validerEdition()) return;
      setSelection({ rowId: id, col: 'designation' });
    }
    setReplies((r) => new Set(r).add(id));
  }, [replies, selection, metre, validerEdition]);

  const vider = useCallback(() => {
    if (!selection || !editable(selection.rowId, selection.col)) return;
    const champs = champsAEcrire(metre.noeuds[selection.rowId], selection.col, '');
    if (champs) modifier([{ id: selection.rowId, champs }]);
  }, [selection, editable, metre, modifier]);

  const coller = useCallback((texte: string) => {
    if (verrou || !selection) return;
    const depart = indexDe.get(selection.rowId);
    if (depart === undefined) return;
    const changements = changementsDuCollage(lireCollage(texte), lignes, { ligne: depart, colonne: selection.col }, (noeud, col, valeur) => {
      if (!estEditable(regles, noeud, col)) return null;
      const conversion = convertirSaisie(moteur, lecteurs.normaliser, col, valeur);
      return conversion.ok ? champsAEcrire(noeud, col, conversion.valeur) : null;
    });
    modifier(changements);
  }, [verrou, selection, indexDe, lignes, regles, moteur, lecteurs, modifier]);

  const annuler = useCallback(() => {
    if (!verrou) espace.annuler('metre', affaireId);
  }, [espace, affaireId, verrou]);
  const retablir = useCallback(() => {
    if (!verrou) espace.retablir('metre', affaireId);
  }, [espace, affaireId, verrou]);

  const raison = useCallback(
    (action: Action): Raison | null => raisonIndisponible(action, { metre, selection: noeudSelectionne, verrou, passe: historique.passe, futur: historique.futur }),
    [metre, noeudSelectionne, verrou, historique],
  );

  const basculerDetails = useCallback(() => {
    setDetails((d) => {
      ecrirePreference(CLE_DETAILS, d ? '0' : '1');
      return !d;
    });
  }, []);

  const nomDe = useCallback((n: Noeud) => nomAffiche(n, t), [t]);
  const demandeSuppression = useCallback((n: Noeud) => demandeDeSuppression(n, comptes.get(n.id), t), [comptes, t]);

  const executer = useCallback(async (action: Action) => {
    if (raison(action) !== null) return;
    if (action === 'details') return basculerDetails();
    if (action === 'importer') return;
    if (!validerEdition()) return;
    setApercu(null);
    const sel = noeudSelectionne?.id ?? null;
    const nouvelle = (r: { applique: boolean; id: string | null }) => {
      if (r.applique && r.id) setSelection({ rowId: r.id, col: 'designation' });
    };
    switch (action) {
      case 'lot':
        nouvelle(appliquer({ operation: 'ajouterLot', arguments: { selection: sel } }));
        break;
      case 'poste':
        nouvelle(appliquer({ operation: 'ajouterPoste', arguments: { selection: sel } }));
        break;
      case 'ligne':
      case 'deduction':
        nouvelle(appliquer({ operation: 'ajouterLigne', arguments: { selection: sel, deduction: action === 'deduction' } }));
        break;
      case 'dupliquer':
        if (sel) nouvelle(appliquer({ operation: 'dupliquer', arguments: { id: sel } }));
        break;
      case 'supprimer': {
        if (!noeudSelectionne) break;
        const demande = demandeSuppression(noeudSelectionne);
        if (demande && !(await confirmer(demande))) break;
        if (appliquer({ operation: 'supprimer', arguments: { id: noeudSelectionne.id } }).applique) setSelection(null);
        break;
      }
      case 'monter':
      case 'descendre':
        if (sel) appliquer({ operation: 'deplacer', arguments: { id: sel, pas: action === 'monter' ? -1 : 1 } });
        break;
      case 'indenter':
      case 'desindenter':
        if (sel) appliquer({ operation: action, arguments: { id: sel } });
        break;
      case 'annuler':
        annuler();
        break;
      case 'retablir':
        retablir();
        break;
    }
    focaliserGrille();
  }, [raison, basculerDetails, validerEdition, noeudSelectionne, appliquer, demandeSuppression, confirmer, annuler, retablir, focaliserGrille]);

  const pointerAction = useCallback((action: Action | null) => {
    setApercu(action && raison(action) === null ? apercuDe(action) : null);
  }, [raison]);

  /** The rows an enabled button under the pointer would act on: the selection and its subtree. */
  const lignesApercu = useMemo(() => {
    if (!apercu || !selection) return null;
    return new Set([selection.rowId, ...descendants(metre, selection.rowId)]);
  }, [apercu, selection, metre]);

  return {
    affaireId, metre, calcul, historique, verrou, lecteurs, regles,
    lignes, indexDe, comptes, replies, selection, noeudSelectionne, edition, apercu, lignesApercu, details,
    grilleRef, editionRef,
    setSelection, selectionner, deplacer, commencerEdition, changerTexte, validerEdition, validerEtDeplacer, abandonnerEdition,
    basculerRepli, vider, coller, annuler, retablir, raison, executer, pointerAction, modifier, nomDe, focaliserGrille,
  };
}

export type Editeur = ReturnType<typeof useEditeur>;
export type { LigneAffichee };

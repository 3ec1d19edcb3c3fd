// The take-off editor: its screen state and its table of actions, as the
// toolbar, the grid and the details panel read them.
import { useCallback, useRef } from 'react';
import { definition, executerAction } from '../grille/actions';
import { useConfirmation } from '../cadre/Confirmation';
import { useSynchro } from '../cadre/contexte';
import { ACTIONS_METRE, apercuDe, type Action, type ContexteActions, type Raison } from './actions';
import { useEtatEditeur } from './useEtatEditeur';

export { CLE_DETAILS, type Edition, type Selection } from './useEtatEditeur';

export function useEditeur(affaireId: string) {
  const etat = useEtatEditeur(affaireId);
  const confirmer = useConfirmation();
  const { lectureSeule } = useSynchro();
  const { infoSelection, verrou, historique } = etat;

  const ctx: ContexteActions = {
    selection: infoSelection ? { noeud: infoSelection.rangee.noeud, rang: infoSelection.rang } : null,
    verrou,
    lectureSeule,
    passe: historique.passe,
    futur: historique.futur,
    basculerDetails: etat.basculerDetails,
    validerEdition: etat.validerEdition,
    avant: () => etat.setApercu(null),
    apres: etat.focaliserGrille,
    appliquer: etat.appliquer,
    choisir: (id) => etat.setSelection(id ? { rowId: id, col: 'designation' } : null),
    confirmerSuppression: async (n) => {
      const demande = etat.demandeSuppression(n);
      return !demande || (await confirmer(demande));
    },
    annuler: etat.annuler,
    retablir: etat.retablir,
  };
  // The handlers run on the state of their moment, ahead of React's next render.
  const dernier = useRef(ctx);
  dernier.current = ctx;

  const raison = (action: Action): Raison | null => definition(ACTIONS_METRE, action).raison(ctx);
  const executer = useCallback((action: Action) => executerAction(ACTIONS_METRE, action, dernier.current).then(() => undefined), []);
  const { setApercu } = etat;
  const pointerAction = useCallback(
    (action: Action | null) =>
      setApercu(action && definition(ACTIONS_METRE, action).raison(dernier.current) === null ? apercuDe(action) : null),
    [setApercu],
  );
  const actions = { table: ACTIONS_METRE, raison, executer, pointer: pointerAction };

  return { ...etat, actions };
}

export type Editeur = ReturnType<typeof useEditeur>;

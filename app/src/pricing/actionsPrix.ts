// The price editor's commands as one table, read by the toolbar and the
// keyboard: undo and redo on the affaire's pricing history, the automatic
// linking, the K panel and the details toggle.
import type { TableActions } from '../grille/actions';
import type { RaisonLecture } from './useEditeurPrix';

export type ActionPrix = 'annuler' | 'retablir' | 'lier' | 'k' | 'details';
export type RaisonPrix = RaisonLecture | 'rienAnnuler' | 'rienRetablir';

export interface ContexteActionsPrix {
  raisonLecture: RaisonLecture | null;
  passe: number;
  futur: number;
  validerEdition: () => boolean;
  annuler: () => void;
  retablir: () => void;
  ouvrirLiaison: () => void;
  ouvrirK: () => void;
  basculerDetails: () => void;
}

export const ACTIONS_PRIX: TableActions<ContexteActionsPrix, ActionPrix, RaisonPrix> = {
  cleRaison: (r) => `prix.raisons.${r}`,
  actions: [
    {
      nom: 'annuler',
      libelle: 'prix.actions.annuler',
      aide: 'prix.aides.annuler',
      raccourcis: [{ cle: 'z', maj: false }],
      raccourciAffiche: { cle: 'prix.raccourcis.annuler', apple: '⌘Z' },
      raison: (c) => c.raisonLecture ?? (c.passe === 0 ? 'rienAnnuler' : null),
      executer: (c) => {
        if (c.validerEdition()) c.annuler();
      },
    },
    {
      nom: 'retablir',
      libelle: 'prix.actions.retablir',
      aide: 'prix.aides.retablir',
      raccourcis: [{ cle: 'z', maj: true }, { cle: 'y' }],
      raccourciAffiche: { cle: 'prix.raccourcis.retablir', apple: '⇧⌘Z' },
      raison: (c) => c.raisonLecture ?? (c.futur === 0 ? 'rienRetablir' : null),
      executer: (c) => {
        if (c.validerEdition()) c.retablir();
      },
    },
    {
      nom: 'lier',
      libelle: 'prix.actions.lier',
      aide: 'prix.aides.lier',
      raison: (c) => c.raisonLecture,
      executer: (c) => {
        if (c.validerEdition()) c.ouvrirLiaison();
      },
    },
    { nom: 'k', libelle: 'prix.actions.k', aide: 'prix.aides.k', raison: () => null, executer: (c) => c.ouvrirK() },
    {
      nom: 'details',
      libelle: 'prix.actions.details',
      aide: 'prix.aides.details',
      raison: () => null,
      executer: (c) => c.basculerDetails(),
    },
  ],
};

// The take-off's actions and, for each, why it cannot apply right now and
// what it does: one table read by the toolbar and the grid's keyboard.
import type { OperationMetre } from '../engine/takeoff';
import type { Noeud } from '../engine/types';
import type { DefinitionAction, TableActions } from '../grille/actions';
import type { Rang } from './vue-metre';

export const ACTIONS = [
  'lot',
  'poste',
  'ligne',
  'deduction',
  'dupliquer',
  'supprimer',
  'monter',
  'descendre',
  'desindenter',
  'indenter',
  'annuler',
  'retablir',
  'details',
] as const;
export type Action = (typeof ACTIONS)[number];

export type Raison =
  | 'verrou'
  | 'role'
  | 'ligne'
  | 'selection'
  | 'premier'
  | 'dernier'
  | 'ligneReste'
  | 'racine'
  | 'lotAuDessus'
  | 'rienAnnuler'
  | 'rienRetablir';

export interface EtatActions {
  /** The selected node with its place among its siblings. */
  selection: { noeud: Noeud; rang: Rang } | null;
  verrou: boolean;
  /** The member's role edits nothing (the lock's reason then, rather than the status). */
  lectureSeule?: boolean;
  passe: number;
  futur: number;
}

/** The reason the action is disabled, or null when it applies. */
export function raisonIndisponible(action: Action, e: EtatActions): Raison | null {
  if (action === 'details') return null;
  if (e.verrou) return e.lectureSeule ? 'role' : 'verrou';
  const s = e.selection?.noeud;
  switch (action) {
    case 'lot':
    case 'poste':
      return null;
    case 'ligne':
    case 'deduction':
      return !s || s.type === 'lot' ? 'ligne' : null;
    case 'annuler':
      return e.passe === 0 ? 'rienAnnuler' : null;
    case 'retablir':
      return e.futur === 0 ? 'rienRetablir' : null;
  }
  if (!s || !e.selection) return 'selection';
  const { index, nombre, precedent } = e.selection.rang;
  switch (action) {
    case 'monter':
      return index <= 0 ? 'premier' : null;
    case 'descendre':
      return index >= nombre - 1 ? 'dernier' : null;
    case 'desindenter':
      if (s.type === 'ligne') return 'ligneReste';
      return s.parent === 'racine' ? 'racine' : null;
    case 'indenter':
      if (s.type === 'ligne') return 'ligneReste';
      return index > 0 && precedent === 'lot' ? null : 'lotAuDessus';
  }
  return null;
}

/** What pointing at an enabled button shows on the selected rows. */
export function apercuDe(action: Action): 'supprimer' | 'portee' | null {
  if (action === 'supprimer') return 'supprimer';
  return ['dupliquer', 'monter', 'descendre', 'indenter', 'desindenter'].includes(action) ? 'portee' : null;
}

/** What the actions read and call: the editor's state and the take-off store. */
export interface ContexteActions extends EtatActions {
  basculerDetails: () => void;
  /** Commits any edit in progress; false when its text cannot be read (the action then does nothing). */
  validerEdition: () => boolean;
  /** Before and after an action that changes the take-off: the pointer's preview cleared, then the focus back on the grid. */
  avant: () => void;
  apres: () => void;
  appliquer: (op: OperationMetre) => { applique: boolean; id: string | null };
  /** Selects the node an action created. */
  choisir: (id: string | null) => void;
  /** Asks before deleting a node with content; true when the deletion goes ahead. */
  confirmerSuppression: (n: Noeud) => Promise<boolean>;
  annuler: () => void;
  retablir: () => void;
}

type Def = DefinitionAction<ContexteActions, Action, Raison>;

/** An action that changes the take-off: the edit in progress is committed first, the grid gets the focus back. */
function modification(
  nom: Action,
  faire: (c: ContexteActions, selection: Noeud | null) => void | Promise<void>,
  plus: Partial<Def> = {},
): Def {
  return {
    nom,
    libelle: `metre.actions.${nom}`,
    aide: `metre.aides.${nom}`,
    raison: (c) => raisonIndisponible(nom, c),
    executer: async (c) => {
      if (!c.validerEdition()) return;
      c.avant();
      await faire(c, c.selection?.noeud ?? null);
      c.apres();
    },
    ...plus,
  };
}

const nouveau = (c: ContexteActions, r: { applique: boolean; id: string | null }) => {
  if (r.applique && r.id) c.choisir(r.id);
};

export const ACTIONS_METRE: TableActions<ContexteActions, Action, Raison> = {
  cleRaison: (r) => `metre.raisons.${r}`,
  actions: [
    modification('lot', (c, s) => nouveau(c, c.appliquer({ operation: 'ajouterLot', arguments: { selection: s?.id ?? null } })), {
      raccourcis: [{ cle: 'l', maj: true }],
      raccourciAffiche: { cle: 'metre.raccourcis.lot', apple: '⇧⌘L' },
    }),
    modification('poste', (c, s) => nouveau(c, c.appliquer({ operation: 'ajouterPoste', arguments: { selection: s?.id ?? null } })), {
      raccourcis: [{ cle: 'p', maj: true }],
      raccourciAffiche: { cle: 'metre.raccourcis.poste', apple: '⇧⌘P' },
    }),
    modification(
      'ligne',
      (c, s) => nouveau(c, c.appliquer({ operation: 'ajouterLigne', arguments: { selection: s?.id ?? null, deduction: false } })),
      { raccourcis: [{ cle: 'enter', maj: false }], raccourciAffiche: { cle: 'metre.raccourcis.ligne', apple: '⌘↩' } },
    ),
    modification('deduction', (c, s) =>
      nouveau(c, c.appliquer({ operation: 'ajouterLigne', arguments: { selection: s?.id ?? null, deduction: true } })),
    ),
    modification('dupliquer', (c, s) => {
      if (s) nouveau(c, c.appliquer({ operation: 'dupliquer', arguments: { id: s.id } }));
    }),
    modification('supprimer', async (c, s) => {
      if (!s || !(await c.confirmerSuppression(s))) return;
      if (c.appliquer({ operation: 'supprimer', arguments: { id: s.id } }).applique) c.choisir(null);
    }),
    modification('monter', (c, s) => {
      if (s) c.appliquer({ operation: 'deplacer', arguments: { id: s.id, pas: -1 } });
    }),
    modification('descendre', (c, s) => {
      if (s) c.appliquer({ operation: 'deplacer', arguments: { id: s.id, pas: 1 } });
    }),
    modification('desindenter', (c, s) => {
      if (s) c.appliquer({ operation: 'desindenter', arguments: { id: s.id } });
    }),
    modification('indenter', (c, s) => {
      if (s) c.appliquer({ operation: 'indenter', arguments: { id: s.id } });
    }),
    modification('annuler', (c) => c.annuler(), {
      raccourcis: [{ cle: 'z', maj: false }],
      raccourciAffiche: { cle: 'metre.raccourcis.annuler', apple: '⌘Z' },
    }),
    modification('retablir', (c) => c.retablir(), {
      raccourcis: [{ cle: 'z', maj: true }, { cle: 'y' }],
      raccourciAffiche: { cle: 'metre.raccourcis.retablir', apple: '⇧⌘Z' },
    }),
    {
      nom: 'details',
      libelle: 'metre.actions.details',
      aide: 'metre.aides.details',
      raison: () => null,
      executer: (c) => c.basculerDetails(),
    },
  ],
};

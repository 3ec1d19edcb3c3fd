// A screen's commands as one table: the toolbar, the keyboard and any menu
// read it, so that a command has one name, one shortcut and one reason for
// being unavailable wherever it is offered.
import type { Touche } from './clavier';

/** A key with Ctrl (or ⌘ on Apple keyboards); `maj` absent means with or without Shift. */
export interface Raccourci {
  cle: string;
  maj?: boolean;
}

export interface DefinitionAction<C, N extends string = string, R extends string = string> {
  nom: N;
  /** Dictionary keys of the label and of the tooltip. */
  libelle: string;
  aide: string;
  raccourcis?: readonly Raccourci[];
  /** The shortcut as shown: a dictionary key, and the Apple keyboard's own writing. */
  raccourciAffiche?: { cle: string; apple: string };
  /** The reason the action does not apply now, or null when it does. */
  raison: (ctx: C) => R | null;
  executer: (ctx: C) => void | Promise<void>;
}

export interface TableActions<C, N extends string = string, R extends string = string> {
  actions: readonly DefinitionAction<C, N, R>[];
  /** The dictionary key that words a reason. */
  cleRaison: (r: R) => string;
}

export function definition<C, N extends string, R extends string>(table: TableActions<C, N, R>, nom: N): DefinitionAction<C, N, R> {
  const d = table.actions.find((a) => a.nom === nom);
  if (!d) throw new Error(`action inconnue : ${nom}`);
  return d;
}

export function correspond(r: Raccourci, t: Touche): boolean {
  if (!(t.ctrlKey || t.metaKey) || t.altKey) return false;
  if (t.key.toLowerCase() !== r.cle) return false;
  return r.maj === undefined || r.maj === t.shiftKey;
}

/** What the keyboard reads of a table. */
export interface TableRaccourcis<N extends string> {
  actions: readonly { nom: N; raccourcis?: readonly Raccourci[] }[];
}

/** The action a key runs, or null when no action of the table has it as shortcut. */
export function actionDeTouche<N extends string>(table: TableRaccourcis<N>, t: Touche): N | null {
  return table.actions.find((a) => a.raccourcis?.some((r) => correspond(r, t)))?.nom ?? null;
}

/** Runs an action when it applies; false when it does not. */
export async function executerAction<C, N extends string, R extends string>(
  table: TableActions<C, N, R>,
  nom: N,
  ctx: C,
): Promise<boolean> {
  const d = definition(table, nom);
  if (d.raison(ctx) !== null) return false;
  await d.executer(ctx);
  return true;
}

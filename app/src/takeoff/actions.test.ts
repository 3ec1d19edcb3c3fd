import { beforeAll, describe, expect, it } from 'vitest';
import { actionDeTouche, definition } from '../grille/actions';
import type { Touche } from '../grille/clavier';
import { ACTIONS, ACTIONS_METRE, raisonIndisponible, type Action, type ContexteActions, type EtatActions } from './actions';
import { metreExemple, vueDeTest } from './fixture-de-test';
import type { VueMetre } from './vue-metre';

let vue: VueMetre;
beforeAll(async () => {
  vue = (await vueDeTest(metreExemple())).vue;
});
/** The selection as the editor gives it: the node and its place among its siblings. */
const choix = (id: string | null): EtatActions['selection'] => {
  const n = id ? vue.noeud([], id) : null;
  return n ? { noeud: n.rangee.noeud, rang: n.rang } : null;
};
const cas: [string | null, Action, string | null, { passe?: number; futur?: number }?][] = [
  [null, 'lot', null],
  [null, 'ligne', 'ligne'],
  [null, 'deduction', 'ligne'],
  [null, 'dupliquer', 'selection'],
  [null, 'supprimer', 'selection'],
  [null, 'monter', 'selection'],
  [null, 'indenter', 'selection'],
  [null, 'annuler', 'rienAnnuler'],
  [null, 'annuler', null, { passe: 1 }],
  [null, 'retablir', 'rienRetablir'],
  [null, 'retablir', null, { futur: 2 }],
  ['GO', 'ligne', 'ligne'],
  ['P1', 'ligne', null],
  ['L2', 'deduction', null],
  ['P1', 'monter', 'premier'],
  ['P1', 'descendre', null],
  ['P4', 'descendre', 'dernier'],
  ['L1', 'desindenter', 'ligneReste'],
  ['L1', 'indenter', 'ligneReste'],
  ['L1', 'monter', 'premier'],
  ['GO', 'desindenter', 'racine'],
  ['GO', 'indenter', 'lotAuDessus'],
  ['P5', 'indenter', null],
  ['SL', 'indenter', 'lotAuDessus'],
  ['SL', 'desindenter', null],
  ['P4', 'indenter', null],
];

it.each(cas)('with %s selected, %s is disabled because of %s', (id, action, raison, histoire) => {
  const e = { selection: choix(id), verrou: false, passe: histoire?.passe ?? 0, futur: histoire?.futur ?? 0 };
  expect(raisonIndisponible(action, e)).toBe(raison);
});

it('under the lock every action but the details toggle gives the lock reason', () => {
  for (const action of ['lot', 'poste', 'ligne', 'dupliquer', 'monter', 'indenter', 'annuler', 'retablir'] as const) {
    expect(raisonIndisponible(action, { selection: choix('P1'), verrou: true, passe: 3, futur: 3 })).toBe('verrou');
  }
  expect(raisonIndisponible('details', { selection: null, verrou: true, passe: 0, futur: 0 })).toBeNull();
});

describe('shortcuts of the action table', () => {
  const touche = (key: string, m: Partial<Touche> = {}): Touche => ({
    key,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    altKey: false,
    ...m,
  });
  it.each([
    [touche('z', { ctrlKey: true }), 'annuler'],
    [touche('z', { metaKey: true }), 'annuler'],
    [touche('Z', { ctrlKey: true, shiftKey: true }), 'retablir'],
    [touche('y', { ctrlKey: true }), 'retablir'],
    [touche('Y', { metaKey: true, shiftKey: true }), 'retablir'],
    [touche('z', { ctrlKey: true, altKey: true }), null],
    [touche('z'), null],
    [touche('c', { ctrlKey: true }), null],
    [touche('v', { metaKey: true }), null],
  ])('%o runs %s', (t, attendu) => {
    expect(actionDeTouche(ACTIONS_METRE, t)).toBe(attendu);
  });

  it('has one entry per action, each with its reason', () => {
    expect(ACTIONS_METRE.actions.map((a) => a.nom)).toEqual([...ACTIONS]);
    const etat = { selection: null, verrou: true, passe: 1, futur: 1 } as unknown as ContexteActions;
    for (const a of ACTIONS) expect(definition(ACTIONS_METRE, a).raison(etat)).toBe(raisonIndisponible(a, etat));
  });
});

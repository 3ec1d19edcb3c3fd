import { describe, expect, it } from 'vitest';
import { ancetres, compterDescendants, descendants, lignesAffichees, rang } from './arbre';
import { metreExemple } from './fixture-de-test';

describe('take-off rows', () => {
  const metre = metreExemple();

  it('lists every node depth first, children of collapsed rows hidden', () => {
    const ids = (replies: string[]) => lignesAffichees(metre, new Set(replies)).map((l) => `${l.id}@${l.profondeur}`);
    expect(ids([])).toEqual(['GO@0', 'P1@1', 'L1@2', 'L2@2', 'SL@1', 'P2@2', 'L3@3', 'L4@3', 'P3@2', 'L5@3', 'P4@1', 'P5@0']);
    expect(ids(['SL', 'P1'])).toEqual(['GO@0', 'P1@1', 'SL@1', 'P4@1', 'P5@0']);
    expect(lignesAffichees(metre, new Set()).filter((l) => l.aEnfants).map((l) => l.id)).toEqual(['GO', 'P1', 'SL', 'P2', 'P3']);
  });

  it('counts sub-lots, postes and lignes anywhere below', () => {
    const c = compterDescendants(metre);
    expect(c.get('GO')).toEqual({ sousLots: 1, postes: 4, lignes: 5 });
    expect(c.get('SL')).toEqual({ sousLots: 0, postes: 2, lignes: 3 });
    expect(c.get('P2')).toEqual({ sousLots: 0, postes: 0, lignes: 2 });
    expect(c.get('P5')).toEqual({ sousLots: 0, postes: 0, lignes: 0 });
    expect(c.has('L1')).toBe(false);
  });

  it('walks subtrees, ancestors and siblings', () => {
    expect(descendants(metre, 'SL')).toEqual(['P2', 'L3', 'L4', 'P3', 'L5']);
    expect(descendants(metre, 'L1')).toEqual([]);
    expect(ancetres(metre, 'L4')).toEqual(['P2', 'SL', 'GO']);
    expect(ancetres(metre, 'P5')).toEqual([]);
    expect(rang(metre, 'SL')).toEqual({ index: 1, freres: ['P1', 'SL', 'P4'] });
  });
});

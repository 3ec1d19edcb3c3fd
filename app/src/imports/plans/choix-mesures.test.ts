import { describe, expect, it } from 'vitest';
import type { MesurePlan } from '../../engine/plans';
import { cocher, mesuresChoisies, retenirSuggestions, type Choix } from './choix-mesures';
import { lecteurPour } from './lecteurs-plans';

const mesure = (cle: string, suggeree: boolean): MesurePlan => ({
  cle,
  calque: cle.split('|')[0],
  nature: 'longueur',
  valeur: '1',
  objets: 1,
  famille: suggeree ? 'murs' : null,
  habillage: false,
  suggeree,
});
const proposer = (m: MesurePlan) => `proposé ${m.cle}`;
const vide: Choix = { choisies: {}, decochees: new Set() };

describe('the choices among plan measures', () => {
  it('ticks the suggestions, never one the user unticked, and keeps texts of measures that come back', () => {
    const a = mesure('MURS|longueur', true);
    const b = mesure('SOL|contours', false);
    let c = retenirSuggestions(vide, [a, b], proposer);
    expect(mesuresChoisies(c, [a, b]).map((m) => m.designation)).toEqual(['proposé MURS|longueur']);
    c = { ...c, choisies: { ...c.choisies, [a.cle]: { ...c.choisies[a.cle], designation: 'Agglos de 15' } } };
    // Another zone without the walls: not shown, not imported; back again with its text.
    expect(mesuresChoisies(c, [b])).toEqual([]);
    expect(mesuresChoisies(retenirSuggestions(c, [a, b], proposer), [a, b])[0].designation).toBe('Agglos de 15');
    // Unticked by the user: the suggestions leave it alone.
    const d = cocher(c, [a], false, proposer);
    expect(mesuresChoisies(retenirSuggestions(d, [a, b], proposer), [a, b])).toEqual([]);
    // Ticked again by hand: its text comes back.
    expect(mesuresChoisies(cocher(d, [a], true, proposer), [a])[0].designation).toBe('Agglos de 15');
  });

  it('routes a file to its plan reader by extension', () => {
    const cas: [string, boolean][] = [
      ['rdc.DXF', true],
      ['plan.pdf', true],
      ['plan.dwg', false],
      ['dqe.xlsx', false],
    ];
    for (const [nom, lu] of cas) expect(lecteurPour(nom) !== undefined, nom).toBe(lu);
    expect(lecteurPour('a.dxf')).not.toBe(lecteurPour('a.pdf'));
  });
});

import { beforeAll, describe, expect, it } from 'vitest';
import { chargerMoteurNode } from '../engine/charger-en-node';
import type { Moteur } from '../engine/moteur';
import type { Unite } from '../engine/types';
import { optionsUnites } from './unites';
import { tableDesUnites } from '../engine/takeoff';

let moteur: Moteur;
let table: Unite[];
beforeAll(async () => {
  moteur = await chargerMoteurNode();
  table = tableDesUnites(moteur);
});
const codes = (saisie: string, utilisees: string[] = []) =>
  optionsUnites(saisie, table, utilisees).map((g) => [g.groupe, g.unites.map((u) => u.code)]);

describe('unit list', () => {
  it('groups every unit when nothing is typed, those of the project first', () => {
    expect(codes('', ['m³', 'u'])).toEqual([
      ['utilisees', ['m³', 'u']],
      ['longueur', ['m', 'ml']],
      ['surface', ['m²']],
      ['poids', ['kg', 't']],
      ['capacite', ['l']],
      ['unite', ['ens', 'ff', 'sac', 'rlx']],
      ['temps', ['h', 'j', 'mois']],
    ]);
    expect(codes('')[0]).toEqual(['longueur', ['m', 'ml']]);
  });

  it.each([
    ['M2', [], ['m²']],
    ['m2.', [], ['m²']],
    ['mètre carré', [], ['m²']],
    // exact code, then codes starting with the text (project units first), then aliases starting with it
    ['m', ['mois'], ['m', 'mois', 'ml', 'm²', 'm³']],
    ['m', [], ['m', 'ml', 'm²', 'm³', 'mois']],
    ['f', [], ['ff']],
    ['l', [], ['l', 'ml', 'ff']], // aliases lm, ls
    ['xyz', [], []],
  ])('typing %j lists %j', (saisie, utilisees, attendu) => {
    const groupes = optionsUnites(saisie, table, utilisees);
    expect(groupes).toHaveLength(1);
    expect(groupes[0].unites.map((u) => u.code)).toEqual(attendu);
  });
});

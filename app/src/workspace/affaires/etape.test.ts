import { expect, it } from 'vitest';
import { etapeSuivante } from './etape';

it.each([
  // status, DQE counts, expected next step
  ['brouillon', null, { code: 'commencer', compte: null, section: 'metre', avancement: 0 }],
  ['brouillon', { postes: 0, incomplets: 0, sansQuantite: 0 }, { code: 'commencer', compte: null, section: 'metre', avancement: 0 }],
  ['brouillon', { postes: 3, incomplets: 3, sansQuantite: 2 }, { code: 'mesurer', compte: 2, section: 'metre', avancement: 0 }],
  ['brouillon', { postes: 8, incomplets: 1, sansQuantite: 1 }, { code: 'mesurer', compte: 1, section: 'metre', avancement: 88 }],
  ['brouillon', { postes: 3, incomplets: 1, sansQuantite: 0 }, { code: 'chiffrer', compte: 1, section: 'prix', avancement: 67 }],
  // 100 × 1/8 = 12.5: the half goes up.
  ['brouillon', { postes: 8, incomplets: 7, sansQuantite: 0 }, { code: 'chiffrer', compte: 7, section: 'prix', avancement: 13 }],
  ['brouillon', { postes: 200, incomplets: 1, sansQuantite: 0 }, { code: 'chiffrer', compte: 1, section: 'prix', avancement: 100 }],
  ['brouillon', { postes: 5, incomplets: 0, sansQuantite: 0 }, { code: 'remettre', compte: null, section: 'offre', avancement: 100 }],
  ['remise', { postes: 4, incomplets: 1, sansQuantite: 0 }, { code: 'attendre', compte: null, section: null, avancement: 75 }],
  ['gagnee', null, { code: 'executer', compte: null, section: 'situations', avancement: 0 }],
  ['execution', { postes: 2, incomplets: 0, sansQuantite: 0 }, { code: 'executer', compte: null, section: 'situations', avancement: 100 }],
  ['perdue', null, { code: 'close', compte: null, section: null, avancement: 0 }],
  ['terminee', null, { code: 'close', compte: null, section: null, avancement: 0 }],
  ['abandonnee', { postes: 2, incomplets: 2, sansQuantite: 2 }, { code: 'close', compte: null, section: null, avancement: 0 }],
] as const)('%s with %o: %o', (statut, chiffres, attendu) => {
  expect(etapeSuivante(statut, chiffres)).toEqual(attendu);
});

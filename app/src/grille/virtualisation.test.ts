import { expect, it } from 'vitest';
import { clesDesPlaces, defilementPourVoir, plageVisible } from './virtualisation';

it.each([
  // scroll, view height, total -> first and end (exclusive) of the rendered rows, 32 px rows, 20 rows of margin
  [0, 320, 1000, { debut: 0, fin: 30 }],
  [3200, 320, 1000, { debut: 80, fin: 130 }],
  [3210, 320, 1000, { debut: 80, fin: 131 }],
  [31_900, 320, 1000, { debut: 976, fin: 1000 }],
  [0, 320, 5, { debut: 0, fin: 5 }],
  [0, 0, 0, { debut: 0, fin: 0 }],
  [-50, 320, 1000, { debut: 0, fin: 30 }],
])('scrolled %i px in a %i px view of %i rows renders %o', (defilement, vue, total, attendu) => {
  expect(plageVisible(defilement, vue, 32, total)).toEqual(attendu);
});

it.each([
  [10, 0, 320, 32, 32],
  [10, 320, 320, 32, null],
  [9, 320, 320, 32, 288],
  [20, 320, 320, 32, 352],
  [19, 320, 320, 32, null],
])('row %i, scrolled %i px in %i px: scroll to %o', (index, defilement, vue, hauteur, attendu) => {
  expect(defilementPourVoir(index, defilement, vue, hauteur)).toBe(attendu);
});

it('gives every rendered row its own key, at any scroll position and view height', () => {
  for (const vue of [0, 31, 32, 33, 320, 333, 1000]) {
    const cle = clesDesPlaces(vue, 32);
    for (let defilement = 0; defilement < 5000; defilement += 7) {
      const { debut, fin } = plageVisible(defilement, vue, 32, 10_000);
      const cles = new Set(Array.from({ length: fin - debut }, (_, k) => cle(debut + k)));
      expect(cles.size, `${vue} px, scrolled ${defilement}`).toBe(fin - debut);
    }
  }
});

import { describe, expect, it } from 'vitest';
import { commandeDeTouche, type Touche } from './clavier';
import { colonneVoisine, largeurMinimale, lireLargeurs, pasDeTabulation, pistesDeColonnes } from './colonnes';

const touche = (key: string, m: Partial<Touche> = {}): Touche => ({
  key,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...m,
});

it.each([
  [touche('z', { ctrlKey: true }), false, null],
  [touche('c', { ctrlKey: true }), false, null],
  [touche('v', { metaKey: true }), false, null],
  [touche('ArrowDown'), false, { type: 'deplacer', lignes: 1, colonnes: 0 }],
  [touche('ArrowUp'), false, { type: 'deplacer', lignes: -1, colonnes: 0 }],
  [touche('ArrowRight'), false, { type: 'deplacer', lignes: 0, colonnes: 1 }],
  [touche('ArrowRight'), true, { type: 'deplacer', lignes: 0, colonnes: -1 }],
  [touche('ArrowLeft'), true, { type: 'deplacer', lignes: 0, colonnes: 1 }],
  [touche('Tab'), true, { type: 'deplacer', lignes: 0, colonnes: 1 }],
  [touche('Tab', { shiftKey: true }), false, { type: 'deplacer', lignes: 0, colonnes: -1 }],
  [touche('Escape'), false, { type: 'effacerSelection' }],
  [touche('Enter'), false, { type: 'editer' }],
  [touche('F2'), false, { type: 'editer' }],
  [touche('Delete'), false, { type: 'vider' }],
  [touche('Backspace'), false, { type: 'vider' }],
  [touche('7'), false, { type: 'saisir', texte: '7' }],
  [touche('É', { shiftKey: true }), false, { type: 'saisir', texte: 'É' }],
  [touche('a', { altKey: true }), false, null],
  [touche('Shift', { shiftKey: true }), false, null],
  [touche('F5'), false, null],
])('%o (right to left: %s) gives %o', (t, rtl, attendu) => {
  expect(commandeDeTouche(t, rtl)).toEqual(attendu);
});

describe('arrows over a mirrored grid', () => {
  const cles = ['code', 'designation', 'quantite'] as const;
  // Columns are in logical order; in a right-to-left page the first one is drawn on the right.
  it.each([
    ['ArrowLeft', true, 'code', 'designation'],
    ['ArrowRight', true, 'code', 'code'],
    ['ArrowRight', true, 'quantite', 'designation'],
    ['ArrowLeft', true, 'quantite', 'quantite'],
    ['ArrowLeft', false, 'code', 'code'],
    ['ArrowRight', false, 'designation', 'quantite'],
  ] as const)('%s (right to left: %s) from %s reaches %s', (key, rtl, depuis, attendu) => {
    const c = commandeDeTouche(touche(key), rtl);
    expect(c?.type).toBe('deplacer');
    expect(colonneVoisine(cles, depuis, c?.type === 'deplacer' ? c.colonnes : 0)).toBe(attendu);
  });
});

describe('Tab across rows', () => {
  const cles = ['numero', 'designation', 'quantite'] as const;
  it.each([
    ['designation', 1, 1, [0, 1]], // within the row
    ['quantite', 1, 1, [1, -2]], // last cell: the next row's first
    ['quantite', 2, 1, [0, 1]], // last cell of the last row: nowhere, Tab leaves the grid
    ['numero', 1, -1, [-1, 2]], // Shift+Tab at the first cell: the previous row's last
    ['numero', 0, -1, [0, -1]], // first cell of the grid: leaves
  ] as const)('from %s of row %i, direction %i', (depuis, index, sens, attendu) => {
    expect(pasDeTabulation(cles, depuis, index, 3, sens)).toEqual(attendu);
  });
});

describe('column widths chosen by the user', () => {
  const colonnes = [
    { cle: 'code', largeur: '56px' },
    { cle: 'designation', largeur: 'minmax(200px, 1fr)' },
    { cle: 'quantite', largeur: '130px' },
  ];
  it('keeps a flexible column flexible and never goes under the minimum', () => {
    expect(pistesDeColonnes(colonnes, { designation: 320.4, quantite: 12 })).toBe('56px minmax(320px, 1fr) 40px');
    expect(largeurMinimale(colonnes, { designation: 320 })).toBe(56 + 320 + 130);
  });
  it.each([
    ['{"code":80,"x":"9","y":-3,"z":null}', { code: 80 }],
    ['[1,2]', {}],
    ['pas du JSON', {}],
    [null, {}],
  ])('reads remembered widths %s', (texte, attendu) => expect(lireLargeurs(texte)).toEqual(attendu));
});

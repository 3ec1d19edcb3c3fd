import { describe, expect, it } from 'vitest';
import { changementsDuCollage, lireCollage } from './collage';

const COLONNES = ['code', 'designation', 'unite', 'nombre', 'longueur', 'largeur', 'hauteur', 'formule', 'quantite'] as const;
type Colonne = (typeof COLONNES)[number];

describe('spreadsheet paste', () => {
  it.each([
    [
      'a\tb\r\nc\td\r\n',
      [
        ['a', 'b'],
        ['c', 'd'],
      ],
    ],
    [
      'a\tb\nc\td',
      [
        ['a', 'b'],
        ['c', 'd'],
      ],
    ],
    ['1,5', [['1,5']]],
    ['a\n\n', [['a'], ['']]],
    ['\t2\n', [['', '2']]],
  ])('reads %j', (texte, attendu) => {
    expect(lireCollage(texte)).toEqual(attendu);
  });

  const lignes = ['a', 'b', 'c', 'd'].map((id) => ({ id }));

  it('writes rightwards and downwards from the selected cell, skips what a cell refuses, one change per row', () => {
    const vus: string[] = [];
    const champsDe = (n: { id: string }, col: Colonne, texte: string) => {
      vus.push(`${n.id}.${col}=${texte}`);
      if (n.id === 'c' && col === 'longueur') return null; // not applicable on that row
      return { [col]: texte };
    };
    const changements = changementsDuCollage(
      lireCollage('1\t2\n3\t4\n5\t6\n7\t8\n'),
      lignes,
      COLONNES,
      { ligne: 1, colonne: 'nombre' },
      champsDe,
    );
    expect(vus).toEqual(['b.nombre=1', 'b.longueur=2', 'c.nombre=3', 'c.longueur=4', 'd.nombre=5', 'd.longueur=6']);
    expect(changements).toEqual([
      { id: 'b', champs: { nombre: '1', longueur: '2' } },
      { id: 'c', champs: { nombre: '3' } },
      { id: 'd', champs: { nombre: '5', longueur: '6' } },
    ]);
  });

  it('stops at the last column', () => {
    const changements = changementsDuCollage([['q', 'au-delà']], lignes, COLONNES, { ligne: 0, colonne: 'quantite' }, (_n, col, t) => ({
      [col]: t,
    }));
    expect(changements).toEqual([{ id: 'a', champs: { quantite: 'q' } }]);
  });
});

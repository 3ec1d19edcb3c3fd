// The catalogue's display rules: which rows show, the history chart's shape
// and colour, the gap tag, and what a typed rise percent keeps.
import { describe, expect, it } from 'vitest';
import type { LigneCatalogue, PointSerie } from '../../engine/pricing';
import { ecartAffiche } from './colonnesCatalogue';
import { filtrerPourcent, pourcentLisible } from './DialogueSimulation';
import { lignesAffichees } from './filtreCatalogue';
import { pointsDuGraphique, tendance } from './GraphiqueHistorique';

const ligne = (id: string, designation: string, nature: LigneCatalogue['nature'], famille = ''): LigneCatalogue => ({
  id,
  code: `C-${id}`,
  designation,
  famille,
  nature,
  unite: 'u',
  prix: null,
  majLe: null,
  serie: [],
  ouvrages: [],
});

describe('catalogue', () => {
  const lignes = [
    ligne('1', 'Acier Haute Adhérence', 'materiau', 'Aciers'),
    ligne('2', 'Maçon qualifié', 'main_oeuvre'),
    ligne('3', 'Bétonnière', 'materiel', 'Engins'),
  ];
  it.each([
    [{ nature: null, famille: null, recherche: '' }, ['1', '2', '3']],
    [{ nature: null, famille: null, recherche: ' ACIER ' }, ['1']],
    [{ nature: null, famille: null, recherche: 'macon' }, ['2']],
    [{ nature: null, famille: null, recherche: 'c-3' }, ['3']],
    [{ nature: null, famille: null, recherche: 'engins' }, ['3']],
    [{ nature: 'materiau' as const, famille: null, recherche: '' }, ['1']],
    [{ nature: null, famille: 'Engins', recherche: 'acier' }, []],
  ])('shows the rows matching %o', (filtre, ids) => {
    expect(lignesAffichees(lignes, filtre).map((l) => l.id)).toEqual(ids);
  });

  const serie = (...valeurs: string[]): PointSerie[] => valeurs.map((valeur, i) => ({ valeur, date: `2026-0${i + 1}-01` }));
  it.each([
    [serie('100', '120'), 'hausse'],
    [serie('120', '100'), 'baisse'],
    [serie('100', '100'), 'stable'],
    [serie('100'), 'stable'],
  ])('colours the chart of %j by its last move', (s, attendu) => expect(tendance(s)).toBe(attendu));

  it('spans the chart from the lowest to the highest value, flat when all are equal', () => {
    const p = pointsDuGraphique(serie('100', '300', '200'));
    expect(p[1].y).toBeLessThan(p[2].y);
    expect(p[2].y).toBeLessThan(p[0].y);
    expect(p[0].x).toBeLessThan(p[2].x);
    expect(new Set(pointsDuGraphique(serie('5', '5', '5')).map((q) => q.y)).size).toBe(1);
  });

  it.each([
    ['16', 16, true],
    ['15', 15, false],
    ['15.4', 15, false],
    ['-16.2', -16, true],
    ['2.5', 3, false],
  ])('tags a gap of %s %% as %d, highlighted %s', (ecart, arrondi, signale) => {
    expect(ecartAffiche(ecart)).toEqual({ arrondi, signale });
  });

  it.each([
    ['12,5', '12.5'],
    ['+8', '+8'],
    ['-', '-'],
    ['1 0%', '10'],
    ['abc', ''],
  ])('keeps %j of a typed rise as %j', (tape, garde) => expect(filtrerPourcent(tape)).toBe(garde));

  it.each([
    ['10', true],
    ['+8', true],
    ['-2.5', true],
    ['', false],
    ['-', false],
    ['1.2.3', false],
    ['10.', false],
  ])('counts the rule %j as readable: %s', (texte, lisible) => expect(pourcentLisible(texte)).toBe(lisible));
});

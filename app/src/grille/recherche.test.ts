import { describe, expect, it } from 'vitest';
import { filtrerOptions, optionDeTexte } from './recherche';

const OPTIONS = [
  { valeur: 'o1', libelle: 'Béton de propreté', detail: 'OUV-001 · m³' },
  { valeur: 'o2', libelle: 'Enduit ciment', detail: 'OUV-002 · m²' },
  { valeur: 'o3', libelle: 'Béton de propreté', detail: 'OUV-003 · m²' },
];

describe('search column entries', () => {
  it.each([
    ['', ['o1', 'o2', 'o3']],
    ['  beton ', ['o1', 'o3']], // accents and case ignored, text trimmed
    ['PROPRETÉ', ['o1', 'o3']],
    ['ouv-002', ['o2']], // the detail counts too
    ['m²', ['o2', 'o3']],
    ['carrelage', []],
  ])('"%s" matches %j', (texte, attendus) => {
    expect(filtrerOptions(OPTIONS, texte).map((o) => o.valeur)).toEqual(attendus);
  });

  it('names an entry by its value before its label, so that two entries of one label stay apart', () => {
    expect(optionDeTexte(OPTIONS, 'o3')?.valeur).toBe('o3');
    expect(optionDeTexte(OPTIONS, ' Enduit ciment ')?.valeur).toBe('o2');
    expect(optionDeTexte(OPTIONS, 'Béton')).toBeNull();
  });
});

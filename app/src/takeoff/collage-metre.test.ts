import { describe, expect, it } from 'vitest';
import type { Colonne } from './colonnes';
import { planDuCollage, type Ecriture } from './collage-metre';
import type { Rangee } from './vue-metre';

// A m² poste P with two empty lignes, then another poste Q: the rows shown.
const libre = {
  code: 'sans',
  designation: null,
  unite: 'sans',
  nombre: null,
  longueur: null,
  largeur: null,
  hauteur: 'unite',
  formule: null,
  quantite: 'sans',
};
const ligne = (id: string) =>
  ({
    id,
    noeud: { id, type: 'ligne', parent: 'P', designation: '', nombre: '', longueur: '', largeur: '', hauteur: '', formule: '' },
    edition: libre,
  }) as unknown as Rangee;
const posteQ = { id: 'Q', noeud: { id: 'Q', type: 'poste', parent: 'racine' }, edition: {} } as unknown as Rangee;

// Numbers as the engine reads them for this test: digits with one decimal separator.
const ecrire: Ecriture = (r, colonne: Colonne, valeur) => {
  if ((r.edition as Record<string, unknown>)[colonne] !== null) return { champs: null, lu: false };
  if (colonne !== 'designation' && !/^\d+([.,]\d+)?$/.test(valeur.trim())) return { champs: null, lu: false };
  return { champs: { [colonne]: valeur.replace(',', '.') }, lu: true };
};

describe('pasting onto the take-off', () => {
  it('turns the rows past the poste’s last ligne into new lignes of that poste', () => {
    const plan = planDuCollage(
      [
        ['4,2', '1,2'],
        ['5', '0,6'],
        ['8,4', '0,6'],
      ],
      [ligne('L2'), posteQ],
      'longueur',
      ecrire,
    );
    expect(plan.changements).toEqual([{ id: 'L2', champs: { longueur: '4.2', largeur: '1.2' } }]);
    expect(plan.poste).toBe('P');
    expect(plan.nouvelles).toEqual([
      { longueur: '5', largeur: '0.6' },
      { longueur: '8.4', largeur: '0.6' },
    ]);
    expect(plan.nonLues).toBe(0);
  });

  it('counts what it could not write: unreadable numbers and cells that take nothing', () => {
    const plan = planDuCollage(
      [
        ['1 000', '2', '3'],
        ['', '', '7'],
      ],
      [ligne('L1'), ligne('L2')],
      'longueur',
      ecrire,
    );
    expect(plan.changements).toEqual([{ id: 'L1', champs: { largeur: '2' } }]);
    expect(plan.nouvelles).toEqual([]);
    expect(plan.nonLues).toBe(3); // "1 000", and the two values in the hauteur column a m² poste does not use
  });

  it('from another row, covers only the rows shown and counts the rest', () => {
    const plan = planDuCollage([['a'], ['b']], [posteQ], 'designation', (_r, c, v) => ({ champs: { [c]: v }, lu: true }));
    expect(plan.changements).toEqual([{ id: 'Q', champs: { designation: 'a' } }]);
    expect(plan.poste).toBeNull();
    expect(plan.nonLues).toBe(1);
  });
});
